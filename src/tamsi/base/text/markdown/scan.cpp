/*
 * Scans the inline pieces of Markdown, such as character references, labels, link targets,
 * autolinks and tags, at the start of a given text. A successful scan returns the decoded value
 * together with the number of source bytes it took, so a caller advances by that size and not by
 * the length of the value. Failure is an empty optional, and nothing is consumed. The scanners
 * share no state and build on a few helpers: find_closer for delimited text, unescape for
 * destinations and titles, and scan_attribute for both reading a tag and looking up its attributes
 * later.
 */
#include "tamsi/base/text/markdown/scan.h"

#include "support/numbers.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/text/html/tree.h"

#include <algorithm>

namespace quorbin::tamsi::base::text::markdown {

namespace {

// These bounds also keep repeated failing scans linear.
constexpr size_t max_reference_size = 34;
// Counts the bytes between the brackets; scan_label adds 2 for the brackets themselves.
constexpr size_t max_label_size = 999;
constexpr int max_parentheses = 32;
constexpr int max_braces = 32;
constexpr size_t max_mailbox_size = 64;
constexpr size_t max_host_size = 255;

// A backslash before a letter or digit is no escape and stays in the text as it is.
bool is_escape(std::string_view text, size_t offset) {
    return text[offset] == '\\' && ascii::is_punctuation(byte_at(text, offset + 1));
}

// The predicate holds a view of `others`, whose characters must outlive it.
auto alphanumeric_or(std::string_view others) {
    return [others](char c) { return ascii::is_alphanumeric(c) || others.contains(c); };
}

/// The offset of the first `closer` after the first byte that is not escaped, unless a `forbidden` comes
/// first.
std::optional<size_t> find_closer(std::string_view text, char closer, std::string_view forbidden) {
    // Starts after the opener, which may be the same character as the closer, as with quotes. In
    // "[a\]b]" the escaped bracket is stepped over and the result is 5.
    for (size_t at = 1; at < text.size(); at += is_escape(text, at) ? 2 : 1) {
        if (text[at] == closer)
            return at;
        if (forbidden.contains(text[at]))
            break;
    }
    return std::nullopt;
}

std::optional<Scanned> scan_enclosed(std::string_view text, char closer, std::string_view forbidden) {
    const auto end = find_closer(text, closer, forbidden);
    return end ? std::optional(Scanned{unescape(slice(text, {1, *end})), *end + 1}) : std::nullopt;
}

/// It may be empty.
std::optional<Scanned> scan_destination(std::string_view text) {
    if (text.starts_with('<'))
        return scan_enclosed(text, '>', "<\n");
    int depth = 0;
    size_t at = 0;
    for (; at < text.size(); at += is_escape(text, at) ? 2 : 1) {
        const char c = text[at];
        // A parenthesis that was not opened here belongs to the surrounding link: "a(b)c)" yields
        // "a(b)c" with size 5.
        if (c == ' ' || ascii::is_control(c) || (c == ')' && depth == 0))
            break;
        depth += (c == '(') - (c == ')');
        if (depth > max_parentheses)
            break;
    }
    // Parentheses left open, or nested deeper than max_parentheses, make the whole destination
    // fail.
    return depth == 0 ? std::optional(Scanned{unescape(slice_to(text, at)), at}) : std::nullopt;
}

/// A destination and, if white space and one follow it, a title.
struct TargetParts {
    // The sizes of both targets are offsets from the start of the text given to scan_target, so
    // they include everything before the destination.
    LinkTarget plain;
    std::optional<LinkTarget> titled;
    // Tells a destination of no bytes from "<>", which is also empty but was written down.
    bool is_missing = false;
};

std::optional<TargetParts> scan_target(std::string_view text, size_t from) {
    const size_t start = skip_whitespace(text, from);
    const auto url = scan_destination(slice_from(text, start));
    if (!url)
        return std::nullopt;
    TargetParts parts{.plain = {url->value, {}, start + url->size}, .is_missing = url->size == 0};
    const size_t quote = skip_whitespace(text, parts.plain.size);
    const char opener = byte_at(text, quote);
    // The title needs white space before it. If it is malformed, `titled` stays empty and the
    // caller judges what follows the plain target.
    if (quote > parts.plain.size && (opener == '"' || opener == '\'' || opener == '(')) {
        const auto rest = text.substr(quote);
        if (auto title = opener == '(' ? scan_enclosed(rest, ')', "(") : scan_enclosed(rest, opener, ""))
            parts.titled = LinkTarget{url->value, std::move(title->value), quote + title->size};
    }
    return parts;
}

/// Leaves out the punctuation that more likely belongs to the sentence.
std::string_view without_trailing_punctuation(std::string_view link) {
    // Closing parentheses in excess of the opening ones. With "a(b))" this is 1, so the last one
    // goes and the balanced one stays.
    auto unopened = std::ranges::count(link, ')') - std::ranges::count(link, '(');
    while (!link.empty()) {
        if (link.back() == ';') {
            // A semicolon that ends something like "&amp;" takes the whole reference with it;
            // otherwise just the semicolon is dropped.
            const size_t name = utf8::skip_back_while(link, link.size() - 1, ascii::is_alphanumeric);
            link = slice_to(link, name > 0 && link[name - 1] == '&' ? name - 1 : link.size() - 1);
        } else if (std::string_view("?!.,:*_~'\"]").contains(link.back()) ||
                   (link.back() == ')' && unopened-- > 0)) {
            link.remove_suffix(1);
        } else {
            break;
        }
    }
    return link;
}

std::optional<Scanned> scan_web_address(std::string_view text) {
    for (const std::string_view prefix : {"http://", "https://", "www."}) {
        if (!ascii::starts_with_ignoring_case(text, prefix) ||
            !unicode::is_alphanumeric(utf8::decode(text, prefix.size()).value))
            continue;
        const size_t end =
            utf8::skip_while(text, 0, [](char32_t c) { return c != '<' && !unicode::is_whitespace(c); });
        const auto link = without_trailing_punctuation(slice_to(text, end));
        // The size is that of the trimmed source, while the value may be longer through the added
        // scheme or replaced bytes.
        return Scanned{(prefix == "www." ? "http://" : "") + sanitized(link), link.size()};
    }
    return std::nullopt;
}

/// The size of "name@host"; 0 if there is none.
size_t mail_address_size(std::string_view text, std::string_view mailbox_punctuation) {
    // Looks at no more than max_mailbox_size bytes, so with a longer mailbox the byte checked next
    // is not "@" and the scan fails.
    const size_t at = skip_bytes(slice_to(text, max_mailbox_size), 0, alphanumeric_or(mailbox_punctuation));
    if (at == 0 || byte_at(text, at) != '@')
        return 0;
    auto host = slice(text, Range::sized(at + 1, max_host_size));
    // Dots at the end are left out of the host and the size, as they may end a sentence.
    host = trim_end(slice_to(host, skip_bytes(host, 0, alphanumeric_or(".-"))), ".");
    const bool valid =
        !host.empty() && ascii::is_alphanumeric(host.front()) && ascii::is_alphanumeric(host.back());
    return valid ? at + 1 + host.size() : 0;
}

// A spread expression has an empty name. The value of an expression includes its braces, that of a
// quoted attribute excludes its quotes. `end` is an offset into the scanned text.
struct Attribute {
    std::string_view name;
    std::string_view value;
    size_t end = 0;
};

/// One that follows white space at `from`.
std::optional<Attribute> scan_attribute(std::string_view text, size_t from,
                                        TagSyntax syntax = TagSyntax::Html) {
    const auto expression_at = [&](size_t offset) {
        return syntax == TagSyntax::Component ? scan_expression(text.substr(offset)) : std::nullopt;
    };
    const size_t start = skip_whitespace(text, from);
    if (const auto spread = expression_at(start))
        return Attribute{"", text.substr(start, *spread), start + *spread};
    const char first = byte_at(text, start);
    // Without white space before it a name is refused, so in `<a b="1"c>` the scan stops before
    // "c" and the tag fails.
    if (start == from || !(ascii::is_alpha(first) || first == '_' || first == ':'))
        return std::nullopt;
    const size_t name_end = skip_bytes(text, start, alphanumeric_or("_.:-"));
    const auto name = slice(text, {start, name_end});
    const size_t equals = skip_whitespace(text, name_end);
    // Ends at the name and not after the white space, which the next attribute needs in front of
    // it.
    if (byte_at(text, equals) != '=')
        return Attribute{name, "", name_end};
    const size_t value = skip_whitespace(text, equals + 1);
    if (const auto size = expression_at(value))
        return Attribute{name, text.substr(value, *size), value + *size};
    if (const char quote = byte_at(text, value); quote == '"' || quote == '\'') {
        const size_t end = text.find(quote, value + 1);
        return end == text.npos ? std::nullopt
                                : std::optional(Attribute{name, slice(text, {value + 1, end}), end + 1});
    }
    // A slash is part of an unquoted value, so `<a b=c/>` is an opening tag with the value "c/".
    const size_t end = std::min(text.find_first_of(" \t\r\n\"'=<>`", value), text.size());
    return end == value ? std::nullopt : std::optional(Attribute{name, slice(text, {value, end}), end});
}

}  // namespace

std::string sanitized(std::string_view text) {
    // The length is explicit because a view made from the literal alone would end at its null
    // byte.
    return replace_all(utf8::decode_lossy(text), std::string_view("\0", 1), "\uFFFD");
}

std::optional<Scanned> scan_character_reference(std::string_view text) {
    if (!text.starts_with('&'))
        return std::nullopt;
    const size_t end = skip_bytes(slice_to(text, max_reference_size), 1, alphanumeric_or("#"));
    if (byte_at(text, end) != ';')
        return std::nullopt;
    auto name = slice(text, {1, end});
    if (!consume_prefix(name, "#")) {
        auto decoded = html::named_character_reference(name);
        return decoded ? std::optional(Scanned{std::move(*decoded), end + 1}) : std::nullopt;
    }
    // In "&#x41;" the name shrinks from "#x41" to "41", which is read in base 16 and gives "A"
    // with size 6.
    const bool hexadecimal = consume_prefix(name, "x") || consume_prefix(name, "X");
    const auto code = parse_integer<std::uint32_t>(name, hexadecimal ? 16 : 10);
    // The limit counts digits, leading zeros included.
    if (!code || name.size() > (hexadecimal ? 6U : 7U))
        return std::nullopt;
    return Scanned{utf8::encode(*code == 0 ? utf8::replacement_character : *code), end + 1};
}

std::string unescape(std::string_view text) {
    std::string decoded;
    for (size_t at = 0; at < text.size();) {
        // Decoded text is not scanned again, so "&amp;lt;" becomes "&lt;". In "\&amp;" the
        // backslash comes first, its ampersand is copied as plain text, and no reference is found
        // after it.
        if (const auto reference = scan_character_reference(text.substr(at))) {
            decoded += reference->value;
            at += reference->size;
            continue;
        }
        if (is_escape(text, at))
            ++at;
        decoded += text[at++];
    }
    return sanitized(decoded);
}

std::optional<Scanned> scan_label(std::string_view text) {
    const auto end =
        text.starts_with('[') ? find_closer(slice_to(text, max_label_size + 2), ']', "[") : std::nullopt;
    // Escapes remain in the value, which is sanitized but not unescaped. "[]" succeeds with an
    // empty value and size 2.
    return end ? std::optional(Scanned{sanitized(slice(text, {1, *end})), *end + 1}) : std::nullopt;
}

std::optional<Scanned> scan_footnote_label(std::string_view text) {
    auto label = text.starts_with("[^") ? scan_label(text) : std::nullopt;
    // The value still begins with the caret here, so a length below 2 means that no name follows
    // it.
    if (!label || label->value.size() < 2 || std::ranges::any_of(label->value, ascii::is_whitespace))
        return std::nullopt;
    // Only the value loses its caret; the size still covers all of it, 5 for "[^ab]".
    label->value.erase(0, 1);
    return label;
}

// Labels that differ just in case or in the amount of white space become equal, provided both
// sides of a comparison pass through here.
std::string normalize_label(std::string_view label) {
    return unicode::fold_case(collapse_whitespace(label));
}

std::optional<LinkTarget> scan_inline_target(std::string_view text) {
    auto parts = text.starts_with('(') ? scan_target(text, 1) : std::nullopt;
    if (!parts)
        return std::nullopt;
    auto target = parts->titled.value_or(parts->plain);
    // Includes the closing parenthesis, which the next line checks: "(a)" gives 3. An empty
    // destination is allowed, so "()" succeeds with size 2.
    target.size = skip_whitespace(text, target.size) + 1;
    return byte_at(text, target.size - 1) == ')' ? std::optional(std::move(target)) : std::nullopt;
}

std::optional<LinkTarget> scan_definition_target(std::string_view text) {
    const auto parts = scan_target(text, 0);
    if (!parts || parts->is_missing)
        return std::nullopt;
    // Prefers the titled target, but either must be followed by nothing but blanks on its line. If
    // a title on the next line has text after it, the plain target is used and that line is not
    // consumed.
    for (const auto& target : {parts->titled, std::optional(parts->plain)}) {
        const size_t end = target ? skip_blanks(text, target->size) : 0;
        if (target && (end == text.size() || text[end] == '\n'))
            return target;
    }
    return std::nullopt;
}

std::optional<Scanned> scan_autolink(std::string_view text) {
    const size_t end =
        skip_bytes(text, 1, [](char c) { return !ascii::is_control(c) && c != ' ' && c != '<' && c != '>'; });
    if (!text.starts_with('<') || byte_at(text, end) != '>')
        return std::nullopt;
    const auto address = slice(text, {1, end});
    const size_t scheme = skip_bytes(address, 0, alphanumeric_or("+.-"));
    // At least two characters are needed for a scheme, which also ensures that address.front()
    // exists.
    if (scheme >= 2 && scheme <= 32 && ascii::is_alpha(address.front()) && byte_at(address, scheme) == ':')
        return Scanned{sanitized(address), end + 1};
    // The address must be used up entirely. The check for empty is needed because size 0 would
    // match the empty address of "<>".
    if (!address.empty() && mail_address_size(address, ".!#$%&'*+/=?^_`{|}~-") == address.size())
        return Scanned{"mailto:" + std::string(address), end + 1};
    return std::nullopt;
}

std::optional<Scanned> scan_bare_link(std::string_view text) {
    if (auto link = scan_web_address(text))
        return link;
    const auto address = slice_to(text, mail_address_size(text, ".+_-"));
    // The host needs a dot, unlike in scan_autolink: "a@b" is refused here but accepted within
    // angle brackets.
    if (!slice_from(address, address.find('@')).contains('.'))
        return std::nullopt;
    return Scanned{"mailto:" + std::string(address), address.size()};
}

std::optional<std::string_view> HtmlTag::attribute(std::string_view wanted) const {
    // The first of several attributes with the same name wins. One without a value gives an empty
    // view, which differs from the empty optional for one that is absent.
    for (auto next = scan_attribute(attributes, 0); next; next = scan_attribute(attributes, next->end)) {
        if (ascii::equals_ignoring_case(next->name, wanted))
            return next->value;
    }
    return std::nullopt;
}

std::optional<size_t> scan_expression(std::string_view text) {
    int depth = 0;
    for (size_t at = 0; text.starts_with('{') && at < text.size() && depth <= max_braces; ++at) {
        depth += text[at] == '{';
        // Returns at the brace that balances the first: 6 for "{a{b}}c". Nesting deeper than
        // max_braces ends the loop without a result.
        if (text[at] == '}' && --depth == 0)
            return at + 1;
    }
    return std::nullopt;
}

std::optional<HtmlTag> scan_html_tag(std::string_view text, TagSyntax syntax) {
    const bool closing = text.starts_with("</");
    const size_t start = closing ? 2 : 1;
    if (!text.starts_with('<') || !ascii::is_alpha(byte_at(text, start)))
        return std::nullopt;
    const size_t name_end = skip_bytes(text, start, alphanumeric_or(syntax == TagSyntax::Html ? "-" : "-._"));
    size_t end = name_end;
    // Stops at the first thing that is no attribute. If that is not the end of the tag, the final
    // check for ">" refuses the whole tag.
    while (const auto attribute = closing ? std::nullopt : scan_attribute(text, end, syntax))
        end = attribute->end;
    HtmlTag tag{.kind = closing ? HtmlTag::Kind::Closing : HtmlTag::Kind::Opening,
                .name = ascii::to_lower(slice(text, {start, name_end})),
                .attributes = slice(text, {name_end, end})};
    end = skip_whitespace(text, end);
    if (!closing && byte_at(text, end) == '/') {
        tag.kind = HtmlTag::Kind::SelfClosing;
        ++end;
    }
    tag.size = end + 1;
    return byte_at(text, end) == '>' ? std::optional(std::move(tag)) : std::nullopt;
}

}  // namespace quorbin::tamsi::base::text::markdown
