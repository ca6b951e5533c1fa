#pragma once

#include "platform/window/window_options.h"
#include "support/json.h"
#include "support/result.h"

#include <span>

namespace quorbin::application {

/// Where a window was: the origin of its frame, the size of its content, and its mode.
struct WindowState : WindowBounds {
    /// An error unless it holds four finite numbers and has an area.
    static Result<WindowState> from_json(const Json& json);
    Json to_json() const;

    /// Moved and sized to lie on the screen that it overlaps most; if there is none, centred on the first.
    WindowState fitted(std::span<const Bounds> screens) const;
};

namespace window_state {

/// The least size of a window's content, where the screen is large enough.
inline constexpr Size smallest_size{480, 320};

/// The bounds to open a window with on the present screens.
WindowBounds opening(const std::optional<WindowState>& saved);

/// Stores `now` in `saved`. A maximized window keeps the bounds that it returns to.
void remember(std::optional<WindowState>& saved, WindowBounds now);

}  // namespace window_state

}  // namespace quorbin::application
