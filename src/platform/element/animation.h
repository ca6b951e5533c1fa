#pragma once

#include "platform/element/element.h"
#include "platform/task/clock.h"

#include <functional>

namespace quorbin {

/// A run of progress from 0 to 1, which starts in the first frame that shows its element.
struct Animation {
    Duration duration{};
    /// Linear if empty.
    std::function<float(float)> easing;
    bool repeats = false;

    explicit Animation(Duration length) : duration(length) {}

    Animation with_easing(std::function<float(float)> curve) const;
    Animation repeat() const;
};

/// Builds an element for each frame's eased progress, and asks for frames until the run is over. The start is
/// kept under `id`, so another id starts over. With reduced motion it stands at its end, or if it repeats, at
/// its start.
Element animated(ElementId id, Animation animation, std::move_only_function<Element(float progress)> build);

/// `with_animation(div(), "fade", Animation(150ms), [](Div& box, float progress) { box.opacity(progress); })`
template <typename Builder, typename F>
Element with_animation(Builder builder, ElementId id, Animation animation, F change) {
    return animated(id, std::move(animation),
                    [builder = std::move(builder), change = std::move(change)](float progress) mutable {
                        change(builder, progress);
                        return Element(std::move(builder));
                    });
}

}  // namespace quorbin
