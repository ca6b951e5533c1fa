#include "tamsi/base/input/layout/frame_layout.h"

#include "platform/text/text_system.h"
#include "platform/window/context.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/layout/highlights.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/scroll/scrollbar.h"

#include <chrono>
#include <cmath>

namespace quorbin::tamsi::base::input {

namespace {

/// Kept free after the longest row, for the caret and the scrollbar.
constexpr float right_margin = 10;
constexpr float caret_width = 1;
/// A fraction of the line height.
constexpr float caret_height = 0.85F;
constexpr float window_reveal_padding = 8;
/// What one turn of the main thread spends on the rows of a long text that a new width left for later, and
/// how many lines it wraps between looks at the clock.
constexpr auto stale_rows_budget = std::chrono::microseconds(3000);
constexpr size_t stale_lines_per_step = 256;
/// How long the main thread is left idle between two such turns. Turns run back to back kept it busy for as
/// long as the whole text took to wrap: input and frames were seen to between them, but a loaded machine gave
/// the X server, which draws our frames, no processor meanwhile.
constexpr auto stale_rows_gap = std::chrono::milliseconds(4);
/// How long a width holds before those rows are wrapped: past the frames that draw the window at its new size
/// and the widths that a drag passes through. Also how often a held thumb is looked at again.
constexpr auto width_hold = std::chrono::milliseconds(50);

void sync_inlay_hint_widths(InputBaseState& state, const WrapSettings& settings) {
    InlayHints& hints = extras_of(state).lsp.inlay_hints;
    hand_over(hints.changed_room(settings.font, settings.font_size, settings.wrap_width.has_value()),
              state.display().display_map);
}

float empty_bottom_height(const InputBaseState& state, float viewport_height, float line_height) {
    if (!state.is_code_editor())
        return 0;
    const auto rows = state.display().settings.empty_bottom_rows;
    return rows ? float(*rows) * line_height : std::max(3 * line_height, viewport_height / 2);
}

Range visible_rows(double scroll_y, float viewport_height, float line_height) {
    return {saturating_cast<size_t>(-scroll_y / line_height),
            saturating_cast<size_t>(std::ceil((viewport_height - scroll_y) / line_height)) + 1};
}

/// Where the text and the gutter of an input start, from its left edge.
struct TextColumns {
    float text_x = 0;
    float gutter_x = 0;
    /// What the gutter and a scrollbar on the left take of the width.
    float reserved = 0;
};

/// The columns of an input `width` wide whose gutter is `gutter_width` wide.
TextColumns text_columns(const InputBaseState& state, float gutter_width, float width) {
    const bool on_right = state.settings.gutter_on_right;
    TextColumns columns{.text_x = on_right ? 0 : gutter_width,
                        .gutter_x = on_right ? width - gutter_width : 0,
                        .reserved = gutter_width};
    const DisplaySettings& settings = state.display().settings;
    if (const float bar = std::max(right_margin, Scrollbar::full_width() - settings.padding.left);
        settings.scrollbar_on_left && columns.text_x < bar) {
        columns.reserved += bar - columns.text_x;
        columns.text_x = bar;
    }
    return columns;
}

/// Wraps some of the rows that a new width left for later, while the view keeps its first line, or in a short
/// text, whose lines above the view were among those wrapped at once, its offset. Returns how long to wait
/// before the next turn, or none once every row is wrapped. Nothing in view changes but the scrollbar, so
/// that only the last turn asks for a frame.
std::optional<Duration> wrap_rows_left_for_later(InputBaseState& state) {
    InputDisplay& display = state.display();
    DisplayMap& map = display.display_map;
    if (!map.has_stale_rows())
        return std::nullopt;
    ScrollState& scroll = display.scroll;
    // An offset asked for, as by a reveal, counts the rows as they stand, and a held thumb keeps the
    // content's height under the pointer.
    if (scroll.thumb_held || scroll.pending_scroll)
        return width_hold;
    const std::optional<TopLine> top = top_line(display);
    const auto start = std::chrono::steady_clock::now();
    do {
        map.rewrap_stale(stale_lines_per_step);
    } while (map.has_stale_rows() && std::chrono::steady_clock::now() - start < stale_rows_budget);
    if (top && !keeps_offset(map))
        keep_top_line(display, *top, display.last_layout->line_height);
    if (map.has_stale_rows())
        return stale_rows_gap;
    state.notify();
    return std::nullopt;
}

Task<> wrap_when_width_holds(WeakEntity<InputBaseState> input) {
    std::optional<Duration> wait = width_hold;
    while (wait) {
        co_await sleep(*wait);
        if (!input.update([&](InputBaseState& state) { wait = wrap_rows_left_for_later(state); }))
            co_return;
    }
}

/// A new width wraps only the lines about the view at once; the rest waits until the width holds, and is
/// then wrapped a few milliseconds at a time between frames, without drawing any until it is done.
void wrap_for_width(InputBaseState& state, const WrapSettings& settings, std::optional<size_t> moved_caret,
                    Context& context) {
    InputDisplay& display = state.display();
    DisplayMap& map = display.display_map;
    const std::optional<TopLine> top = top_line(display);
    const bool new_width = map.wrapper().settings().wrap_width != settings.wrap_width;
    const bool was_stale = map.has_stale_rows();
    const std::optional<Range> about_view = lines_about_view(display, top);
    map.set_settings(settings, about_view);
    const bool is_stale = map.has_stale_rows();
    // The view may have been scrolled to lines not wrapped yet.
    if (about_view && is_stale)
        map.rewrap_stale_among(*about_view);
    // A caret put elsewhere, as by a click or a jump to a line, is revealed among the rows of the new width.
    if (moved_caret && map.has_stale_rows()) {
        const Rope& text = map.wrapper().text();
        wrap_lines_about(display, text.offset_to_point(std::min(*moved_caret, text.size())).row);
    }
    Task<>& left_for_later = display.rows_left_for_later;
    if (!map.has_stale_rows())
        left_for_later.cancel();
    else if (new_width || !left_for_later.is_pending())
        left_for_later = wrap_when_width_holds(weak_from(&state));
    if (top && (was_stale || is_stale) && !keeps_offset(map))
        keep_top_line(display, *top, std::max(context.line_height(), 1.0F));
}

}  // namespace

float effective_wrap_width(const LastLayout& layout) {
    return std::max(1.0F, layout.text_viewport_width - right_margin);
}

LastLayout prepare_rows(InputBaseState& state, float width, Context& context) {
    InputDisplay& display = state.display();
    const Font font = context.text_style().font();
    const float font_size = context.text_style().font_size_in_pixels(context.rem_size());

    LastLayout layout{.gutter = measure_gutter(state, context),
                      .line_height = std::max(context.line_height(), 1.0F),
                      .space_width = text_system().advance(font, font_size, ' '),
                      .text_align = state.settings.text_align,
                      .text_generation = state.text_generation()};
    const TextColumns columns = text_columns(state, layout.gutter.width(), width);
    layout.gutter.x = columns.gutter_x;
    layout.text_x = columns.text_x;
    layout.text_viewport_width = width - columns.reserved;
    if (state.is_multi_line() && state.settings.soft_wrap)
        layout.wrap_width = effective_wrap_width(layout);

    const WrapSettings settings{font, font_size, layout.wrap_width, state.layout_mode.tab_size().tab_size,
                                display.settings.wrapping_indent};
    sync_font_spans(state);
    if (state.is_code_editor())
        sync_inlay_hint_widths(state, settings);
    const bool caret_moved = state.selections().active() != display.scroll.last_selection;
    wrap_for_width(state, settings, caret_moved ? std::optional(state.cursor()) : std::nullopt, context);
    display.long_lines.begin_frame(font, font_size);
    state.layout_mode.update_auto_grow(display.display_map.wrapper().row_count());
    return layout;
}

std::vector<VisibleLine> calculate_visible_range(const DisplayMap& map, const LastLayout& layout,
                                                 float viewport_height, double scroll_y) {
    const Range rows = visible_rows(scroll_y, viewport_height, layout.line_height);
    const size_t first = map.display_row_to_buffer_line(rows.start);
    const size_t end = std::min(map.display_row_to_buffer_line(rows.end - 1) + 2, map.wrapper().line_count());

    std::vector<VisibleLine> lines;
    lines.reserve(std::min(rows.size() + 1, end - first));
    size_t row = map.buffer_line_to_display_row(first) - map.spacer_rows_beside(first).above;
    for (size_t line = first; line < end; line = map.next_visible_line(line)) {
        const auto item = map.wrapper().cursor_at(line);
        const SpacersBeside spacers = map.spacer_rows_beside(line);
        row += spacers.above;
        // Made in place: a line's layout is not cheap to move.
        VisibleLine& visible = lines.emplace_back();
        visible.line = line;
        visible.start = item.before().bytes;
        visible.display_row = row;
        visible.top = float(scroll_y + double(row) * layout.line_height);
        visible.spacer_above = float(spacers.above) * layout.line_height;
        visible.spacer_below = float(spacers.below) * layout.line_height;
        visible.layout.rows = item->rows;
        visible.layout.wrap_indent = float(item->indent) * layout.space_width;
        visible.layout.alignment = layout.text_align;
        visible.layout.available_width = layout.text_viewport_width;
        visible.layout.line_height = layout.line_height;
        row += item->rows.count() + spacers.below;
    }
    return lines;
}

FrameLayout::FrameLayout(InputBaseState& state, LastLayout layout, Bounds bounds, PrepaintState& frame,
                         Context& context)
    : state_(state),
      display_(state.display()),
      frame_(frame),
      context_(context),
      layout_(std::move(layout)),
      bounds_(bounds),
      shaper_(state, context.text_style(), display_.display_map.wrapper().settings().font_size),
      selection_(state.selections().active()),
      offset_(display_.scroll.offset()) {
    if (const auto marked = state.marked_range())
        selection_ = selection_.collapsed_to(marked->end);
    const bool selects_all = selection_.range().size() == state.text().size();
    follows_selection_ = !selects_all && selection_ != display_.scroll.last_selection;
    keeps_caret_visible_ = !selects_all && !frame.interaction.auto_scrolling && was_caret_visible();
}

void FrameLayout::run(std::optional<float> token_line_width, FrameExtras& extras) {
    has_tokens_ = token_line_width.has_value();
    frame_.active_line = state_.text().offset_to_row(selection_.head());
    const CodeEditorLayout* editor = state_.layout_mode.code_editor();
    if (editor && (!editor->current_line_needs_focus || frame_.interaction.has_selection_focus))
        frame_.current_line = frame_.active_line;
    if (const EditorExtras* features = state_.kind().extras();
        features && features->inline_completion.item && state_.is_focused())
        frame_.inline_completion_lines =
            shaper_.layout_inline_completion(features->inline_completion.item->insert_text);
    frame_.placeholder = shaper_.layout_placeholder();
    frame_.whitespace = shaper_.whitespace_indicators();

    ask_for_spacers();
    resolve_vertical_scroll_f64();
    layout_.lines = calculate_visible_range(display_.display_map, layout_, bounds_.height(), offset_.y);
    place_inline_completion();
    const ShapingWindow window = shaping_window();
    shaper_.layout_lines(layout_.lines, window);

    const float longest = layout_.wrap_width ? *layout_.wrap_width
                          : has_tokens_      ? *token_line_width
                                             : longest_width();
    const float reserved = bounds_.width() - layout_.text_viewport_width;
    const bool has_margin = layout_.text_align == TextAlign::Left && !layout_.wrap_width;
    content_width_ = reserved + longest + (has_margin ? right_margin : 0);
    resolve_horizontal_scroll();
    if (const ShapingWindow scrolled = shaping_window();
        scrolled.span && scrolled.span->left != window.span->left)
        shaper_.follow_window(layout_.lines, *scrolled.span);

    if (content_height_ <= bounds_.height()) {
        extras.reset_overscroll(state_);
        frame_.interaction.overscroll = 0;
    }
    const Bounds shifted = bounds_ + Point{offset_.x, frame_.interaction.overscroll};
    layout_cursors(shifted.origin);
    frame_.indent_guides = layout_indent_guides(state_, layout_, frame_.active_line);
    request_reveal();
    commit(shifted);
    prepaint_outlines(state_, shaper_.swatches(), frame_, context_);
}

/// The provider is asked for every line when it says its spacers changed and when the font, the tab size or
/// the indent of wrapped rows did; otherwise only for the lines that edits wrote, while the others keep
/// theirs. A new width moves the spacers with the rows of their lines.
void FrameLayout::ask_for_spacers() {
    DisplayMap& map = display_.display_map;
    const std::vector<Range> edited = map.take_edited_lines();
    const auto provider = display_.spacer_provider;
    const uint64_t generation = map.spacers_layout_generation();
    if (std::exchange(display_.spacers_revision, generation) != generation) {
        map.set_spacers(provider ? provider->spacers({0, map.wrapper().line_count()})
                                 : std::vector<Spacer>());
        return;
    }
    if (!provider)
        return;
    for (const Range lines : edited)
        map.replace_spacers(lines, provider->spacers(lines));
}

/// Whether the element or its rows have changed size around a caret that was in view.
bool FrameLayout::was_caret_visible() const {
    const ScrollState& scroll = display_.scroll;
    if (!scroll.scroll_anchor || scroll.pending_scroll || scroll.pending_anchor || !state_.is_focused())
        return false;
    if (display_.input_bounds.size == bounds_.size &&
        display_.last_layout->line_height == layout_.line_height)
        return false;
    const ScrollAnchor& anchor = *scroll.scroll_anchor;
    if (anchor.exact)
        return anchor.offset == offset_;
    const Point scrolled_since{offset_.x - anchor.offset.x, float(offset_.y - anchor.offset.y)};
    return anchor.viewport_bounds.contains(anchor.caret_bounds + scrolled_since);
}

std::optional<double> FrameLayout::rows_moved_above_caret() const {
    const auto& anchor = display_.scroll.scroll_anchor;
    if (!anchor || selection_ != display_.scroll.last_selection || frame_.interaction.auto_scrolling ||
        anchor->offset != offset_ || anchor->caret_row == caret_row_ ||
        !anchor->viewport_bounds.contains(anchor->caret_bounds))
        return std::nullopt;
    return double(caret_row_) - double(anchor->caret_row);
}

void FrameLayout::resolve_vertical_scroll_f64() {
    const float viewport = bounds_.height();
    const float line_height = layout_.line_height;
    const float completion_height =
        float(saturating_sub(frame_.inline_completion_lines.size(), 1)) * line_height;
    const double content = double(display_.display_map.row_count()) * line_height +
                           std::max(empty_bottom_height(state_, viewport, line_height), completion_height);
    // What fits but for a fraction of a device pixel does not scroll.
    const double scale = context_.scale_factor();
    content_height_ = state_.is_multi_line() && std::round(content * scale) > std::round(viewport * scale)
                          ? content
                          : viewport;

    caret_row_ = display_.display_map.offset_to_display_row(selection_.head(), state_.line_end_affinity);
    ScrollState& scroll = display_.scroll;
    const bool anchors = scroll.anchor_holds_at(offset_.y);
    if (anchors) {
        // Found among the rows just laid out, with the wrapping and the spacers that came since it was asked.
        offset_.y = anchored_offset(display_.display_map, *scroll.pending_anchor, line_height, viewport);
    } else if (scroll.pending_anchor) {
        // The user scrolled since it was asked: the view stays where they put it, without a reveal either.
    } else if (scroll.pending_scroll) {
        offset_ = *scroll.pending_scroll;
    } else if ((follows_selection_ && !frame_.interaction.auto_scrolling) || keeps_caret_visible_) {
        offset_.y = reveal_row_f64(offset_.y, double(caret_row_) * line_height, line_height, viewport,
                                   cursor_surrounding_padding(state_, viewport, line_height));
    } else if (const auto moved = rows_moved_above_caret()) {
        // Such as the pictures of the formulas above a line that was just jumped to, which come later.
        offset_.y -= *moved * line_height;
    }
    offset_.y = clamp_vertical_scroll_offset_f64(offset_.y, content_height_, viewport);
    if (anchors && !scroll.pending_anchor->revealed_since)
        scroll.anchored_y = offset_.y;
}

/// Makes room below the caret's line for the rows of the completion after its first.
void FrameLayout::place_inline_completion() {
    if (!layout_.line(frame_.active_line))
        frame_.inline_completion_lines.clear();
    const float height =
        float(saturating_sub(frame_.inline_completion_lines.size(), 1)) * layout_.line_height;
    for (VisibleLine& line : layout_.lines) {
        if (line.line == frame_.active_line)
            line.completion_height = height;
        else if (line.line > frame_.active_line)
            line.top += height;
    }
}

ShapingWindow FrameLayout::shaping_window() const {
    // A page more each way, so that moves by a page find their columns.
    const Range rows = visible_rows(offset_.y, bounds_.height(), layout_.line_height);
    ShapingWindow window{{saturating_sub(rows.start, rows.size()), rows.end + rows.size()}};
    const bool has_long_line = std::ranges::any_of(
        layout_.lines, [](const VisibleLine& line) { return line.layout.len() >= long_line_bytes; });
    if (has_long_line && !layout_.wrap_width && !state_.settings.masked && !has_tokens_ &&
        layout_.text_align == TextAlign::Left)
        window.span = XRange{-offset_.x, std::max(layout_.text_viewport_width, 0.0F) - offset_.x};
    return window;
}

float FrameLayout::longest_width() {
    const TextWrapper& wrapper = display_.display_map.wrapper();
    float widest = 0;
    for (const VisibleLine& line : layout_.lines)
        widest = std::max(widest, line.layout.width());
    if (!state_.is_multi_line())
        return widest;
    if (std::exchange(display_.longest_line_key, wrapper.version()) != wrapper.version())
        display_.longest_line_width =
            layout_.line(wrapper.longest_line()) ? 0 : shaper_.measure_line(wrapper.longest_line());
    // The line with the most bytes need not be the widest. One that was seen to be wider stays in reach.
    return display_.longest_line_width = std::max(display_.longest_line_width, widest);
}

void FrameLayout::resolve_horizontal_scroll() {
    const auto x_of = [&](size_t offset) -> std::optional<float> {
        const auto position = layout_.position_for_offset(
            offset, offset == selection_.head() ? state_.line_end_affinity : Affinity::RowStart);
        return position ? std::optional(position->x - layout_.text_x) : std::nullopt;
    };
    const ScrollState& scroll = display_.scroll;
    if (const auto wanted = scroll.pending_reveal ? x_of(*scroll.pending_reveal) : std::nullopt) {
        offset_.x = reveal_x(layout_, offset_.x, *wanted);
    } else if (const auto caret = x_of(selection_.head());
               caret && follows_selection_ && !scroll.pending_scroll && !scroll.pending_anchor) {
        const float margin = reveal_margin(layout_.text_align);
        offset_.x = std::max(std::min(offset_.x, layout_.text_viewport_width - margin - *caret), -*caret);
    }
    offset_.x =
        clamp_horizontal_scroll_offset(layout_.text_align, offset_.x, content_width_, bounds_.width());
}

void FrameLayout::layout_cursors(Point origin) {
    const Size size{caret_width, caret_height * layout_.line_height};
    const auto add = [&](Point top, TextAlign align) {
        Point corner = origin + top + Point{0, (layout_.line_height - size.height) / 2};
        if (align == TextAlign::Right)
            corner.x = std::min(corner.x, bounds_.right() - caret_width);
        frame_.cursors.push_back({corner, size});
    };
    const auto add_if_laid_out = [&](size_t offset, Affinity affinity) {
        const VisibleLine* line = layout_.line_of_offset(offset);
        if (line)
            add(*layout_.position_for_offset(offset, affinity), line->layout.alignment);
        return line != nullptr;
    };
    if (!add_if_laid_out(selection_.head(), state_.line_end_affinity))
        add({layout_.text_x, layout_.row_top(display_.display_map.offset_to_display_row(
                                 selection_.head(), state_.line_end_affinity))},
            layout_.text_align);
    for (const CursorSelection& other : std::span(state_.selections().list()).subspan(1))
        add_if_laid_out(other.head(), Affinity::RowStart);
    layout_.active_caret_bounds = frame_.cursors.front();
}

/// Asks what scrolls around the input to show its caret, once it has the focus and whenever the window
/// changes.
void FrameLayout::request_reveal() {
    const auto window = state_.is_focused() ? std::optional(context_.fully_visible_bounds()) : std::nullopt;
    if (std::exchange(display_.scroll.reveal_window_bounds, window) == window || !window ||
        bounds_.height() <= 0)
        return;
    Bounds band = bounds_;
    if (state_.is_multi_line()) {
        band.origin.y = bounds_.clamp(frame_.cursors.front().origin).y;
        band.size.height = std::min(bounds_.bottom() - band.top(), layout_.line_height);
    }
    context_.request_autoscroll(band.dilate(window_reveal_padding));
}

/// Whether something may have been rendered from a layout that this frame makes stale. Plain typing does not
/// count: that would double the frames of every keystroke.
bool FrameLayout::needs_another_frame(Bounds shifted) const {
    if (!display_.last_layout)
        return true;
    const LastLayout& last = *display_.last_layout;
    const Point last_shift = display_.last_bounds->origin - display_.input_bounds.origin;
    const bool follows_caret =
        frame_.interaction.follows_caret || display_.settings.redraw_when_caret_moves || !selection_.empty();
    const auto has_moved = [](Point from, Point to) { return (to - from).magnitude() >= 0.01F; };
    return display_.input_bounds.size != bounds_.size || last.line_height != layout_.line_height ||
           display_.scroll.content_height != content_height_ || display_.last_scroll_offset.y != offset_.y ||
           has_moved(last_shift, shifted.origin - bounds_.origin) ||
           (state_.is_focused() && has_moved(display_.input_bounds.origin, bounds_.origin)) ||
           (follows_caret &&
            has_moved(last.active_caret_bounds->origin, layout_.active_caret_bounds->origin));
}

void FrameLayout::commit(Bounds shifted) {
    if (needs_another_frame(shifted))
        state_.notify();

    ScrollState& scroll = display_.scroll;
    scroll.set_offset(offset_);
    scroll.content_width = content_width_;
    scroll.content_height = content_height_;
    scroll.pending_scroll.reset();
    scroll.pending_reveal.reset();
    scroll.pending_anchor.reset();
    scroll.last_selection = selection_;
    scroll.scroll_anchor =
        ScrollAnchor{frame_.cursors.front(), bounds_, offset_, keeps_caret_visible_, caret_row_};

    display_.gutter_bounds.reset();
    if (layout_.gutter.width() > 0)
        display_.gutter_bounds = editor_gutter_bounds(bounds_, display_.settings.padding, layout_.gutter);
    display_.input_bounds = bounds_;
    display_.last_bounds = shifted;
    display_.last_scroll_offset = offset_;
    display_.last_cursor_offset = selection_.head();
    display_.last_layout = std::move(layout_);
}

}  // namespace quorbin::tamsi::base::input
