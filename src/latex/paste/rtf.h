#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Copied RTF, read into paragraphs of styled runs and written as the small HTML that pasted HTML also takes.

namespace quorbin::latex::paste::rtf {

/// A stretch of text of one look.
struct Run {
    /// Never empty.
    std::string text;
    std::optional<std::string> link;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /// In a monospaced font.
    bool code = false;

    bool operator==(const Run&) const = default;
};

enum class ListKind : std::uint8_t { None, Bullet, Numbered };

struct Para {
    std::vector<Run> runs;
    /// How deep the list it belongs to is nested; 0 outside a list.
    size_t depth = 0;
    ListKind kind = ListKind::None;

    std::string text() const;
    /// Removes `bytes` from the front of the text, across runs, and the runs that it empties.
    void drop_front(size_t bytes);

    bool operator==(const Para&) const = default;
};

/// The paragraphs of an RTF document. Any bytes are read: what is not RTF is passed over. A list item starts
/// with its marker between tabs, as the list writes it.
std::vector<Para> paragraphs(std::string_view rtf);

/// The number or bullet that a paragraph's text starts with.
struct Marker {
    /// With the tabs around it.
    size_t bytes = 0;
    bool numbered = false;

    bool operator==(const Marker&) const = default;
};
std::optional<Marker> marker(std::string_view text);

/// The paragraphs and lists as HTML; nothing when no text is visible or more than half of it is monospaced,
/// which is then better pasted as plain text.
std::optional<std::string> html(std::vector<Para> paragraphs);

/// Copied RTF as HTML.
inline std::optional<std::string> to_html(std::string_view rtf) {
    return html(paragraphs(rtf));
}

}  // namespace quorbin::latex::paste::rtf
