#pragma once

#include "platform/task/clock.h"

namespace quorbin {
class Context;
class ElementId;
}  // namespace quorbin

namespace quorbin::tamsi::base {

struct SpringMotion {
    float position = 0;
    /// In units a second.
    float velocity = 0;
};

/// A damped spring that pulls a unit mass.
struct Spring {
    /// Of the undamped spring.
    Duration period{};
    /// 1 is critical damping; less overshoots.
    float damping = 1;
    /// How near to its target a value counts as being at rest.
    float epsilon = 0.001f;
    bool enabled = true;

    Spring with_damping(float ratio) const;

    /// `motion` after `elapsed` of being pulled to `target`: exact, however long the step. Needs a period.
    SpringMotion step(SpringMotion motion, float target, Duration elapsed) const;
    bool is_at_rest(SpringMotion motion, float target) const;
};

/// The value to draw now while `parameters` pull it to `target`. Call it on every render with the same `id`;
/// it asks for frames until the value rests, exactly on its target.
float spring(ElementId id, const Spring& parameters, float target, Context& context);

}  // namespace quorbin::tamsi::base
