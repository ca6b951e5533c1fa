#include "tamsi/base/input/layout/scroll.h"

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"

#include <cmath>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

constexpr size_t rows_of_a_tall_input = 24;
/// A view that moved by more than this since a place was asked for was scrolled by the user.
constexpr double user_scroll = 0.5;
/// A text of no more lines keeps its offset in pixels at a new width.
constexpr size_t lines_kept_in_pixels = 4096;

/// The rows that the view holds, and one more.
size_t rows_in_view(const InputDisplay& display) {
    return saturating_cast<size_t>(display.input_bounds.height() / display.last_layout->line_height) + 1;
}

/// The line `count` lines shown after `line`, or the number of lines.
size_t shown_line_after(const DisplayMap& map, size_t line, size_t count) {
    const size_t lines = map.wrapper().line_count();
    for (size_t shown = 0; shown < count && line < lines; ++shown)
        line = map.next_visible_line(line);
    return line;
}

/// The line `count` lines shown before `line`, or the first: a fold counts as its first line.
size_t shown_line_before(const DisplayMap& map, size_t line, size_t count) {
    for (size_t shown = 0; shown < count && line > 0; ++shown)
        line = map.display_row_to_buffer_line(map.buffer_line_to_display_row(line - 1));
    return line;
}

}  // namespace

ScrollOffset ScrollState::offset() const {
    const Point shown = handle.offset();
    return {shown.x, shown.y == float(precise_y) ? precise_y : shown.y};
}

void ScrollState::set_offset(ScrollOffset offset) {
    precise_y = offset.y;
    handle.set_offset(offset.point());
}

bool ScrollState::anchor_holds_at(double y) const {
    return pending_anchor && std::abs(y - anchor_asked_at) <= user_scroll;
}

ScrollOffset scroll_offset(const InputBaseState& state) {
    return state.display().scroll.offset();
}

ScrollOffset clamped_scroll_offset(const InputBaseState& state, ScrollOffset offset) {
    const ScrollState& scroll = state.display().scroll;
    const Size viewport = state.display().input_bounds.size;
    return {clamp_horizontal_scroll_offset(state.settings.text_align, offset.x, scroll.content_width,
                                           viewport.width),
            clamp_vertical_scroll_offset_f64(offset.y, scroll.content_height, viewport.height)};
}

void update_scroll_offset_parts(InputBaseState& state, ScrollOffset offset) {
    offset = clamped_scroll_offset(state, offset);
    if (offset != scroll_offset(state))
        state.notify();
    state.display().scroll.set_offset(offset);
}

void scroll_by_y_f64(InputBaseState& state, double delta) {
    const ScrollOffset offset = scroll_offset(state);
    update_scroll_offset_parts(state, {offset.x, offset.y + delta});
}

void request_scroll_offset(InputBaseState& state, ScrollOffset offset) {
    state.display().scroll.pending_scroll = offset;
    state.display().scroll.pending_reveal.reset();
    state.display().scroll.pending_anchor.reset();
    state.notify();
}

void request_scroll_to_anchor(InputBaseState& state, RowAnchor anchor) {
    // The rows about the anchor and the place kept in view count, not those of an earlier width: a place
    // kept further off than a page decides alone.
    wrap_about(state, anchor.top);
    if (anchor.kept_in_view)
        wrap_about(state, *anchor.kept_in_view);
    ScrollState& scroll = state.display().scroll;
    scroll.pending_anchor = anchor;
    scroll.anchor_asked_at = scroll.offset().y;
    scroll.pending_scroll.reset();
    scroll.pending_reveal.reset();
    scroll.anchored_y.reset();
    state.notify();
}

std::optional<TopLine> top_line(const InputDisplay& display) {
    if (!display.last_layout)
        return std::nullopt;
    const DisplayMap& map = display.display_map;
    const auto row = saturating_cast<size_t>(-display.scroll.offset().y / display.last_layout->line_height);
    const size_t line = map.display_row_to_buffer_line(row);
    return TopLine{line, map.buffer_line_to_display_row(line)};
}

std::optional<Range> lines_about_view(const InputDisplay& display, const std::optional<TopLine>& top) {
    if (!top)
        return std::nullopt;
    const DisplayMap& map = display.display_map;
    const auto page =
        saturating_cast<size_t>(display.input_bounds.height() / display.last_layout->line_height) + 1;
    size_t end = top->line;
    for (size_t shown = 0; shown <= page && end < map.wrapper().line_count(); ++shown)
        end = map.next_visible_line(end);
    return Range{keeps_offset(map) ? 0 : top->line, end};
}

void keep_top_line(InputDisplay& display, const TopLine& top, float line_height) {
    const size_t row = display.display_map.buffer_line_to_display_row(top.line);
    if (row == top.row || display.last_layout->line_height != line_height)
        return;
    ScrollState& scroll = display.scroll;
    const double shift = (double(row) - double(top.row)) * line_height;
    const ScrollOffset offset = scroll.offset();
    scroll.set_offset({offset.x, offset.y - shift});
    // The caret's place was seen at the old offset among the old rows: both move alike, so that it does not
    // count as having had rows come above it.
    if (ScrollAnchor* anchor = scroll.scroll_anchor ? &*scroll.scroll_anchor : nullptr) {
        anchor->offset.y -= shift;
        anchor->caret_row = offset_by(anchor->caret_row, signed_diff(row, top.row));
    }
    scroll.anchor_asked_at -= shift;
}

void settle_wrapping(InputBaseState& state) {
    InputDisplay& display = state.display();
    if (!display.display_map.has_stale_rows())
        return;
    const std::optional<TopLine> top = top_line(display);
    display.display_map.settle_wrapping();
    if (top)
        keep_top_line(display, *top, display.last_layout->line_height);
}

bool keeps_offset(const DisplayMap& map) {
    return map.wrapper().line_count() <= lines_kept_in_pixels;
}

void wrap_lines_about(InputDisplay& display, size_t line) {
    DisplayMap& map = display.display_map;
    if (!map.has_stale_rows())
        return;
    if (!display.last_layout)
        return map.settle_wrapping();
    const size_t page = rows_in_view(display);
    // A place revealed among stale rows above it would be off by what they grow once wrapped, the offset
    // kept.
    const size_t first = keeps_offset(map) ? 0 : shown_line_before(map, line, page);
    map.rewrap_stale_among({first, shown_line_after(map, line, page + 1)});
}

void wrap_about(InputBaseState& state, size_t offset) {
    InputDisplay& display = state.display();
    if (!display.display_map.has_stale_rows())
        return;
    const std::optional<TopLine> top = top_line(display);
    if (!top)
        return display.display_map.settle_wrapping();
    const Rope& text = display.display_map.wrapper().text();
    wrap_lines_about(display, text.offset_to_point(std::min(offset, text.size())).row);
    keep_top_line(display, *top, display.last_layout->line_height);
}

std::optional<double> take_anchored_offset(InputBaseState& state) {
    return std::exchange(state.display().scroll.anchored_y, std::nullopt);
}

double anchored_offset(const DisplayMap& map, RowAnchor anchor, double line_height, double viewport_height) {
    const size_t end = map.wrapper().text().size();
    const auto top = double(map.offset_to_display_row(std::min(anchor.top, end)));
    double row = top;
    double into = anchor.into_top;
    if (anchor.kept_in_view) {
        const double visible = std::floor(viewport_height / line_height);
        const auto kept = double(map.offset_to_display_row(std::min(*anchor.kept_in_view, end)));
        const double padding = std::min(double(anchor.padding_rows), std::floor((visible - 1) / 2));
        row = std::max(std::min(row, kept - padding), kept + 1 + padding - visible);
        // The first row may be cut only where the one kept in view lies below it.
        if (row != top || kept <= row)
            into = 0;
    }
    return -(line_height * std::max(row, 0.0) + std::clamp(into, 0.0, line_height));
}

void scroll_to_with_padding(InputBaseState& state, size_t offset, ScrollLimit limit, CaretPadding padding) {
    const InputDisplay& display = state.display();
    if (!display.last_layout)
        return;
    // The next frame places its anchor among the rows it lays out, which an offset counted now may not know:
    // the pictures of formulas that a file just opened gets, lines wrapped anew. A place revealed meanwhile,
    // as a selection set again from its start, is kept in view by that anchor.
    ScrollState& scroll = state.display().scroll;
    if (auto& anchor = scroll.pending_anchor;
        anchor && (anchor->kept_in_view == offset ||
                   (limit == ScrollLimit::EitherWay && scroll.anchor_holds_at(scroll.offset().y)))) {
        if (padding == CaretPadding::Rows && state.is_code_editor())
            anchor->padding_rows =
                saturating_cast<size_t>(cursor_surrounding_padding(state, display.input_bounds.height(),
                                                                   display.last_layout->line_height) /
                                        display.last_layout->line_height);
        if (anchor->kept_in_view != offset) {
            anchor->kept_in_view = offset;
            anchor->revealed_since = true;
            wrap_about(state, offset);
            scroll.pending_reveal = offset;
        }
        return;
    }
    // The rows about `offset` count, not those of an earlier width.
    wrap_about(state, offset);
    const LastLayout& layout = *display.last_layout;
    const Affinity affinity = offset == state.cursor() ? state.line_end_affinity : Affinity::RowStart;
    const float viewport = display.input_bounds.height();
    const double row_top =
        double(display.display_map.offset_to_display_row(offset, affinity)) * layout.line_height;
    const bool is_padded = padding == CaretPadding::Rows && state.is_code_editor();

    ScrollOffset target = display.scroll.offset();
    const double revealing =
        reveal_row_f64(target.y, row_top, layout.line_height, viewport,
                       is_padded ? cursor_surrounding_padding(state, viewport, layout.line_height) : 0);
    switch (limit) {
    case ScrollLimit::EitherWay: target.y = revealing; break;
    case ScrollLimit::TowardsStart: target.y = std::max(revealing, target.y); break;
    case ScrollLimit::TowardsEnd: target.y = std::min(revealing, target.y); break;
    }
    request_scroll_offset(state, target);
    state.display().scroll.pending_reveal = offset;
}

void scroll_to_origin(InputBaseState& state) {
    ScrollState& scroll = state.display().scroll;
    scroll.set_offset({});
    scroll.pending_scroll.reset();
    scroll.pending_reveal.reset();
    scroll.pending_anchor.reset();
    scroll.anchored_y.reset();
    scroll.scroll_anchor.reset();
    scroll.last_selection.reset();
    state.notify();
}

float cursor_surrounding_padding(const InputBaseState& state, float viewport_height, float line_height) {
    if (state.layout_mode.auto_grow())
        return line_height;
    const auto visible_rows = saturating_cast<size_t>(viewport_height / line_height);
    const size_t rows = state.display().settings.cursor_surrounding_rows.value_or(
        visible_rows < rows_of_a_tall_input ? 1 : 3);
    return std::min(float(rows), float(visible_rows) / 2) * line_height;
}

double reveal_row_f64(double offset, double row_top, double row_height, double viewport_height,
                      double padding) {
    const double lowest = viewport_height - std::min(std::max(padding, row_height), viewport_height);
    return std::min(std::clamp(offset, std::min(padding, lowest) - row_top, lowest - row_top), 0.0);
}

float reveal_margin(TextAlign align) {
    // Left-aligned text keeps the margin that follows its longest row.
    constexpr float left_aligned = 10;
    constexpr float caret_width = 1;
    switch (align) {
    case TextAlign::Left: return left_aligned;
    case TextAlign::Center: return caret_width;
    case TextAlign::Right: return 0;
    }
    return 0;
}

float reveal_x(const LastLayout& layout, float offset, float x) {
    const float margin = reveal_margin(layout.text_align);
    if (x - margin < -offset)
        offset = margin - x;
    else if (x + margin > layout.text_viewport_width - offset)
        offset = layout.text_viewport_width - x - margin;
    return std::min(offset, 0.0F);
}

double clamp_vertical_scroll_offset_f64(double offset, double content_height, double viewport_height) {
    return std::clamp(offset, std::min(viewport_height - content_height, 0.0), 0.0);
}

float clamp_horizontal_scroll_offset(TextAlign align, float offset, float content_width,
                                     float viewport_width) {
    const float room_for_caret = align == TextAlign::Left ? 0 : 1;
    return std::clamp(offset, std::min(viewport_width - content_width, 0.0F) - room_for_caret, 0.0F);
}

}  // namespace quorbin::tamsi::base::input
