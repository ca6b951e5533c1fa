/*
 * Chooses the bounds a PDF window opens with, and turns a live window into the state the
 * preferences keep. Remembered bounds win; the displays are looked at only when there are none.
 */
#include "app/workspace/pdf_window/placement.h"

#include "app/preferences/prefs.h"
#include "platform/window/app.h"
#include "platform/window/host_window.h"

namespace quorbin::application::pdf_window {

WindowBounds first_opening(std::optional<DisplayId> main_display, std::span<const Display> displays) {
    const auto other = std::ranges::find_if(
        displays, [&](const Display& display) { return !main_display || display.id != *main_display; });
    // With the main display unknown, the search accepts whichever display comes first. That may be
    // the main window's own, so it is not filled.
    if (other != displays.end() && main_display)
        return {.bounds = other->visible_bounds};
    if (displays.empty())
        return {.bounds = {{}, shared_screen_size}};
    const auto own = std::ranges::find(displays, main_display,
                                       [](const Display& display) { return std::optional(display.id); });
    return WindowBounds::centered(shared_screen_size, own != displays.end() ? *own : displays.front());
}

WindowBounds opening_bounds(std::optional<DisplayId> main_display) {
    if (auto saved = Prefs::current().pdf_window)
        return window_state::opening(saved);
    return first_opening(main_display, app().desktop().displays());
}

WindowState capture(const HostWindow& window) {
    const WindowBounds restored = window.window_bounds();
    const Bounds outer = window.bounds();
    const Size content = window.content_size();
    WindowState state{restored};
    // The frame is measured on the window as it is now and taken off the restored bounds. With an
    // outer width of 816, a content width of 800 and a restored width of 1016, the saved width is
    // 1000.
    state.bounds.size = {restored.bounds.width() - (outer.width() - content.width),
                         restored.bounds.height() - (outer.height() - content.height)};
    return state;
}

void save_bounds(const WindowState& state) {
    Prefs::edit([&](Prefs& prefs) { window_state::remember(prefs.pdf_window, state); });
}

}  // namespace quorbin::application::pdf_window
