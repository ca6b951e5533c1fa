/*
 * Keeps one transition run for each element id, restarts it when `visible` flips, and reports its
 * value and phase.
 */
#include "tamsi/base/motion/presence.h"

#include "platform/window/app.h"

namespace quorbin::tamsi::base {
namespace {

struct PresenceState {
    TransitionRun run;
};

}  // namespace

PresenceSample Presence::sample(Context& context) const {
    const Instant time = now();
    const float target = visible ? 1 : 0;
    const PresenceSample at_rest{target, visible ? PresencePhase::Shown : PresencePhase::Hidden};
    // A first sample starts from 0. Hidden content thus has equal ends and rests at once, while
    // visible content enters.
    auto start = [&] { return PresenceState{{time, transition.duration, 0, target}}; };
    auto& run = context.keyed_state<PresenceState>(id, start).run;

    if (app().reduce_motion() || transition.duration == Duration::zero()) {
        run = TransitionRun::resting_at(target, time);
        return at_rest;
    }
    if (target != run.to) {
        // Turning back midway scales the duration through `scale_back`.
        float scale = target == run.from ? run.scale_back(transition, time) : 1;
        // The old run is sampled before it is overwritten, so the new one starts from the value on
        // screen without a jump.
        run = {time, scaled(transition.duration, scale), run.sample(transition, time).value, target, scale};
    } else if (run.from == run.to) {
        return at_rest;
    }

    auto current = run.sample(transition, time);
    if (!current.is_moving())
        return at_rest;
    context.request_animation_frame();
    return {current.value, visible ? PresencePhase::Entering : PresencePhase::Exiting, current.status};
}

}  // namespace quorbin::tamsi::base
