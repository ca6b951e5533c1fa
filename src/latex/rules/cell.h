#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <string>
#include <string_view>

// Text that goes into a cell of a tabular shown as a grid must not change the grid by accident: a stray `&`,
// `%` or row break, or letters that join the source around them into a command of the grid.

namespace quorbin::latex::rules::balance {
struct Kept;
}

namespace quorbin::latex::rules::balance::cell {

/// What will stand around the inserted text.
struct Around {
    std::string_view before;
    std::string_view after;
};

struct CellText {
    std::string text;
    /// Written right after the text: empty or one space.
    std::string_view separator;

    friend bool operator==(const CellText&, const CellText&) = default;
};

/// What stands around a replacement of `selection` that keeps `markup`: the markup, or the source where
/// none is kept.
Around around(std::string_view source, Range selection, const Kept& markup);
/// `text` as it may stand in a cell between `around`.
CellText in_cell_text(Around around, std::string_view text);
/// The context of a replacement of `selection`: the kept markup, or the source where none is kept.
CellText in_cell_text(const projection::Projection& projection, Range selection, std::string_view text);
/// The same with the markup `kept` gave, read from the chunks around the selection.
CellText in_cell_text(const projection::Projection& projection, Range selection, const Kept& markup,
                      std::string_view text);
/// Whether `text` can replace the selection in a cell unchanged.
bool cell_safe(const projection::Projection& projection, Range selection, std::string_view text);
/// Whether both ends are in cells and the text holds no `&` or backslash, nor follows one.
bool cell_escapable(const projection::Projection& projection, Range selection, std::string_view text);
/// Deleting `start`..`end`; in a cell, widened over a control word it cuts, and kept from joining the rest.
Edit char_in_cell(const projection::Projection& projection, std::size_t start, std::size_t end);
/// Whether `run` followed by the leading letters of `after` names a command of the grid.
bool joins_off_grid(std::string_view run, std::string_view after);
/// The leading ASCII letters.
std::string_view letters(std::string_view text);

}  // namespace quorbin::latex::rules::balance::cell
