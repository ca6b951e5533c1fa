#pragma once

#include "support/ascii.h"

#include <optional>
#include <string>
#include <string_view>

// The small pieces of Markdown's syntax. Each scanner looks at the start of the text it is given.
namespace quorbin::tamsi::base::text::markdown {

/// What a piece of source means, and how many bytes it takes.
struct Scanned {
    std::string value;
    size_t size = 0;
};

/// NUL past the end.
constexpr char byte_at(std::string_view text, size_t offset) {
    return offset < text.size() ? text[offset] : '\0';
}

/// Where the run of bytes from `offset` that satisfy `test` ends.
template <typename Test>
constexpr size_t skip_bytes(std::string_view text, size_t offset, Test test) {
    while (offset < text.size() && test(text[offset]))
        ++offset;
    return offset;
}

constexpr size_t skip_blanks(std::string_view text, size_t offset) {
    return skip_bytes(text, offset, ascii::is_blank);
}

constexpr size_t skip_whitespace(std::string_view text, size_t offset) {
    return skip_bytes(text, offset, ascii::is_whitespace);
}

/// How often the byte at `offset` comes in a row.
constexpr size_t run_length(std::string_view text, size_t offset = 0) {
    return skip_bytes(text, offset, [first = byte_at(text, offset)](char c) { return c == first; }) - offset;
}

/// `text` with a replacement character for each NUL and each malformed sequence.
std::string sanitized(std::string_view text);
/// "&amp;", "&#65;" or "&#x41;".
std::optional<Scanned> scan_character_reference(std::string_view text);
/// Decodes backslash escapes and character references.
std::string unescape(std::string_view text);

/// "[label]". The value is as written.
std::optional<Scanned> scan_label(std::string_view text);
/// "[^label]".
std::optional<Scanned> scan_footnote_label(std::string_view text);
/// The form in which labels are compared.
std::string normalize_label(std::string_view label);

/// The size of "{…}", in which braces may nest.
std::optional<size_t> scan_expression(std::string_view text);

struct LinkTarget {
    std::string url;
    std::optional<std::string> title;
    size_t size = 0;
};

/// `(url "title")`
std::optional<LinkTarget> scan_inline_target(std::string_view text);
/// What follows the colon of a definition, up to the end of its last line.
std::optional<LinkTarget> scan_definition_target(std::string_view text);

/// "<scheme:…>" or "<name@host>". The value is the URL.
std::optional<Scanned> scan_autolink(std::string_view text);
/// A web or e-mail address without brackets. The value is the URL.
std::optional<Scanned> scan_bare_link(std::string_view text);

struct HtmlTag {
    enum class Kind { Opening, Closing, SelfClosing };

    Kind kind = Kind::Opening;
    /// In small letters.
    std::string name;
    std::string_view attributes;
    size_t size = 0;

    /// The value of the first attribute of that name, as written.
    std::optional<std::string_view> attribute(std::string_view wanted) const;
};

/// A component may also have expressions as attributes and as their values, and dots in its name.
enum class TagSyntax { Html, Component };

std::optional<HtmlTag> scan_html_tag(std::string_view text, TagSyntax syntax = TagSyntax::Html);

}  // namespace quorbin::tamsi::base::text::markdown
