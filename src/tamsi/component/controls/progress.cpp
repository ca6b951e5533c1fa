/*
 * Draws progress as a bar or as a ring, each a faint track with a stronger part over it. A known
 * value glides there through `glide`; an indeterminate one repeats a sweep whose tail comes from
 * `tail_at`. Both `render` methods complete the style and the children first and then pass them to
 * `base::Progress`.
 */
#include "tamsi/component/controls/progress.h"

#include "platform/element/animation.h"
#include "platform/element/canvas.h"
#include "platform/ui.h"
#include "tamsi/base/controls/arc.h"
#include "tamsi/base/motion/transition.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <numbers>

namespace quorbin::tamsi {
namespace {

constexpr float track_opacity = 0.2f;
constexpr Duration sweep_time = 1s;

/// The share of the whole to show now.
float glide(ElementId id, float percent, Context& context) {
    const base::Transition transition{.duration = theme().motion.duration_normal,
                                      .easing = theme().motion.move_curve};
    // Turns the percentage into a share. The clamp keeps a value outside the range, or a curve
    // that overshoots, from drawing past the ends.
    return std::clamp(base::transition_with_status(id, transition, percent, context).value /
                          base::Progress::full,
                      0.0f, 1.0f);
}

/// The tail of a sweep waits for half of it, and then catches up.
float tail_at(float progress) {
    // At 0.25 the tail is still at 0, at 0.75 it is at 0.5, and at 1 it meets the head, so the
    // sweep vanishes just as it starts again.
    return std::max(2 * progress - 1, 0.0f);
}

/// From and to shares of a whole turn.
Element ring(Hsla color, float from, float to) {
    // Captures by value, because the canvas paints after `ring` has returned.
    auto paint = [=](Bounds bounds, Context& context) {
        constexpr float turn = 2 * std::numbers::pi_v<float>;
        const float outer = std::min(bounds.width(), bounds.height()) / 2;
        // The ring is 15% of the width thick, but at most 5: a width of 20 gives 3, one of 40
        // gives 5 instead of 6.
        const float inner = outer - std::min(0.15f * bounds.width(), 5.0f);
        base::Arc{0, turn}.paint(color.opacity(track_opacity), bounds, inner, outer, context.scene());
        base::Arc{from * turn, to * turn}.paint(color, bounds, inner, outer, context.scene());
    };
    return canvas(paint).absolute().inset(0_px);
}

}  // namespace

Element Progress::render(Context& context) {
    const Background fill = color_ ? *color_ : theme().tokens.progress_bar_background.background;
    const float height = size_.pick<float>(size_.pixels(), 4, 6, 8, 10);
    // The caller's style is merged last and so wins. This has to come before `part`, which copies
    // the resulting corner radii to the track and the bar.
    style() = Style().w_full().h(height).rounded(theme().radius == 0 ? 0 : height / 2).refine_style(style());

    auto part = [&](Background background) {
        Div box = div().absolute().top(0_px).h_full().bg(background);
        box.style().box.corner_radii = style().box.corner_radii;
        return box;
    };
    // The track goes in first so that the bar is painted over it.
    child(part(fill.opacity(track_opacity)).w_full());
    child(indicator(part(fill).inset_s(0_px), context));
    return base::Progress::render(context);
}

Element Progress::indicator(Div bar, Context& context) {
    if (!indeterminate_)
        return std::move(bar).w(quorbin::relative(glide({interactivity().id, "indicator"}, value_, context)));
    // With reduced motion the bar rests in the middle: 0.325 free on each side leaves it 0.35 of
    // the width.
    if (app().reduce_motion())
        return std::move(bar).left(quorbin::relative(0.325f)).right(quorbin::relative(0.325f));
    // Moves both ends rather than the width. At 0.75 the bar starts at 0.5 and ends 0.25 before
    // the far side, so it covers 0.5 to 0.75 of the track.
    return with_animation(
        std::move(bar), "progress-loading", Animation(sweep_time).repeat(), [](Div& moving, float progress) {
            moving.inset_s(quorbin::relative(tail_at(progress))).inset_e(quorbin::relative(1 - progress));
        });
}

Element ProgressCircle::render(Context& context) {
    const Hsla color = color_.value_or(theme().colors.progress_bar_background);
    const Length diameter = size_.pick(0.75f * size_.pixels(), 0.5_rem, 0.75_rem, 1_rem, 1.25_rem);
    style() = Style().h_flex().justify_center().size(diameter).refine_style(style());
    if (indeterminate_) {
        // Head and tail are eased separately: at 0.75 the arc runs from 0.5 to 0.875 of a turn.
        child(animated("progress-circle-loading", Animation(sweep_time).repeat(), [color](float progress) {
            return ring(color, base::ease_in_out_quad(tail_at(progress)), base::ease_in_out_quad(progress));
        }));
    } else {
        child(ring(color, 0, glide({interactivity().id, "value"}, value_, context)));
    }
    return base::Progress::render(context);
}

}  // namespace quorbin::tamsi
