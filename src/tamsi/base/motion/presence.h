#pragma once

#include "platform/element/element_id.h"
#include "tamsi/base/motion/transition.h"

namespace quorbin::tamsi::base {

enum class PresencePhase { Entering, Shown, Exiting, Hidden };

struct PresenceSample {
    /// Eased, from 0 for hidden to 1 for shown.
    float progress = 0;
    /// The content must be rendered in every phase but `Hidden`.
    PresencePhase phase = PresencePhase::Hidden;
    TransitionStatus status = TransitionStatus::Finished;
};

/// Animates the coming and going of content, and says when it may be dropped. Content that is visible when it
/// is first sampled enters from hidden.
struct Presence {
    ElementId id;
    bool visible = false;
    /// For the entry and the exit. Left alone, both happen at once.
    Transition transition;

    /// Call it on every render. It asks for frames while the content enters or leaves.
    PresenceSample sample(Context& context) const;
};

}  // namespace quorbin::tamsi::base
