/*
 * Lays the scrollbars and the overview ruler's marks over an editor, working from the layout its
 * text got last. In `prepaint`, `place_scrollbars` turns that layout into one
 * `EditorScrollbarContext`, from which both the track of the marks and the bars are placed,
 * whether the bars are standard or come from a custom renderer. `paint` then draws what `prepaint`
 * stored. Dragging a standard bar's thumb reports back to the editor state through
 * `TextScrollSource`.
 */
#include "tamsi/base/input/layout/editor_scrollbar.h"

#include "platform/paint/scene.h"
#include "platform/window/context.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/scroll/scrollbar.h"

#include <memory>

namespace quorbin::tamsi::base::input {

namespace {

EditorScrollbarContext place_scrollbars(const InputDisplay& display) {
    const LastLayout& layout = *display.last_layout;
    const GutterLayout& gutter = layout.gutter;
    const Edges padding = display.settings.padding;
    const Bounds text = display.input_bounds;
    const bool on_left = display.settings.scrollbar_on_left;

    // How far the left edge of the area lies to the right of the input bounds; a negative value
    // reaches out over the padding. With `text_x` 40, padding 8 and a gap of 4 it is 44. The sign
    // is turned below because `dilate` takes outward distances.
    const float left = on_left             ? -padding.left
                       : layout.text_x > 0 ? layout.text_x + padding.left - gutter.gap
                                           : 0;
    const Bounds area = text.dilate(Edges{padding.top, padding.right, padding.bottom, -left});
    // The bars must scroll exactly as far as the text does.
    const float overflow = std::max(display.scroll.content_width - text.width(), 0.0F);
    // The area and the text can differ in width, so the content is given as the area plus the
    // overflow. For text bounds 500 wide, content 620 and an area of 470, the bar gets 590 - 470 =
    // 120, the same distance as 620 - 500. Vertically the viewport is the text's height without
    // padding, while the ruler's total includes the padding because its track spans the whole
    // area.
    EditorScrollbarContext bars{
        .area = area,
        .viewport_size = {area.width(), text.height()},
        .content_size = {area.width() + overflow, float(display.scroll.content_height)},
        .ruler_total = display.scroll.content_height + padding.vertical(),
        .scroll_y = display.scroll.offset().y,
        .handle = display.scroll.handle,
        .on_left = on_left,
        .scrolls_sideways = !layout.wrap_width};
    // With the bars on the left and the gutter on the right, the horizontal bar is cut short at
    // its right end to stay clear of the gutter.
    if (on_left && gutter.on_right && gutter.width() > 0)
        bars.horizontal_area = area.inset(Edges{.right = 2 * padding.right + gutter.width() - gutter.gap});
    return bars;
}

/// The text's scroll handle, which tells the text when its thumb is held.
class TextScrollSource final : public ScrollbarHandle {
public:
    // The state is held weakly, so a scrollbar that is still around does not keep the editor
    // alive.
    TextScrollSource(ScrollHandle handle, WeakEntity<InputBaseState> state)
        : handle_(std::move(handle)), state_(std::move(state)) {}

    Bounds viewport_bounds() const override { return handle_->viewport_bounds(); }
    Size content_size() const override { return handle_->content_size(); }
    Point offset() const override { return handle_->offset(); }
    void set_offset(Point offset) override { handle_->set_offset(offset); }
    void start_drag() override { hold(true); }
    void end_drag() override { hold(false); }

private:
    void hold(bool held) const {
        state_.update([&](InputBaseState& state) {
            state.display().scroll.thumb_held = held;
            // The rows left for later are wrapped once the thumb is let go.
            state.notify();
        });
    }

    AnyScrollHandle handle_;
    WeakEntity<InputBaseState> state_;
};

// Sizes and bounds are passed explicitly, so they come from `place_scrollbars` and not from the
// handle. When lines wrap there is no sideways scrolling, and only the vertical bar is made.
Element standard_scrollbar(const EditorScrollbarContext& bars, const Entity<InputBaseState>& state) {
    auto scrollbar = Scrollbar(std::make_shared<TextScrollSource>(bars.handle, state.weak()))
                         .axis(bars.scrolls_sideways ? ScrollbarAxis::Both : ScrollbarAxis::Vertical)
                         .corner(bars.on_left ? ScrollbarCorner::BottomLeft : ScrollbarCorner::BottomRight)
                         .explicit_bounds(bars.area)
                         .explicit_viewport_size(bars.viewport_size)
                         .explicit_content_size(bars.content_size);
    if (bars.horizontal_area)
        scrollbar.horizontal_area(*bars.horizontal_area);
    return scrollbar;
}

}  // namespace

// Absolute and full size, so the element covers its parent without taking room from the text.
LayoutId EditorScrollbar::request_layout(Context& context) {
    return context.request_layout(
        {.position = quorbin::Position::Absolute, .size = {full_length, full_length}});
}

void EditorScrollbar::prepaint(Bounds, Context& context) {
    const InputDisplay& display = state_->display();
    // `place_scrollbars` dereferences the layout unchecked, so this test has to come first.
    if (!display.last_layout)
        return;
    const EditorScrollbarContext bars = place_scrollbars(display);
    const float width = Scrollbar::themed_track_width();
    // The marks share the edge and the width of the vertical bar's track: with the area's right
    // edge at 800 and a track 12 wide, they start at 788, or at the area's left edge when the bars
    // are on the left.
    const RulerTrack track{
        .bounds = {{bars.on_left ? bars.area.left() : bars.area.right() - width, bars.area.top()},
                   {width, bars.area.height()}},
        .total_height = bars.ruler_total,
        .top_padding = display.settings.padding.top,
        .line_height = display.last_layout->line_height,
        .default_color = display.resolved_editor_style.foreground};
    marks_ = state_.update([&](InputBaseState& state) {
        return state.display().overview_ruler.layout_overview_ruler(display.decorations.overview_ruler,
                                                                    display.display_map, track);
    });

    const auto& custom = display.settings.scrollbar_renderer;
    bars_ = custom ? custom(bars, context) : standard_scrollbar(bars, state_);
    // Placed by the computed area and not by this element's own bounds, which go unused.
    bars_.prepaint_as_root(bars.area.origin, AvailableSize::definite(bars.area.size), context);
}

void EditorScrollbar::paint(Bounds, Context& context) {
    // The marks go first, so that the bars are drawn over them.
    for (const Quad& mark : marks_)
        context.scene().paint_quad(mark);
    bars_.paint(context);
}

}  // namespace quorbin::tamsi::base::input
