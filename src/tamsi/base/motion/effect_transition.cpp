/*
 * Plays a list of effects on a box by giving `with_animation` a callback that sets each effect's
 * interpolated value.
 */
#include "tamsi/base/motion/effect_transition.h"

#include "platform/element/animation.h"

#include <cmath>

namespace quorbin::tamsi::base {

void EffectTransition::TransitionEffect::apply(Div& box, float progress) const {
    // An easing that overshoots carries the value past its end: a slide from 10 to 0 is at -1 for
    // a progress of 1.1.
    const float value = std::lerp(from, to, progress);
    switch (kind) {
    case Kind::SlideY: box.top(value); break;
    case Kind::SlideX: box.left(value); break;
    case Kind::Fade: box.opacity(value); break;
    case Kind::Width: box.w(value); break;
    case Kind::Height: box.h(value); break;
    }
}

EffectTransition& EffectTransition::add(TransitionEffect effect) {
    effects_.push_back(effect);
    return *this;
}

EffectTransition& EffectTransition::ease(EasingFunction easing) {
    easing_ = std::move(easing);
    return *this;
}

Element EffectTransition::apply(Div box, ElementId id) const {
    // Copies the effects, because the callback can outlive this transition.
    auto play = [effects = effects_](Div& animated, float progress) {
        for (const TransitionEffect& effect : effects)
            effect.apply(animated, progress);
    };
    return with_animation(std::move(box), id, Animation(duration_).with_easing(easing_), play);
}

}  // namespace quorbin::tamsi::base
