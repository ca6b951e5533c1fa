#pragma once

#include "support/result.h"

#include <optional>
#include <string>
#include <vector>

// The tree of an HTML text, as the standard's parsing rules build it.
namespace quorbin::html {

/// Elements that nest deeper than this are replaced by their text.
inline constexpr size_t max_nesting = 64;

/// An element, or a text if it has no name. Comments are not kept, and no two texts are neighbours.
struct Node {
    /// In small letters.
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Node> children;

    bool is_text() const { return name.empty(); }
    std::optional<std::string_view> attribute(std::string_view wanted) const;
};

/// The "html" element of `text`, with all that the standard implies. Bytes that are not UTF-8 are read as
/// replacement characters. It fails only for a text that is built to take unreasonable time or memory.
///
/// The names "svg", "math" and "select" come out with a "-" after them: the library aborts on some
/// misnestings of these elements, so they lose their special parsing rules.
Result<Node> parse_tree(std::string_view text);

/// What "&name;" stands for.
std::optional<std::string> named_character_reference(std::string_view name);

/// Whether `name` is among `names`, which spaces separate.
bool is_one_of(std::string_view name, std::string_view names);

}  // namespace quorbin::html
