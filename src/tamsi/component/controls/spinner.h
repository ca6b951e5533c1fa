#pragma once

#include "platform/task/clock.h"
#include "tamsi/base/motion/easing.h"
#include "tamsi/component/controls/icon.h"

namespace quorbin::tamsi {

/// An icon that turns while something is under way.
class Spinner : public Sizable {
public:
    QUORBIN_BUILDER(icon, (Icon icon), self.icon_ = std::move(icon))
    QUORBIN_BUILDER(color, (Hsla color), self.color_ = color)
    /// Of one turn.
    QUORBIN_BUILDER(duration, (Duration turn), self.turn_ = turn)
    QUORBIN_BUILDER(ease, (base::EasingFunction easing), self.easing_ = std::move(easing))

    Element render(Context& context);

private:
    Icon icon_ = IconName::Loader;
    std::optional<Hsla> color_;
    Duration turn_ = std::chrono::milliseconds(800);
    base::EasingFunction easing_ = base::ease_in_out_quad;
};

}  // namespace quorbin::tamsi
