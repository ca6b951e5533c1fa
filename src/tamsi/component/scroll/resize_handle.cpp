/*
 * Draws the divider between resizable panels and the pill on it. The handle's state picks a target
 * length and opacity, two transitions move the current values towards them, and the handle's axis
 * decides which way the line runs.
 */
#include "tamsi/component/scroll/resize_handle.h"

#include "platform/ui.h"
#include "tamsi/base/motion/transition.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

/// For each `ResizeHandleState`.
constexpr struct {
    float length;
    float opacity;
} pill_looks[] = {{0, 0}, {20, 0.35f}, {28, 0.6f}, {44, 0.9f}};

constexpr float pill_thickness = 3;

Element render_resize_handle(const base::ResizeHandleContext& handle, Context& context) {
    const Theme& look = theme();
    // The state's numeric value is the index, so the table's rows must stay in the enum's order,
    // with one row for each state.
    const auto target = pill_looks[std::to_underlying(handle.state)];
    const base::Transition glide{.duration = look.motion.duration_fast, .easing = look.motion.move_curve};
    const float length =
        transition_with_status("resizable-handle-indicator-length", glide, target.length, context).value;
    const float opacity =
        transition_with_status("resizable-handle-indicator-opacity", glide, target.opacity, context).value;

    Div divider = div().flex().flex_none().bg(look.colors.border);
    Div pill = div().flex_none().bg(look.colors.muted_foreground).opacity(std::clamp(opacity, 0.0f, 1.0f));
    if (look.radius > 0)
        pill.rounded_full();
    if (handle.axis == Axis::Horizontal) {
        divider.w(1_px).h_full().items_center();
        // The pill is 3 thick on a line of 1, so pulling it back by 1 leaves it sticking out
        // equally on both sides.
        pill.w(pill_thickness).h(length).ml(-1_px);
    } else {
        divider.h(1_px).w_full().justify_center();
        pill.h(pill_thickness).w(length).mt(-1_px);
    }
    if (length > 0.5f)
        divider.child(std::move(pill));
    return divider;
}

}  // namespace

base::HandleAppearance resize_handle_appearance() {
    return render_resize_handle;
}

}  // namespace quorbin::tamsi
