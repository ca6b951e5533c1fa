/*
 * Draws a panel that slides in from an edge of the window, over a backdrop that may dim and block
 * the rest. render fits both to the visible area and animates what panel() builds, while
 * attachment() pins that panel to its edge. Drawing moves the title, footer and children out, so a
 * Sheet can be drawn only once.
 */
#include "tamsi/component/window/sheet.h"

#include "platform/element/animation.h"
#include "platform/ui.h"
#include "platform/window/host_window.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/overlay/sheet.h"
#include "tamsi/component/scroll/scrollable.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/layer_parts.h"
#include "tamsi/component/window/window_border.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::tamsi {
namespace {

using enum SheetPlacement;

constexpr auto slide_duration = std::chrono::milliseconds(150);
constexpr float slide_distance = 100;

std::optional<Length>& side_of(EdgeLengths& edges, SheetPlacement placement) {
    // The enumerator's value is the index, so this order must match SheetPlacement: Left is 2 and
    // picks the left side.
    constexpr std::array sides{&EdgeLengths::top, &EdgeLengths::bottom, &EdgeLengths::left,
                               &EdgeLengths::right};
    return edges.*sides[std::to_underlying(placement)];
}

/// What is on a screen and inside the window's frame.
Bounds visible_area(const Context& context) {
    // With insets of 12 and borders of 1, a window 800 wide leaves 13 to 787, less whatever is off
    // the screen.
    const Edges frame = context.client_insets() + window_border_widths(context);
    return Bounds{{}, context.viewport_size()}.inset(frame).intersect(context.fully_visible_bounds());
}

}  // namespace

SheetPlacement in_reading_direction(SheetPlacement placement) {
    if (!is_right_to_left() || placement == Top || placement == Bottom)
        return placement;
    return placement == Left ? Right : Left;
}

Style Sheet::margin_to_clear() const {
    Style style;
    // The same size_ that attachment() gives the panel, so the margin matches its extent.
    side_of(style.layout.margin, placement_) = size_;
    return style;
}

Element Sheet::render(Context& context) {
    const Bounds area = visible_area(context);
    Div backdrop = div().w(area.width()).h(area.height());
    // Without the overlay the backdrop keeps its size but neither dims nor takes the pointer from
    // what is below.
    if (overlay_)
        backdrop.bg(theme().tokens.overlay.background).occlude();

    // Reads the inset unchecked, so attachment() must have set it on this side. For an inset of 0
    // it goes from -100 at progress 0 through -50 at 0.5 to 0 at 1; a negative inset lies beyond
    // the edge.
    auto slide = [placement = placement_](Div& panel, float progress) {
        auto& offset = side_of(panel.style().layout.inset, placement);
        offset = offset->value - slide_distance * (1 - progress);
    };
    return base::Sheet()
        .left(area.left())
        .top(area.top())
        .w(area.width())
        .h(area.height())
        .focus_handle(focus_)
        .modal(overlay_)
        .overlay_closable(overlay_closable_)
        .overlay_top(area.top() + theme().sheet_top_offset)
        .request_close(&close_sheet)
        .on_close(on_close_)
        .overlay(std::move(backdrop))
        .content(base::text_selection_scope(
            selection_scope_, with_animation(panel(context), "slide", Animation(slide_duration), slide)));
}

Div Sheet::panel(Context& context) {
    // The button dispatches Cancel at the sheet's focus and does not close anything itself. The
    // handle is copied because the handler outlives this call.
    auto cancel = [focus = focus_](Context& context) { context.dispatch_action(base::Cancel{}, focus); };
    Div header = div()
                     .flex_row_dir()
                     .items_center()
                     .justify_between()
                     .w_full()
                     .ps(1_rem)
                     .pe(0.75_rem)
                     .py(0.5_rem)
                     .font_weight(FontWeight::Semibold)
                     .child(div().child(std::move(title_)))
                     .child(layer_close_button().small().on_click(cancel));
    const Edges padding = inner_padding(style(), context);
    Div body = quorbin::v_flex().size_full().ps(padding.left).pe(padding.right).children(take_children());

    // attachment() comes after the caller's style, so that style cannot change the edge or the
    // size across it. The scrolling part takes the height that the header and footer leave.
    Div panel = quorbin::v_flex()
                    .id("sheet-content")
                    .absolute()
                    .occlude()
                    .role(Role::Dialog)
                    .aria_label(label_)
                    .aria_modal(overlay_)
                    .bg(theme().tokens.background.background)
                    .border_color(theme().colors.border)
                    .shadow(ShadowSize::ExtraLarge)
                    .refine_style(style())
                    .refine_style(attachment())
                    .child(std::move(header))
                    .child(div().flex_1().overflow_hidden().child(Scrollable(std::move(body))));
    if (footer_)
        panel.child(
            quorbin::h_flex().justify_between().w_full().px(1_rem).py(0.75_rem).child(std::move(footer_)));
    return panel;
}

// Pinning both ends stretches the panel along its edge, and size_ sets its extent across. The
// border goes on the side that faces the rest of the window. A bottom sheet needs no top offset,
// as its top follows from its height.
Style Sheet::attachment() const {
    const float top = theme().sheet_top_offset;
    switch (placement_) {
    case Top: return Style().h(size_).top(top).left(0_px).right(0_px).border_b();
    case Bottom: return Style().h(size_).bottom(0_px).left(0_px).right(0_px).border_t();
    case Left: return Style().w(size_).top(top).bottom(0_px).left(0_px).border_r();
    // Right leaves the switch for the return below, so every path returns a style.
    case Right: break;
    }
    return Style().w(size_).top(top).bottom(0_px).right(0_px).border_l();
}

}  // namespace quorbin::tamsi
