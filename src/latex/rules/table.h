#pragma once

#include "latex/editing/edit.h"
#include "latex/editing/float.h"
#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "support/range.h"
#include "support/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

// Editing rules that act on tables through their LaTeX source.

namespace quorbin::latex::rules::table {

/// A new table float of `rows` by `columns` cells in place of the selection, whose text goes into the first
/// cell. Refused when the selection holds a paragraph break, or when the result would not read back as a
/// grid of that shape; the error is a sentence for the user.
Result<editing::Edit> wrap(std::string_view text, Range selection, std::size_t rows, std::size_t columns,
                           editing::FloatEnv environment);

/// How a table command changes the grid's shape.
enum class Shape : std::uint8_t { RowAbove, RowBelow, ColumnLeft, ColumnRight, DeleteRow, DeleteColumn };
enum class BorderStyle : std::uint8_t { AllBorders, HorizontalLines, Booktabs, NoBorders };
enum class CaptionPlace : std::uint8_t { Above, Below };

/// A command of the table menu.
struct TableCommand {
    struct DeleteTable {
        friend bool operator==(const DeleteTable&, const DeleteTable&) = default;
    };
    std::variant<Shape, projection::table::Align, BorderStyle, CaptionPlace, DeleteTable> value;
};

/// A cell of a tabular shown as a grid, with what its positions refer to.
struct CellPlace {
    std::string_view chunk_text;
    /// Of the chunk in the source; the grid's positions are relative to the chunk.
    std::size_t chunk_offset = 0;
    const projection::TableView* table = nullptr;
    std::size_t row = 0;
    std::size_t cell = 0;
    /// Keeps `table` alive.
    std::shared_ptr<const projection::ChunkView> view;
};

/// The table-menu command at the caret.
RuleOutcome command(const projection::Projection& projection, std::size_t caret, const TableCommand& command);

/// The column alignment the table menu shows: 0 to 2 an `Align`, `set_width` for a column whose
/// specification is not l, c or r, `no_cell` outside table cells.
inline constexpr std::uint8_t set_width = 255;
inline constexpr std::uint8_t no_cell = 254;
std::uint8_t column_align(const projection::Projection& projection, std::size_t caret);

std::optional<CellPlace> cell(const projection::Projection& projection, std::size_t chunk,
                              const projection::leaf_role::Cell& where);
/// The grid column under a cell.
const projection::table::Column* aligner(const projection::table::Table& table, std::size_t row,
                                         std::size_t cell);

/// Tab (Shift+Tab with `backwards`) in a cell: the next cell's text is selected.
RuleOutcome step(const projection::Projection& projection, std::size_t chunk,
                 const projection::leaf_role::Cell& where, std::size_t caret, bool backwards);
/// Enter (the other way with `upwards`) in a cell: the text of the cell below is selected.
RuleOutcome enter(const projection::Projection& projection, std::size_t chunk,
                  const projection::leaf_role::Cell& where, std::size_t caret, bool upwards);

}  // namespace quorbin::latex::rules::table

namespace quorbin::latex::rules::table::text {

struct Piece {
    Range range;
    std::string text;
};
/// Several replacements on one text as one edit.
std::optional<Edit> merged(std::string_view text, std::span<const Piece> pieces);
/// Where the line holding `offset` ends, before its line break.
std::size_t line_stop(std::string_view text, std::size_t offset);

}  // namespace quorbin::latex::rules::table::text
