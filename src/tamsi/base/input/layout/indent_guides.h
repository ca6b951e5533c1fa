#pragma once

#include "tamsi/base/input/layout/last_layout.h"

namespace quorbin::tamsi::base::input {

class InputBaseState;

struct RowGuides {
    size_t count = 0;
    /// The guide of the block that holds the caret.
    std::optional<size_t> highlighted;

    bool operator==(const RowGuides&) const = default;
};

/// The columns that a line is indented by. None for a blank line.
using Indentation = std::optional<size_t>;

/// The guides of consecutive lines. `before` and `after` are those of the nearest lines around them that are
/// not blank, and `active` is the index of the caret's line.
std::vector<RowGuides> row_guides(std::span<const Indentation> indents, Indentation before, Indentation after,
                                  size_t tab_size, std::optional<size_t> active);

struct IndentGuide {
    /// Relative to the layout.
    Bounds bounds;
    bool highlighted = false;
};

/// None but in a code editor that shows them.
std::vector<IndentGuide> layout_indent_guides(const InputBaseState& state, const LastLayout& layout,
                                              size_t caret_line);

}  // namespace quorbin::tamsi::base::input
