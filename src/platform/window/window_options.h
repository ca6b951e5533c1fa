#pragma once

#include "platform/input/keystroke.h"
#include "platform/layout/geometry.h"
#include "platform/task/clock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorbin {

using DisplayId = std::uint64_t;

/// A screen. Its rectangles are logical pixels in the space that all screens share.
struct Display {
    DisplayId id = 0;
    Bounds bounds;
    Bounds visible_bounds;  ///< Without panels and docks.
};

enum class WindowMode : std::uint8_t { Windowed, Maximized, Fullscreen };

/// A window's mode, and the rectangle it has whenever it is windowed.
struct WindowBounds {
    WindowMode mode = WindowMode::Windowed;
    Bounds bounds;

    /// A window of `size` in the middle of `display`'s visible area, shrunk if it would not fit.
    static WindowBounds centered(Size size, const Display& display);

    bool operator==(const WindowBounds&) const = default;
};

/// The sides of a window that touch a screen edge or another window.
struct Tiling {
    bool top = false;
    bool left = false;
    bool right = false;
    bool bottom = false;

    bool any() const { return top || left || right || bottom; }
    bool all() const { return top && left && right && bottom; }
};

/// Who draws a window's frame: the desktop or we.
enum class Decorations : std::uint8_t { Server, Client };

enum class ResizeEdge : std::uint8_t { Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, TopLeft };

struct WindowOptions {
    std::string title;  ///< Empty for the application's name.
    /// The origin is that of the frame, the size that of the content. By default, centred on the primary
    /// display.
    std::optional<WindowBounds> bounds;
    std::optional<Size> min_size;
    bool resizable = true;
    Decorations decorations = Decorations::Server;
};

enum class PromptLevel : std::uint8_t { Info, Warning, Critical };

/// How long the keys must have paused before a prompt opens. A prompt that is asked for while the user types
/// waits for that, so that the keys under way reach what they were typed into, and none of them answers it.
inline constexpr auto prompt_typing_pause = std::chrono::milliseconds(750);

/// A question in an alert that is attached to a window. The first answer is the default.
struct Prompt {
    PromptLevel level = PromptLevel::Info;
    std::string message;
    std::string detail;
    std::vector<std::string> answers;
    /// The answer that Escape gives: the last one unless it is set, for a question whose last answer would
    /// throw something away.
    std::optional<std::size_t> escape_answer;
    /// No key asked for it, so the user may be typing as it opens: the host then hands the keys under way on
    /// to the window, as `KeysUnderWay` tells.
    bool amid_typing = false;
};

/// Tells which keys that come as a question opens were typed before it could be read. Those go on to the
/// window behind it: a key that comes before the question has been on screen for `prompt_typing_pause`, and
/// any key, Return and Escape too, that comes before the typing that it joins pauses for that long. A later
/// key, or a Return, Escape or Alt key while no typing is under way, is the user's answer: from then on the
/// question takes every key.
class KeysUnderWay {
public:
    explicit KeysUnderWay(Instant shown) : shown_(shown) {}

    /// Whether `key`, pressed at `at`, goes on to the window.
    bool passes_on(const Keystroke& key, Instant at);

private:
    Instant shown_;
    /// When the last key that went on was pressed, if one did; Return, Escape and Alt keys keep no typing
    /// going, so they leave it.
    std::optional<Instant> typed_;
    bool answered_ = false;
};

}  // namespace quorbin
