/*
 * Keeps the one `App` and routes between the host, the desktop and the open windows. The
 * constructor registers itself for `app()` and hooks into entity notifications and the host's
 * callbacks, and the destructor undoes this in a fixed order. Quitting, closed windows and key
 * presses go through one subscriber list, told apart by type ids. Actions that reach the
 * application run the newest handler of their type. File panels turn the desktop's callback into a
 * task through a channel, and a shared count of open panels decides which actions are held back
 * meanwhile.
 */
#include "platform/window/app.h"

#include "platform/entity/global.h"
#include "platform/task/channel.h"
#include "platform/task/executor.h"
#include "platform/text/text_system.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

#include <algorithm>

namespace quorbin {
namespace {

App* current_app = nullptr;

// Never defined, since only their type ids are used, as keys into `State::hooks`.
struct Quitting;
struct WindowClosed;

// The payload of an interceptor call. It holds references, so a hook must not keep it beyond the
// call.
struct KeyPressed {
    const Keystroke& keystroke;
    Context& context;
};

/// What a panel answers; `cancelled` if it goes without answering.
template <typename T>
Task<Result<T>> answer_of(Receiver<Result<T>> answers, T cancelled) {
    // Both parameters are taken by value because the coroutine outlives the call that made it.
    // `cancelled` is a plain `T`, so going without an answer ends in a successful result and not
    // an error: no paths, or an empty optional.
    auto answer = co_await answers.receive();
    co_return answer.value_or(cancelled);
}

}  // namespace

struct App::State {
    explicit State(Host& host) : host(host), executor(host) {}

    Host& host;
    Executor executor;
    std::vector<std::unique_ptr<Window>> windows;
    // Raised before use, so the first window gets 1. A window that fails to open uses up its
    // number too, and none is given out twice.
    WindowId last_window = 0;
    Keymap keymap;
    // Newest first. Several entries may have the same type, and the first match wins.
    std::vector<std::pair<TypeId, std::function<void(const AnyAction&)>>> action_handlers;
    std::vector<TypeId> over_panels;
    /// Shared with the panels' answers, which may come after the application has gone.
    std::shared_ptr<int> open_panels = std::make_shared<int>(0);
    Subscribers hooks;
    Subscription notifications;
    DesktopSettings settings;
    bool reduce_motion = false;
    bool quitting = false;
};

App& app() {
    if (!current_app)
        panic("there is no application");
    return *current_app;
}

App::App(Host& host) : state_(std::make_unique<State>(host)) {
    VERIFY(!current_app);
    current_app = this;
    state_->notifications = observe_all_notifications([this](EntityId entity) {
        for (const auto& window : state_->windows)
            window->entity_notified(entity);
    });
    host.callbacks.settings_changed = [this] { settings_changed(); };
    host.callbacks.quit_requested = [this] { quit(); };
    host.callbacks.key_in_panel = [this](const Keystroke& keystroke) {
        // No window's key contexts apply, so only the bindings that hold everywhere match, and of those only
        // the ones that may act while the panel waits for its answer.
        return std::ranges::any_of(keymap().actions_for(keystroke, {}), [&](const AnyAction& action) {
            // The order matters: an action that may not act over panels fails the first test, so
            // its handler is not run. The search ends at the first action that a handler took.
            return acts_over_panels(action) && run_action_handler(action);
        });
    };
    // Compares the desktop's settings with default ones, so a font family that differs from the
    // default reaches the text system before any window opens.
    settings_changed();
}

App::~App() {
    // Goes first, so that destroying the windows below does not call the hooks for closed windows.
    state_->hooks.clear();
    state_->executor.cancel_detached_tasks();
    while (!state_->windows.empty())
        destroy_window(state_->windows.back()->id);
    // The last frames' elements hold views and handlers, which go before the globals that they may use.
    state_->executor.let_go_of_what_was_freed();
    state_->action_handlers.clear();
    // `current_app` and `state_` are still in place here, so the destructors of globals can call
    // `app()`.
    detail::clear_globals();
    detail::new_entity_observers().clear();
    state_->executor.cancel_detached_tasks();
    // The callbacks capture `this`, and the host outlives the application, so they must go before
    // it does.
    host().callbacks = {};
    current_app = nullptr;
}

Host& App::host() const {
    return state_->host;
}

Desktop& App::desktop() const {
    return host().desktop();
}

void App::settings_changed() {
    const auto before = std::exchange(state_->settings, desktop().settings());
    if (state_->settings.interface_font != before.interface_font) {
        text_system().set_system_ui_family(state_->settings.interface_font);
        refresh_windows();
    }
    if (state_->settings.appearance == before.appearance)
        return;
    // `windows()` returns a list of its own, so an update that opens or closes a window does not
    // disturb this loop.
    for (WindowHandle handle : windows())
        handle.update([](Context& context) { Window::of(context).appearance_changed(); });
}

void App::quit() {
    // The flag stays set, so a second call does nothing and `open_window` fails from here on, even
    // before the deferred part has run.
    if (std::exchange(state_->quitting, true))
        return;
    defer([this] {
        state_->hooks.call(type_id<Quitting>());
        host().quit();
    });
}

Subscription App::on_quit(std::move_only_function<void()> hook) {
    return state_->hooks.add(type_id<Quitting>(), [hook = std::move(hook)](const void*) mutable {
        hook();
        return false;
    });
}

Result<WindowHandle> App::open_window(const WindowOptions& options,
                                      FunctionRef<AnyView(Context&)> make_root) {
    if (state_->quitting)
        return fail("app is quitting");
    UpdateScope update;
    auto opened = std::make_unique<Window>(++state_->last_window);
    // On failure this returns before the window joins the list, so nothing has to be taken back.
    opened->host = TRY(host().open_window(options, *opened));
    // The list holds pointers, so this reference stays good even if `make_root` opens more windows
    // and the vector reallocates.
    Window& window = *state_->windows.emplace_back(std::move(opened));
    window.root = make_root(window);
    return window.handle();
}

Window* App::find_window(WindowId id) const {
    auto found = std::ranges::find(state_->windows, id, &Window::id);
    // A closed window stays in the list until `destroy_window` takes it out, but counts as not
    // found.
    return found == state_->windows.end() || (*found)->closed ? nullptr : found->get();
}

// `id` is a copy, which matters because the destructor passes the id of the very window that is
// freed here, and the hooks get a pointer to it afterwards. An unknown id does nothing.
void App::destroy_window(WindowId id) {
    auto found = std::ranges::find(state_->windows, id, &Window::id);
    if (found == state_->windows.end())
        return;
    {
        // The views' destructors run when this update ends, and find their window gone.
        UpdateScope update;
        // Declared after `update`, so the window is destroyed first and the update ends after
        // that.
        auto window = std::move(*found);
        state_->windows.erase(found);
    }
    UpdateScope update;
    state_->hooks.call(type_id<WindowClosed>(), &id);
}

std::vector<WindowHandle> App::windows() const {
    std::vector<WindowHandle> handles;
    for (const auto& window : state_->windows) {
        if (!window->closed)
            handles.push_back(window->handle());
    }
    return handles;
}

WindowHandle App::active_window() const {
    for (WindowHandle window : windows()) {
        if (window.get()->is_window_active())
            return window;
    }
    return {};
}

Subscription App::on_window_closed(std::move_only_function<void(WindowId)> hook) {
    return state_->hooks.add(type_id<WindowClosed>(), [hook = std::move(hook)](const void* id) mutable {
        hook(*static_cast<const WindowId*>(id));
        return true;
    });
}

void App::refresh_windows() {
    for (const auto& window : state_->windows)
        window->refresh();
}

bool App::reduce_motion() const {
    return state_->reduce_motion;
}

void App::set_reduce_motion(bool reduce) {
    // Setting the value that already holds redraws nothing.
    if (std::exchange(state_->reduce_motion, reduce) != reduce)
        refresh_windows();
}

const Keymap& App::keymap() const {
    return state_->keymap;
}

void App::bind_keys(std::vector<KeyBinding> bindings) {
    state_->keymap.add(std::move(bindings));
    refresh_windows();
}

Subscription App::intercept_keystrokes(Handler<Keystroke> handler) {
    return state_->hooks.add(type_id<KeyPressed>(), [handler](const void* payload) {
        const auto& [keystroke, context] = *static_cast<const KeyPressed*>(payload);
        handler(keystroke, context);
        return true;
    });
}

void App::run_interceptors(const Keystroke& keystroke, Context& context) {
    const KeyPressed pressed{keystroke, context};
    state_->hooks.call(type_id<KeyPressed>(), &pressed);
}

void App::add_action_handler(TypeId type, std::function<void(const AnyAction&)> handler) {
    // Put in front, so that with handlers A and then B added for one type the list reads B, A, and
    // `run_action_handler` runs B alone.
    state_->action_handlers.emplace(state_->action_handlers.begin(), type, std::move(handler));
}

void App::run_over_panels(TypeId type) {
    if (std::ranges::find(state_->over_panels, type) == state_->over_panels.end())
        state_->over_panels.push_back(type);
}

bool App::acts_over_panels(const AnyAction& action) const {
    return std::ranges::find(state_->over_panels, action.type()) != state_->over_panels.end();
}

bool App::held_by_panel(const AnyAction& action) const {
    // With a panel open, an action named through `run_over_panels` gives false and others give
    // true. With none open, this is false for all.
    return file_panel_open() && !acts_over_panels(action);
}

bool App::handles_action(const AnyAction& action) const {
    return std::ranges::any_of(state_->action_handlers,
                               [&](const auto& entry) { return entry.first == action.type(); });
}

bool App::run_action_handler(const AnyAction& action) {
    // Returns right after running a handler, because the handler may have grown the list and left
    // the loop's iterators invalid. As a copy runs, changes that a handler makes to values it
    // captured are lost; what it must remember has to live elsewhere.
    for (const auto& [type, handler] : state_->action_handlers) {
        if (type == action.type()) {
            // A copy, since the handler may add others to the list.
            const auto running = handler;
            UpdateScope update;
            running(action);
            return true;
        }
    }
    return false;
}

void App::dispatch_action(AnyAction action) {
    // Without an active window the handlers run when the outermost update ends, and whether one
    // took the action is not reported.
    if (Context* window = active_window().get())
        window->dispatch_action(std::move(action));
    else
        defer([this, action] { run_action_handler(action); });
}

bool App::file_panel_open() const {
    return *state_->open_panels > 0;
}

Task<Result<std::vector<Path>>> App::prompt_for_paths(PathPromptOptions options) {
    auto [sender, receiver] = channel<Result<std::vector<Path>>>();
    // Counted before the desktop is asked, so the count is right even if the answer comes during
    // that call.
    ++*state_->open_panels;
    desktop().prompt_for_paths(std::move(options),
                               [open = state_->open_panels, sender](Result<std::vector<Path>> paths) {
                                   // Lowered before the answer is sent, so whoever receives it
                                   // finds the panel no longer counted as open. The lambda shares
                                   // the count and does not touch `this`.
                                   --*open;
                                   sender.send(std::move(paths));
                               });
    return answer_of(std::move(receiver), {});
}

Task<Result<std::optional<Path>>> App::prompt_for_new_path(Path folder, std::string suggested_name) {
    auto [sender, receiver] = channel<Result<std::optional<Path>>>();
    ++*state_->open_panels;
    desktop().prompt_for_new_path(std::move(folder), std::move(suggested_name),
                                  [open = state_->open_panels, sender](Result<std::optional<Path>> path) {
                                      --*open;
                                      sender.send(std::move(path));
                                  });
    return answer_of(std::move(receiver), {});
}

}  // namespace quorbin
