/*
 * Works out how wide each column of a table must be for its cells to stay on one line, and how far
 * it may shrink. Columns start at a fixed width and are widened in three passes: one-column text,
 * spanning text, then cells with objects. The result of the first two is cached in the table for
 * as long as the text metrics hold, while the third runs on a copy at each call. A caller may also
 * pass a store of single cell widths, which outlives the table and spares unchanged cells a new
 * layout. Real padding, the rule and device pixels come in only at the end.
 */
#include "tamsi/base/text/render/table_columns.h"

#include "platform/window/context.h"
#include "tamsi/base/text/inline/inline_flow.h"
#include "tamsi/base/text/render/highlights.h"
#include "tamsi/base/text/render/paragraph.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorbin::tamsi::base::text {

/// What the cells without objects need of each column, and all that this depends on.
struct TableColumnWidths {
    TextMetrics metrics;
    // Unrounded, and including `assumed_padding` and the pixel of the rule after each column but
    // the last.
    std::vector<float> widths;
};

TextMetrics TextMetrics::of(const NodeContext& nodes, const Context& context) {
    return {RenderStyle(nodes.style), context.text_style(), context.rem_size(), context.scale_factor()};
}

bool TextMetrics::is_current(const NodeContext& nodes, const Context& context) const {
    return style.is_current(nodes.style) && text_style == context.text_style() &&
           rem_size == context.rem_size() && scale_factor == context.scale_factor();
}

// An entry just made by `resize` has no width; without that test it would match a cell with no
// content. Metrics are not compared here: `measure_table_columns` drops all entries when they
// change.
bool TableCellWidths::Cell::measured(const Paragraph& content, const Pictures& drawn) const {
    return width && pictures == drawn &&
           std::ranges::equal(looks, content.inlines(), [](const auto& look, const InlineNode& node) {
               return look.first == node.text && look.second == node.marks;
           });
}

void TableCellWidths::Cell::remember(const Paragraph& content, Pictures drawn, float measured_width) {
    looks.clear();
    for (const InlineNode& node : content.inlines())
        looks.emplace_back(node.text, node.marks);
    pictures = std::move(drawn);
    width = measured_width;
}

namespace {

// Includes the assumed padding, so a column grows only once its content takes more than 23 pixels,
// or 24 in the last column.
constexpr float empty_column_width = 48;
/// Widths are measured with this padding, and corrected for the real one afterwards.
constexpr float assumed_padding = 24;

enum class Cells { Text, SpanningText, WithObjects };

// Objects count before spans, so a spanning cell with an object stays out of the widths cached in
// the table.
Cells sort_of(const TableCell& cell) {
    return cell.content.has_objects() ? Cells::WithObjects
           : cell.columns() > 1       ? Cells::SpanningText
                                      : Cells::Text;
}

/// The pictures that stand for the objects of `content`, where all of them are drawn as pictures; none where
/// one is an image or an element, whose width may change with what it loads or renders.
std::optional<TableCellWidths::Pictures> pictures_of(const Paragraph& content, const NodeContext& nodes) {
    TableCellWidths::Pictures pictures;
    for (const InlineNode& node : content.inlines()) {
        if (node.image)
            return std::nullopt;
        if (!node.custom)
            continue;
        const auto picture = nodes.extensions->inline_picture(*node.custom);
        if (!picture)
            return std::nullopt;
        pictures.emplace_back(picture->size, picture->baseline);
    }
    return pictures;
}

/// The width of `cell`'s content on one line in the style `text`, which `known` holds where it measured the
/// same content.
float cell_width(const TableCell& cell, const TextStyleRefinement& text, TableCellWidths::Cell* known,
                 const NodeContext& nodes, Context& context) {
    // Text alone gives an empty list rather than none, so such cells are remembered too.
    auto pictures = known ? pictures_of(cell.content, nodes) : std::nullopt;
    if (pictures && known->measured(cell.content, *pictures))
        return *known->width;
    float width = 0;
    context.with_text_style(
        text, [&] { width = intrinsic_width(inline_flow_items(cell.content, {}, nodes), context); });
    if (pictures)
        known->remember(cell.content, std::move(*pictures), width);
    return width;
}

/// Widens the columns of each cell of the sort `cells` by equal amounts until it fits. The cells' widths are
/// taken from `known`, and kept there, where it is given.
void fit_cells(std::vector<float>& widths, const Table& table, Cells cells, const NodeContext& nodes,
               Context& context, TableCellWidths* known) {
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const TableRow& row = table.rows[r];
        TextStyleRefinement text = nodes.style->table.text;
        if (r == 0)
            text.refine(nodes.style->table_head.text);
        text.refine(nodes.style->table_cell.text);
        if (known)
            known->rows[r].resize(row.size());
        size_t end = 0;
        for (size_t c = 0; c < row.size(); ++c) {
            const TableCell& cell = row[c];
            // Advanced before cells of other sorts are skipped, as they still take up columns.
            // With spans of 1 and 2, the second cell ends at 3 and covers columns 1 and 2. No row
            // may span more columns than `widths` has.
            end += cell.columns();
            if (sort_of(cell) != cells)
                continue;
            const float need = assumed_padding + (end < widths.size() ? 1 : 0) +
                               cell_width(cell, text, known ? &known->rows[r][c] : nullptr, nodes, context);
            const auto columns = std::span(widths).first(end).last(cell.columns());
            // A need of 200 over columns of 48 and 100 leaves 52 missing, so they become 74 and
            // 126. Columns never shrink, so cells fitted earlier still fit.
            const float deficit = std::max(need - std::reduce(columns.begin(), columns.end()), 0.0F);
            for (float& width : columns)
                width += deficit / static_cast<float>(columns.size());
        }
    }
}

const std::vector<float>& measure_table_text_columns(const Table& table, const NodeContext& nodes,
                                                     Context& context, TableCellWidths* known) {
    const auto& cached = table.widths_cache;
    if (!cached || !cached->metrics.is_current(nodes, context)) {
        std::vector<float> widths(table.column_count(), empty_column_width);
        fit_cells(widths, table, Cells::Text, nodes, context, known);
        // Comes second so that spanning cells add only what is still missing. With needs of 150
        // for the first column and 200 for both, 150 and 48 become 151 and 49; the other way
        // round, they would end at 150 and 100.
        fit_cells(widths, table, Cells::SpanningText, nodes, context, known);
        table.widths_cache = std::make_shared<const TableColumnWidths>(
            TableColumnWidths{TextMetrics::of(nodes, context), std::move(widths)});
    }
    return cached->widths;
}

// The caller caps this at the column's width. When scrolling with wrapped text, 600 gives 300, 200
// gives 160 and 1200 gives 480.
float narrowest(float width, const TextViewStyle& style, float rem_size) {
    if (style.table.layout.overflow_x != Overflow::Scroll)
        return 4 * rem_size;
    return style.table_cell.text.white_space == WhiteSpace::Nowrap ? width
                                                                   : std::clamp(width / 2, 160.0F, 480.0F);
}

}  // namespace

// Without padding or rule, and in the metrics of the last measure, which are not checked against
// the present ones.
std::optional<float> TableCellWidths::width_of(size_t row, size_t column, const TableCell& content,
                                               const NodeContext& nodes) const {
    if (row >= rows.size() || column >= rows[row].size())
        return std::nullopt;
    const Cell& cell = rows[row][column];
    const auto pictures = pictures_of(content.content, nodes);
    if (!pictures || !cell.measured(content.content, *pictures))
        return std::nullopt;
    return cell.width;
}

float table_cell_padding_width(const TextViewStyle& style, float rem_size) {
    const auto side = [&](const std::optional<Length>& padding) {
        // A relative padding counts as the default one, just like a missing padding.
        return (padding && padding->is_absolute() ? *padding : table_cell_padding).to_pixels(rem_size);
    };
    const auto& padding = style.table_cell.layout.padding;
    return side(padding.left) + side(padding.right);
}

std::vector<TableColumn> measure_table_columns(const Table& table, const NodeContext& nodes, Context& context,
                                               TableCellWidths* last) {
    if (last) {
        if (!last->metrics || !last->metrics->is_current(nodes, context)) {
            last->metrics = TextMetrics::of(nodes, context);
            last->rows.clear();
        }
        // Entries are matched by position, so after an inserted row the later ones are compared
        // with other cells and measured again where they differ.
        last->rows.resize(table.rows.size());
    }
    // A copy, since the next pass widens it and the cached widths must stay free of objects.
    auto widths = measure_table_text_columns(table, nodes, context, last);
    fit_cells(widths, table, Cells::WithObjects, nodes, context, last);

    const float rem_size = context.rem_size();
    const auto round_up = [scale = context.scale_factor()](float pixels) {
        // Up, as a width rounded down could break the line: at scale 2, 100.3 becomes 100.5.
        return std::ceil(pixels * scale) / scale;
    };
    const float padding = table_cell_padding_width(*nodes.style, rem_size);
    std::vector<TableColumn> columns;
    for (const float measured : widths) {
        const float width = measured + padding - assumed_padding;
        // `columns.size()` is still the index of the present column here.
        const float border = columns.size() + 1 < widths.size() ? 1 : 0;
        const float floor = std::min(width, narrowest(width, *nodes.style, rem_size));
        columns.push_back({round_up(width - border), round_up(floor - border), border});
    }
    return columns;
}

}  // namespace quorbin::tamsi::base::text
