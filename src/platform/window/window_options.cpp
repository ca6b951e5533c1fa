#include "platform/window/window_options.h"

#include <algorithm>

namespace quorbin {

WindowBounds WindowBounds::centered(Size size, const Display& display) {
    const Bounds& area = display.visible_bounds;
    const Size fitted{std::min(size.width, area.size.width), std::min(size.height, area.size.height)};
    const Point origin{area.origin.x + (area.size.width - fitted.width) / 2,
                       area.origin.y + (area.size.height - fitted.height) / 2};
    return {WindowMode::Windowed, {origin, fitted}};
}

bool KeysUnderWay::passes_on(const Keystroke& key, Instant at) {
    if (answered_)
        return false;
    const bool typing = typed_ && at - *typed_ < prompt_typing_pause;
    // Keys that answer a question: they end no typing, so that a run of them does not keep it going.
    if (key.key == "enter" || key.key == "escape" || key.modifiers.alt) {
        answered_ = !typing;
        return typing;
    }
    if (typing || at - shown_ < prompt_typing_pause) {
        typed_ = at;
        return true;
    }
    answered_ = true;
    return false;
}

}  // namespace quorbin
