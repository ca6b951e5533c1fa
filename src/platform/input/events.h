#pragma once

#include "os/path.h"
#include "platform/input/keystroke.h"
#include "platform/layout/geometry.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// Input as the host reports it. Positions are logical pixels from the top left of the window's content.

namespace quorbin {

struct KeyDownEvent {
    Keystroke keystroke;
    bool is_held = false;  ///< The key is repeating.
};

struct KeyUpEvent {
    Keystroke keystroke;
};

/// A modifier went down or up. Modifier keys send no key events.
struct ModifiersChangedEvent {
    Modifiers modifiers;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

struct MouseDownEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;  ///< 2 for a double click, and so on without limit.
};

struct MouseUpEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
};

/// While a button is held, moves and the release also arrive from outside the window.
struct MouseMoveEvent {
    Point position;
    std::optional<MouseButton> pressed_button;
    Modifiers modifiers;

    bool dragging() const { return pressed_button == MouseButton::Left; }
};

/// The pointer left the window. Never sent while a button is held.
struct MouseExitEvent {
    Point position;
    Modifiers modifiers;
};

enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

/// How far the content should move: positive `y` moves it down, towards its start.
struct ScrollDelta {
    enum class Unit : std::uint8_t { Lines, Pixels };

    Point amount;
    Unit unit = Unit::Lines;

    static ScrollDelta lines(float x, float y) { return {{x, y}, Unit::Lines}; }
    static ScrollDelta pixels(float x, float y) { return {{x, y}, Unit::Pixels}; }

    /// Whether it comes from a trackpad or a finger, not from a notched wheel.
    bool precise() const { return unit == Unit::Pixels; }
    Point pixel_delta(float line_height) const {
        return precise() ? amount : Point{amount.x * line_height, amount.y * line_height};
    }
};

struct ScrollWheelEvent {
    Point position;
    ScrollDelta delta;
    Modifiers modifiers;
    /// `Moved` for wheels, for momentum, and for devices that do not report gestures.
    TouchPhase phase = TouchPhase::Moved;
    /// Whether the device reports where its gestures begin and end.
    bool has_gesture_phase = false;
};

struct PinchEvent {
    Point position;
    float delta = 0;  ///< The scale changes by the factor `1 + delta`.
    Modifiers modifiers;
    TouchPhase phase = TouchPhase::Moved;
};

/// A finger moving over a touch screen. `Started` is sent as it lands. If a listener consumes that, the touch
/// stays a drag; otherwise it becomes a click, a scroll or a long press.
struct TouchDragEvent {
    Point start_position;
    Point position;
    TouchPhase phase = TouchPhase::Started;
};

/// A finger that rested on a touch screen. The later phases follow only if a listener consumes `Started`.
struct LongPressEvent {
    Point start_position;
    Point position;
    TouchPhase phase = TouchPhase::Started;
};

/// Files dragged in from another program.
struct ExternalPaths {
    std::vector<Path> paths;
};

struct FileDropEvent {
    enum class Phase : std::uint8_t { Entered, Moved, Dropped, Exited };

    Phase phase = Phase::Entered;
    Point position;
    ExternalPaths files;  ///< Given with `Entered` and `Dropped`.
};

using HostEvent = std::variant<KeyDownEvent, KeyUpEvent, ModifiersChangedEvent, MouseDownEvent, MouseUpEvent,
                               MouseMoveEvent, MouseExitEvent, ScrollWheelEvent, PinchEvent, TouchDragEvent,
                               LongPressEvent, FileDropEvent>;

}  // namespace quorbin
