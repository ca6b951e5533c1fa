/*
 * Dresses the base popover in the theme: render builds the surface and the optional arrow, hands
 * them over as the base's content and lets the base do the rest. The arrow is placed in two steps,
 * as the trigger's bounds become known only when the popover is positioned, after the surface is
 * built. Also here is a plain dropdown that slides into place under a rectangle.
 */
#include "tamsi/component/menu/popover.h"

#include "platform/element/animation.h"
#include "platform/element/canvas.h"
#include "platform/paint/scene.h"
#include "platform/paint/vector_path.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::tamsi {

void Popover::set_trigger(Button button) {
    // The button is moved out when the trigger is drawn, so a Popover serves for one drawing.
    trigger_with([button = std::move(button)](bool open, Context&) mutable {
        return Element(std::move(button).secondary_selected(open));
    });
}

Element Popover::render(Context& context) {
    const float arrow_size = arrow_ ? 0.375f * context.rem_size() : 0;
    // With a rem of 16, an arrow takes 6 and the default distance 4, which gives a gap of 10;
    // without an arrow it is 4.
    base::Popover::gap_ = arrow_size + distance_.value_or(0.25f * context.rem_size());

    Div surface = quorbin::v_flex().id("content").occlude();
    if (appearance_)
        surface.refine_style(popover_style()).p(0.75_rem);
    // Comes after the theme's look, so that the caller's style wins over it.
    surface.refine_style(style()).children(take_children());
    if (arrow_)
        surface.child(
            arrow_element(arrow_size, style().box.background.value_or(theme().colors.popover_background)));
    // Up to here the style was the surface's, and the arrow took its fill from it. From now on it
    // is that of the box around the trigger, so this must not move up.
    style() = root_style_;

    base::Popover::content_ = [surface = std::move(surface), build = std::move(build_content_)](
                                  base::PopoverState& state, Context& context) mutable {
        // Built when the popover shows its content, and put in front of the children that were
        // added above.
        if (build)
            surface.child_list().insert(surface.child_list().begin(), build(state, context));
        return Element(std::move(surface));
    };
    return base::Popover::render(context);
}

Element Popover::arrow_element(float size, Background fill) {
    auto trigger = std::make_shared<Bounds>();
    // Wraps the handler set before and still calls it. The shared bounds carry the trigger's place
    // from positioning to painting.
    on_position_ = [trigger, outer = on_position_](const base::ResolvedPosition& position, Bounds bounds,
                                                   Context& context) {
        *trigger = bounds;
        outer(position, bounds, context);
    };
    // The arrow is computed in window coordinates, so a right-to-left layout needs the mirrored
    // anchor.
    const Anchor anchor = is_right_to_left() ? flipped(anchor_, Axis::Horizontal) : anchor_;
    auto paint = [trigger, anchor, size, fill, outlined = appearance_](Bounds surface, Context& context) {
        const auto points = arrow_points(surface, *trigger, anchor, size, theme().radius);
        if (auto triangle = PathBuilder::fill().add_polygon(points).build())
            context.scene().paint_path(*triangle, fill);

        // Hides the surface's ring where the arrow stands on it.
        const Bounds base = Bounds::from_corners(points[0], points[2]);
        // The base is a line without thickness. The quad grows by one to both sides of it and
        // shrinks by one at each end: a horizontal base of 12 gives a patch 10 wide and 2 high,
        // which leaves the ring whole at the arrow's feet.
        const float along = base.width() > 0 ? -1 : 1;
        context.scene().paint_quad({base.dilate({-along, along, -along, along}), fill});

        // Left open along the base, so that no line separates the arrow from the surface.
        auto outline =
            PathBuilder::stroke(1).move_to(points[0]).line_to(points[1]).line_to(points[2]).build();
        if (outlined && outline)
            context.scene().paint_path(*outline, popover_ring());
    };
    return canvas(paint).absolute().inset(0_px);
}

std::array<Point, 3> arrow_points(Bounds surface, Bounds trigger, Anchor anchor, float size, float inset) {
    const bool sideways = anchor == Anchor::LeftCenter || anchor == Anchor::RightCenter;
    const Axis along = sideways ? Axis::Vertical : Axis::Horizontal;
    const Axis outwards = sideways ? Axis::Horizontal : Axis::Vertical;
    const float edge = surface.corner(anchor)[outwards];

    const float half = surface.size[along] / 2;
    const float half_base = std::min(half, size);
    // How far the tip may stray from the middle. For a surface from 0 to 200, size 6 and inset 8
    // it is 100 - 14 = 86, so the tip stays within 14 and 186 and the base starts at 8 or later. A
    // surface of 20 leaves no room, and the tip stands in its middle.
    const float room = half - std::min(half, inset + half_base);
    const float middle = surface.center()[along];
    const float tip =
        std::clamp(base::anchor_position(anchor, trigger, 0)[along], middle - room, middle + room);

    auto point = [&](float position, float height) {
        Point result;
        result[along] = position;
        // The tip points away from the surface: from a top edge at 50 with size 6 it lies at 44,
        // from a bottom edge at 50 at 56.
        result[outwards] = edge == surface.start(outwards) ? edge - height : edge + height;
        return result;
    };
    return {point(tip - half_base, 0), point(tip, size), point(tip + half_base, 0)};
}

base::Positioner dropdown_popup(ElementId id, Bounds anchor, Div content, base::PositionerSide side) {
    constexpr float slide = 8;
    // Starts 8 above its place and transparent. At half progress it is 4 above, and the shadow,
    // which grows with the cube, has an eighth of its strength.
    auto enter = [](Div& box, float progress) {
        box.opacity(progress)
            .top((progress - 1) * slide)
            .shadow(popover_shadow(popover_ring(), progress * progress * progress));
    };
    return base::Positioner(base::RectangleAnchor{anchor, side})
        .gap(dropdown_gap)
        .margin(8)
        .child(with_animation(std::move(content), id,
                              Animation(std::chrono::milliseconds(150)).with_easing(base::ease_out_cubic),
                              enter));
}

}  // namespace quorbin::tamsi
