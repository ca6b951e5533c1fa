/*
 * Animates a tooltip as it appears or passes between triggers. With no previous trigger it fades
 * in and rises; with one in the same row it slides across and changes size, and otherwise it
 * appears in place. The closure keeps the last painted size, from which the next slide starts.
 */
#include "tamsi/component/tooltip/tooltip_renderer.h"

#include "platform/ui.h"
#include "tamsi/base/motion/effect_transition.h"

namespace quorbin::tamsi {
namespace {

constexpr auto enter_duration = std::chrono::milliseconds(150);
constexpr auto slide_duration = std::chrono::milliseconds(200);
constexpr float enter_rise = 4;
/// Triggers whose tops are closer than this lie in one row.
constexpr float same_row_distance = 10;

struct TooltipMotion {
    /// As last painted.
    std::optional<Size> measured;
    /// The size that the slide of tooltip number `slide_of` began with.
    std::optional<Size> from;
    std::size_t slide_of = 0;
};

Element slide(Div box, const AnyView& view, const base::TooltipTransition& transition, TooltipMotion& motion,
              Context& context) {
    // True just for the first frame of a slide. Later frames overwrite `measured` with sizes from
    // the middle of the animation, which must not move its start.
    if (std::exchange(motion.slide_of, transition.shown_count) != transition.shown_count)
        motion.from = motion.measured;

    base::EffectTransition effects(slide_duration);
    // Starts over the old trigger: with centers at 100 and 160 the offset runs from -60 to 0.
    effects.ease(base::ease_in_out_cubic).slide_x(transition.from->center().x - transition.to.center().x, 0);
    if (motion.from) {
        const Size from = *motion.from;
        // Laid out apart from the box, whose own size is being animated, to get the natural size.
        const Size to = Element(div().child(view)).layout_as_root(AvailableSize::max_content(), context);
        if (from != to) {
            effects.width(from.width, to.width).height(from.height, to.height);
            box.overflow_hidden();
            // At equal heights, a width still on its way would wrap the text for a moment.
            if (from.height == to.height)
                box.whitespace_nowrap();
        }
    }
    return effects.apply(std::move(box), {"tooltip-slide", transition.shown_count});
}

}  // namespace

base::TooltipOverlay::Renderer tooltip_renderer() {
    return [motion = std::make_shared<TooltipMotion>()](
               AnyView view, const base::TooltipTransition& transition, Context& context) -> Element {
        // Measured however the tooltip appears, so one that faded in also gives the next slide its
        // start.
        Div box = div().child(view).on_prepaint([motion](Bounds bounds) { motion->measured = bounds.size; });
        if (!transition.from)
            return base::EffectTransition(enter_duration)
                .slide_y(enter_rise, 0)
                .fade(0, 1)
                .apply(std::move(box), {"tooltip-enter", transition.shown_count});
        // Tops at 100 and 109 count as one row, 100 and 110 do not.
        if (std::abs(transition.from->top() - transition.to.top()) >= same_row_distance ||
            !global<base::TooltipDefaults>().slide)
            return box;
        return slide(std::move(box), view, transition, *motion, context);
    };
}

}  // namespace quorbin::tamsi
