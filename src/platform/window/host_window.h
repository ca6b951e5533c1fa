#pragma once

#include "platform/input/cursor_style.h"
#include "platform/input/events.h"
#include "platform/input/input_handler.h"
#include "platform/window/accessibility.h"
#include "platform/window/window_options.h"

#include <functional>
#include <optional>
#include <string_view>

namespace quorbin {

class Scene;

/// The framework's side of a window. The host calls it from the event loop only, never from inside a call of
/// `HostWindow`. These calls must not destroy the `HostWindow`: they post a job for that.
class HostWindowDelegate {
public:
    /// Dispatches `event`, and types the text of a key that nothing handled. Returns whether it was consumed.
    virtual bool handle_event(const HostEvent& event) = 0;

    /// The answer to `request_frame`: draws and calls `present`, if anything has changed.
    virtual void draw_frame() = 0;
    /// What was last presented, for when the host has lost its pixels.
    virtual const Scene& presented_scene() const = 0;

    /// Calls `use` inside an update of the focused text field. Returns false if there is none.
    virtual bool with_input_handler(const std::function<void(const ActiveInput&)>& use) = 0;

    /// The position, size, mode or scale factor changed.
    virtual void bounds_changed() = 0;
    virtual void activation_changed(bool active) = 0;
    /// The user asks to close the window. It stays open until its `HostWindow` is destroyed.
    virtual void close_requested() = 0;
    /// Something outside the program destroyed the window, such as another program or the window manager,
    /// without asking. Nothing is shown in it any more, and nothing it is asked to do has an effect.
    virtual void destroyed() = 0;

    /// A screen reader began or ceased to listen: see `HostWindow::accessibility_active`.
    virtual void accessibility_activation_changed() = 0;
    virtual void handle_accessibility_request(const AccessibilityRequest& request) = 0;

protected:
    ~HostWindowDelegate() = default;
};

/// A window of the desktop. Destroying it closes it.
class HostWindow {
public:
    /// The index of the chosen answer. Escape chooses the last one.
    using PromptCallback = std::move_only_function<void(std::optional<std::size_t>)>;

    virtual ~HostWindow() = default;

    /// Asks for one `draw_frame`. It comes at once after a key or a click, and otherwise no more often than
    /// the display refreshes, so asking again from inside a frame makes an animation.
    virtual void request_frame() = 0;
    /// Shows `scene`, repainting only where it differs from `previous`, the scene presented before it.
    virtual void present(const Scene& scene, const Scene& previous) = 0;
    /// Turns `scene` into pixels that nobody sees, keeping in the caches that frames draw from what that
    /// took, so that a frame to come that paints the same glyphs and icons does less. A host that keeps
    /// nothing from frame to frame does nothing.
    virtual void draw_ahead(const Scene& scene) { (void)scene; }

    virtual Size content_size() const = 0;
    virtual float scale_factor() const = 0;
    /// The window with its frame, on the desktop.
    virtual Bounds bounds() const = 0;
    /// The mode, and the `bounds` that the window returns to when it is windowed again.
    virtual WindowBounds window_bounds() const = 0;
    virtual std::optional<DisplayId> display() const = 0;
    virtual bool is_active() const = 0;

    virtual void set_title(std::string_view title) = 0;
    /// The least size of the content that the desktop may give the window. One that is smaller grows to it.
    virtual void set_min_size(Size size) = 0;
    virtual void set_cursor(CursorStyle style) = 0;
    /// Declares what the focused field holds, by its autofill name in HTML ("email"). Empty for ordinary
    /// text.
    virtual void set_text_content_type(std::string_view token) = 0;
    /// Asks for the on-screen keyboard, where there is one.
    virtual void show_keyboard() {}
    /// Only macOS has one.
    virtual void show_character_palette() {}
    virtual void activate() = 0;
    virtual void minimize() = 0;
    /// Switches between maximised and windowed.
    virtual void zoom() = 0;

    /// `done` is dropped if the window closes first.
    virtual void prompt(Prompt prompt, PromptCallback done) = 0;

    virtual Decorations decorations() const = 0;
    virtual bool is_resizable() const = 0;

    // For windows with `Decorations::Client`.
    virtual Tiling tiling() const = 0;
    /// Tells the desktop how much of the window's rim is only shadow.
    virtual void set_client_inset(float inset) = 0;
    /// Lets the desktop resize the window for as long as the button that is now down is held.
    virtual void start_resize(ResizeEdge edge) = 0;

    /// Whether a screen reader listens. Only then is a tree worth building, with each frame.
    virtual bool accessibility_active() const = 0;
    virtual void update_accessibility(AccessibilityTree tree) = 0;
};

}  // namespace quorbin
