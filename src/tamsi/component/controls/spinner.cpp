#include "tamsi/component/controls/spinner.h"

#include "platform/element/animation.h"
#include "platform/element/div.h"

#include <algorithm>
#include <numbers>

namespace quorbin::tamsi {

Element Spinner::render(Context&) {
    icon_.with_size(size_);
    if (color_)
        icon_.text_color(*color_);
    auto turn = [](Icon& icon, float progress) {
        icon.rotate(std::clamp(progress, 0.0f, 1.0f) * 2 * std::numbers::pi_v<float>);
    };
    return div().child(
        with_animation(std::move(icon_), "circle", Animation(turn_).with_easing(easing_).repeat(), turn));
}

}  // namespace quorbin::tamsi
