#pragma once

#include "support/shared_string.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Pasted rich text on its way to LaTeX: blocks whose text is a list of runs of one look each.

namespace quorbin::latex::paste {

/// How a run of text is marked.
struct Style {
    std::optional<SharedString> link;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /// Monospaced.
    bool code = false;

    bool operator==(const Style&) const = default;
};

/// A run of text of one style; never empty once it is in a list.
struct Text {
    std::string text;
    Style style;
};
/// A forced line break.
struct Break {};
using Piece = std::variant<Text, Break>;
using Pieces = std::vector<Piece>;

struct Block;
using Blocks = std::vector<Block>;

struct Paragraph {
    Pieces pieces;
};
struct Heading {
    /// From 1 to 6.
    int level = 1;
    Pieces pieces;
};
struct List {
    bool ordered = false;
    /// An item may be empty.
    std::vector<Blocks> items;
};
struct Table {
    /// Whether a cell spanned several columns or rows, so that the grid is not regular.
    bool spans = false;
    /// Rows may have different numbers of cells.
    std::vector<std::vector<Blocks>> rows;
};
/// Preformatted text, with its line breaks and spaces.
struct Pre {
    std::string text;
};

struct Block {
    std::variant<Paragraph, Heading, List, Table, Pre> value;
};

/// Appends `text`, merging it into the last run if that has the same style.
void push_text(Pieces& pieces, const Style& style, std::string_view text);
/// Removes the breaks and white space that the list ends with.
void trim_end(Pieces& pieces);
/// Merges runs of one style, keeps no break at the start or end and never two in a row, and drops white
/// space before a break.
Pieces tidy(Pieces pieces);
/// Appends the text of `blocks` as one run of pieces, a space between paragraphs.
void flatten(const Blocks& blocks, Pieces& out);

}  // namespace quorbin::latex::paste
