#pragma once

#include "platform/element/div.h"
#include "platform/task/clock.h"
#include "tamsi/base/motion/easing.h"

namespace quorbin::tamsi::base {

/// An entrance for a box: effects that play once, together. Of two on one property the later wins.
class EffectTransition {
public:
    explicit EffectTransition(Duration duration) : duration_(duration) {}

    EffectTransition& fade(float from, float to) { return add({Kind::Fade, from, to}); }
    // In pixels.
    EffectTransition& width(float from, float to) { return add({Kind::Width, from, to}); }
    EffectTransition& height(float from, float to) { return add({Kind::Height, from, to}); }
    EffectTransition& slide_x(float from, float to) { return add({Kind::SlideX, from, to}); }
    EffectTransition& slide_y(float from, float to) { return add({Kind::SlideY, from, to}); }
    EffectTransition& ease(EasingFunction easing);

    /// `box`, playing the effects from the first frame that shows `id`.
    Element apply(Div box, ElementId id) const;

private:
    enum class Kind { SlideY, SlideX, Fade, Width, Height };

    struct TransitionEffect {
        Kind kind;
        float from;
        float to;

        void apply(Div& box, float progress) const;
    };

    EffectTransition& add(TransitionEffect effect);

    std::vector<TransitionEffect> effects_;
    EasingFunction easing_ = ease_out_cubic;
    Duration duration_;
};

}  // namespace quorbin::tamsi::base
