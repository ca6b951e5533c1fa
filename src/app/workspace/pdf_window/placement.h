#pragma once

#include "app/preferences/window_state.h"

#include <optional>
#include <span>

namespace quorbin {
class HostWindow;
}

namespace quorbin::application::pdf_window {

/// The largest size of a PDF window that shares its screen with the main window.
inline constexpr Size shared_screen_size{760, 860};

/// Where a PDF window opens that has never been placed: the whole of a second screen, if there is one, else
/// beside nothing on the main window's screen. `main_display` is the main window's, if known.
WindowBounds first_opening(std::optional<DisplayId> main_display, std::span<const Display> displays);

/// Where the PDF window opens, as the preferences remember it or else for the first time.
WindowBounds opening_bounds(std::optional<DisplayId> main_display);

/// What to remember of a window: the bounds it returns to, with the size of its content.
WindowState capture(const HostWindow& window);

/// Stores the PDF window's state in the preferences. A maximised window keeps the size it had before.
void save_bounds(const WindowState& state);

}  // namespace quorbin::application::pdf_window
