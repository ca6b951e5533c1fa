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
    RenderStyle style;
    TextStyle text_style;
    float rem_size;
    float scale_factor;
    std::vector<float> widths;
};

namespace {

constexpr float empty_column_width = 48;
/// Widths are measured with this padding, and corrected for the real one afterwards.
constexpr float assumed_padding = 24;

enum class Cells { Text, SpanningText, WithObjects };

Cells sort_of(const TableCell& cell) {
    return cell.content.has_objects() ? Cells::WithObjects
           : cell.columns() > 1       ? Cells::SpanningText
                                      : Cells::Text;
}

/// Widens the columns of each cell of the sort `cells` by equal amounts until it fits.
void fit_cells(std::vector<float>& widths, const Table& table, Cells cells, const NodeContext& nodes,
               Context& context) {
    for (const auto& row : table.rows) {
        TextStyleRefinement text = nodes.style->table.text;
        if (&row == &table.rows.front())
            text.refine(nodes.style->table_head.text);
        text.refine(nodes.style->table_cell.text);
        size_t end = 0;
        for (const auto& cell : row) {
            end += cell.columns();
            if (sort_of(cell) != cells)
                continue;
            float need = assumed_padding + (end < widths.size() ? 1 : 0);
            context.with_text_style(
                text, [&] { need += intrinsic_width(inline_flow_items(cell.content, {}, nodes), context); });
            const auto columns = std::span(widths).first(end).last(cell.columns());
            const float deficit = std::max(need - std::reduce(columns.begin(), columns.end()), 0.0F);
            for (float& width : columns)
                width += deficit / static_cast<float>(columns.size());
        }
    }
}

const std::vector<float>& measure_table_text_columns(const Table& table, const NodeContext& nodes,
                                                     Context& context) {
    const auto& cached = table.widths_cache;
    if (!cached || !cached->style.is_current(nodes.style) || cached->text_style != context.text_style() ||
        cached->rem_size != context.rem_size() || cached->scale_factor != context.scale_factor()) {
        std::vector<float> widths(table.column_count(), empty_column_width);
        fit_cells(widths, table, Cells::Text, nodes, context);
        fit_cells(widths, table, Cells::SpanningText, nodes, context);
        table.widths_cache = std::make_shared<const TableColumnWidths>(
            TableColumnWidths{RenderStyle(nodes.style), context.text_style(), context.rem_size(),
                              context.scale_factor(), std::move(widths)});
    }
    return cached->widths;
}

float narrowest(float width, const TextViewStyle& style, float rem_size) {
    if (style.table.layout.overflow_x != Overflow::Scroll)
        return 4 * rem_size;
    return style.table_cell.text.white_space == WhiteSpace::Nowrap ? width
                                                                   : std::clamp(width / 2, 160.0F, 480.0F);
}

}  // namespace

std::vector<TableColumn> measure_table_columns(const Table& table, const NodeContext& nodes,
                                               Context& context) {
    auto widths = measure_table_text_columns(table, nodes, context);
    fit_cells(widths, table, Cells::WithObjects, nodes, context);

    const float rem_size = context.rem_size();
    const auto side = [&](const std::optional<Length>& padding) {
        return (padding && padding->is_absolute() ? *padding : table_cell_padding).to_pixels(rem_size);
    };
    const auto round_up = [scale = context.scale_factor()](float pixels) {
        return std::ceil(pixels * scale) / scale;
    };
    const auto& padding = nodes.style->table_cell.layout.padding;
    std::vector<TableColumn> columns;
    for (const float measured : widths) {
        const float width = measured + side(padding.left) + side(padding.right) - assumed_padding;
        const float border = columns.size() + 1 < widths.size() ? 1 : 0;
        const float floor = std::min(width, narrowest(width, *nodes.style, rem_size));
        columns.push_back({round_up(width - border), round_up(floor - border), border});
    }
    return columns;
}

}  // namespace quorbin::tamsi::base::text
