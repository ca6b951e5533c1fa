#pragma once

#include "platform/layout/geometry.h"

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
};

}  // namespace quorbin
