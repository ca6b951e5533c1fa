#pragma once

#include "tamsi/base/text/render/highlights.h"
#include "tamsi/base/text/render/node_context.h"

namespace quorbin::tamsi::base::text {

inline constexpr Length table_cell_padding = 0.75_rem;

/// What a cell's padding in `style` takes of its column's width, on both sides of its content.
float table_cell_padding_width(const TextViewStyle& style, float rem_size);

/// The widths of a column's cells, in whole device pixels and without the rule after them.
struct TableColumn {
    /// What lets every cell keep its text on one line.
    float width = 0;
    float min_width = 0;
    /// That of the rule; 0 after the last column.
    float border = 0;

    bool operator==(const TableColumn&) const = default;
};

/// All that the width of a line of text depends on besides the text itself.
struct TextMetrics {
    RenderStyle style;
    TextStyle text_style;
    float rem_size;
    float scale_factor;

    static TextMetrics of(const NodeContext& nodes, const Context& context);
    bool is_current(const NodeContext& nodes, const Context& context) const;
};

/// The widths that the cells of a table took on one line when it was last measured, cell by cell, with what
/// each was measured from. A table built anew at each key in one of its cells then measures that cell alone.
struct TableCellWidths {
    /// The size and the baseline of the picture that stands for each object of a cell.
    using Pictures = std::vector<std::pair<Size, std::optional<float>>>;

    struct Cell {
        /// The text and the marks of each of its nodes, and its objects' pictures: all that its width depends
        /// on in given metrics. A cell whose objects are not all drawn as pictures is not kept.
        std::vector<std::pair<SharedString, std::vector<MarkedRange>>> looks;
        Pictures pictures;
        std::optional<float> width;

        bool measured(const Paragraph& content, const Pictures& drawn) const;
        void remember(const Paragraph& content, Pictures drawn, float measured_width);
    };

    std::optional<TextMetrics> metrics;
    /// As the table's rows hold the cells.
    std::vector<std::vector<Cell>> rows;

    /// The width that `content`, the cell `column` of the row `row`, took on one line, where it was measured
    /// as it is now.
    std::optional<float> width_of(size_t row, size_t column, const TableCell& content,
                                  const NodeContext& nodes) const;
};

/// In the present text style. What cells without objects need is kept in the table, and what each cell needs
/// in `last` where given, which the next measure of a table built anew in its place reads.
std::vector<TableColumn> measure_table_columns(const Table& table, const NodeContext& nodes, Context& context,
                                               TableCellWidths* last = nullptr);

}  // namespace quorbin::tamsi::base::text
