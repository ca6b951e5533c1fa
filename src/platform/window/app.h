#pragma once

#include "platform/input/keymap.h"
#include "platform/window/context.h"
#include "platform/window/desktop.h"

namespace quorbin {

class Host;
class Window;

/// The running application: its windows, its key bindings and its way to the desktop. There is one at a time,
/// on the main thread. Destroying it closes the windows and drops the globals and the detached tasks.
class App {
public:
    explicit App(Host& host);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Host& host() const;
    Desktop& desktop() const;

    /// Runs the quit hooks, and then ends the host's event loop, when the outermost update ends.
    void quit();
    Subscription on_quit(std::move_only_function<void()> hook);

    // Windows

    /// `make_root` builds the view that fills the window.
    Result<WindowHandle> open_window(const WindowOptions& options, FunctionRef<AnyView(Context&)> make_root);
    /// In the order they were opened.
    std::vector<WindowHandle> windows() const;
    /// Empty while another program has the keyboard.
    WindowHandle active_window() const;
    /// Called once a window's views are gone.
    Subscription on_window_closed(std::move_only_function<void(WindowId)> hook);
    void refresh_windows();

    /// Animations that are not essential jump to their end while this is on.
    bool reduce_motion() const;
    void set_reduce_motion(bool reduce);

    // Keys and actions

    const Keymap& keymap() const;
    void bind_keys(std::vector<KeyBinding> bindings);

    /// A file panel of the desktop's is modal to the whole program: the keys that it has no use for do
    /// nothing behind it, nor do keys typed into the program's other windows, but those bound to an action
    /// named here, such as quitting, or paging through a document, which changes nothing that the panel's
    /// answer acts on.
    template <Action A>
    void run_over_panels() {
        run_over_panels(type_id<A>());
    }

    /// Shows `handler` every key press, in any window, before bindings and listeners. It may stop it.
    Subscription intercept_keystrokes(Handler<Keystroke> handler);

    /// Handles an action that no element has handled. `f` may take the action. The handler added last goes
    /// first.
    template <Action A, typename F>
    void on_action(F f) {
        add_action_handler(type_id<A>(), [f = std::move(f)](const AnyAction& action) mutable {
            if constexpr (std::invocable<F&, const A&>)
                f(*action.as<A>());
            else
                f();
        });
    }
    bool handles_action(const AnyAction& action) const;
    /// Dispatches in the active window, or to the application's own handlers if there is none.
    void dispatch_action(AnyAction action);

    // The desktop

    std::optional<ClipboardItem> read_clipboard() const { return desktop().read_clipboard(); }
    void write_clipboard(ClipboardItem item) const { desktop().write_clipboard(std::move(item)); }

    /// Whether a file panel asked for below stands open and unanswered.
    bool file_panel_open() const;
    /// The chosen paths; none if the user cancelled.
    Task<Result<std::vector<Path>>> prompt_for_paths(PathPromptOptions options);
    Task<Result<std::optional<Path>>> prompt_for_new_path(Path folder, std::string suggested_name);

private:
    friend class Context;
    friend class Window;
    friend class WindowHandle;
    struct State;

    void add_action_handler(TypeId type, std::function<void(const AnyAction&)> handler);
    void run_over_panels(TypeId type);
    bool acts_over_panels(const AnyAction& action) const;
    /// Whether a file panel waits for its answer and keeps `action` from acting.
    bool held_by_panel(const AnyAction& action) const;
    bool run_action_handler(const AnyAction& action);
    void run_interceptors(const Keystroke& keystroke, Context& context);
    Window* find_window(WindowId id) const;
    void destroy_window(WindowId id);
    void settings_changed();

    std::unique_ptr<State> state_;
};

App& app();

}  // namespace quorbin
