/*
 * Wraps an element that is built anew from the progress of a timed run. The start time is kept
 * under the id, outside the wrapper, and each build measures from it, eases the result and hands
 * it to the caller's function. While the run lasts, each build asks for another frame.
 */
#include "platform/element/animation.h"

#include "platform/window/app.h"

namespace quorbin {

namespace {

struct AnimationStart {
    Instant instant = now();
};

class Animated final : public ElementWrapper {
public:
    Animated(ElementId id, Animation animation, std::move_only_function<Element(float)> make)
        : id_(id), animation_(std::move(animation)), make_(std::move(make)) {}

private:
    Element build(Context& context) override {
        const float linear = progress(context);
        // The curve also gets the resting values 0 and 1, so it decides how the element looks at
        // rest.
        return make_(animation_.easing ? animation_.easing(linear) : linear);
    }

    /// The id names only the run: what the element inside remembers outlasts a change of animation.
    float progress(Context& context) const {
        const Duration elapsed = now() - context.keyed_state<AnimationStart>(id_).instant;
        // Returning here also keeps a zero duration out of the remainder below.
        if (app().reduce_motion() || animation_.duration <= Duration::zero())
            return animation_.repeats ? 0 : 1;
        if (!animation_.repeats && elapsed >= animation_.duration)
            return 1;
        context.request_animation_frame();
        // The remainder wraps a repeating run: 450 ms into one of 200 ms gives 50 / 200, or 0.25.
        return std::chrono::duration<float>(elapsed % animation_.duration) / animation_.duration;
    }

    ElementId id_;
    Animation animation_;
    std::move_only_function<Element(float)> make_;
};

}  // namespace

Animation Animation::with_easing(std::function<float(float)> curve) const {
    Animation eased = *this;
    eased.easing = std::move(curve);
    return eased;
}

Animation Animation::repeat() const {
    Animation endless = *this;
    endless.repeats = true;
    return endless;
}

Element animated(ElementId id, Animation animation, std::move_only_function<Element(float progress)> build) {
    return Animated(id, std::move(animation), std::move(build));
}

}  // namespace quorbin
