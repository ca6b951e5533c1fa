/*
 * Places the columns of a code editor's gutter beside its text, and measures and shapes the line
 * numbers. Columns stack outwards from the text after a gap, so the same widths serve a gutter on
 * either side, mirrored. Hit testing and item placement both go through `gutter_column`, so they
 * agree on where a column is.
 */
#include "tamsi/base/input/layout/gutter_layout.h"

#include "platform/text/text_system.h"
#include "platform/window/context.h"

#include <numeric>
#include <utility>

namespace quorbin::tamsi::base::input {

float GutterLayout::width() const {
    return std::accumulate(column_widths.begin(), column_widths.end(), gap);
}

GutterColumn GutterLayout::gutter_column(GutterColumnKind kind) const {
    const auto column = column_widths.begin() + std::to_underlying(kind);
    // The gap and the columns nearer the text. On the left, with `x` 0, a gap of 6 and widths 10,
    // 30, 0, 0, line numbers start at 46 - 16 - 30 = 0 and the fold column at 46 - 6 - 10 = 30.
    const float from_text = std::accumulate(column_widths.begin(), column, gap);
    return {on_right ? x + from_text : x + width() - from_text - *column, *column};
}

std::optional<GutterColumnKind> GutterLayout::column_at(float position) const {
    using enum GutterColumnKind;
    for (const GutterColumnKind kind : {Fold, LineNumbers, Icons, Decorations}) {
        const GutterColumn column = gutter_column(kind);
        // Half open, so a shared border belongs to one column and a hidden column of zero width is
        // never hit.
        if (position >= column.x && position < column.x + column.width)
            return kind;
    }
    return std::nullopt;
}

float GutterLayout::item_x(GutterColumnKind kind, float item_width) const {
    const GutterColumn column = gutter_column(kind);
    // True for line numbers in a right gutter and for other items in a left one.
    const bool at_left = (kind == GutterColumnKind::LineNumbers) == on_right;
    return at_left ? column.x : column.x + column.width - item_width;
}

size_t line_number_len(size_t line_count) {
    return std::clamp<size_t>(std::to_string(line_count).size(), 3, 9);
}

// The side that faces the text loses its padding, so the gutter does not spread over the text.
Bounds editor_gutter_bounds(Bounds bounds, Edges padding, const GutterLayout& gutter) {
    (gutter.on_right ? padding.left : padding.right) = 0;
    return Bounds{{bounds.left() + gutter.x, bounds.top()}, {gutter.width(), bounds.height()}}.dilate(
        padding);
}

Bounds editor_text_bounds(Bounds bounds, Bounds gutter, bool gutter_on_right) {
    const float left = gutter_on_right ? bounds.left() : std::max(bounds.left(), gutter.right());
    const float right = gutter_on_right ? std::min(bounds.right(), gutter.left()) : bounds.right();
    // A gutter wider than the element gives a text area of zero width, not a negative one.
    return Bounds::from_edges(std::min(left, right), bounds.top(), right, bounds.bottom());
}

EditorLineNumberRenderer::Measure EditorLineNumberRenderer::measure_line_numbers(size_t digits,
                                                                                 const TextStyle& style,
                                                                                 Context& context) const {
    float widest = 0;
    // Any digit may stand in any place, so each place gets the width of the widest.
    for (char32_t digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, text_system().advance(
                                      style.font(), style.font_size_in_pixels(context.rem_size()), digit));
    return {widest * float(digits)};
}

ShapedLine EditorLineNumberRenderer::shape_line_number(size_t number, bool, const TextStyle& style,
                                                       Context& context) const {
    const std::string label = std::to_string(number);
    return text_system().shape_line(label, style.font_size_in_pixels(context.rem_size()),
                                    style.to_run(label.size()));
}

}  // namespace quorbin::tamsi::base::input
