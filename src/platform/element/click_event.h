#pragma once

#include "platform/input/events.h"

namespace quorbin {

/// A press and a release on one element, or Enter or Space while it has the focus.
struct ClickEvent {
    /// A screen reader's click counts as one of the keyboard.
    enum class Source : std::uint8_t { Keyboard, Mouse };

    Source source = Source::Keyboard;
    MouseButton button = MouseButton::Left;
    /// Where the button was released; for the keyboard, the element's bottom left corner.
    Point position;
    Point down_position;
    Modifiers modifiers;
    int click_count = 1;
    /// Those of the element.
    Bounds bounds;

    static ClickEvent from_keyboard(Bounds bounds) {
        return {.position = bounds.bottom_left(), .down_position = bounds.bottom_left(), .bounds = bounds};
    }

    bool is_keyboard() const { return source == Source::Keyboard; }
};

}  // namespace quorbin
