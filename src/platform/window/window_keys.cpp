#include "platform/window/app.h"
#include "platform/window/window.h"
#include "support/scope_exit.h"

#include <algorithm>

namespace quorbin {
namespace {

/// What the elements on `path` have registered, from the outside in.
template <typename T>
std::vector<const T*> along(const std::vector<NodeIndex>& path, const std::vector<AtNode<T>>& entries) {
    std::vector<const AtNode<T>*> on_path;
    for (const AtNode<T>& entry : entries) {
        if (std::ranges::binary_search(path, entry.node))
            on_path.push_back(&entry);
    }
    std::ranges::sort(on_path, {}, [](const AtNode<T>* entry) { return std::pair(entry->node, entry); });

    std::vector<const T*> values;
    values.reserve(on_path.size());
    for (const AtNode<T>* entry : on_path)
        values.push_back(&entry->value);
    return values;
}

}  // namespace

NodeIndex Window::dispatch_target(const FocusHandle& from) const {
    if (auto node = shown.node_of((from ? from : focused()).id()))
        return *node;
    if (shown.key_contexts.empty())
        return root_node;
    // The outermost key context is the window's own, whose keys work with nothing focused; unless it is that
    // of a control, which has to be given the focus first.
    const NodeIndex outermost = shown.key_contexts.front().node;
    return shown.nodes[outermost].focus == 0 ? outermost : root_node;
}

void Window::dispatch_key_down(const KeyDownEvent& event) {
    note_input_device(true);
    modifiers_ = event.keystroke.modifiers;
    // A shortcut ends the typing. A question that a shortcut or a key such as Delete asks at once answers
    // that key and opens at once; one that comes with a letter waits for the typing to pause like any other.
    const bool shortcut = modifiers_.control || modifiers_.alt || modifiers_.platform;
    last_key_ = shortcut ? std::nullopt : std::optional(now());
    const bool was_asking = key_asks_;
    key_asks_ = shortcut || event.keystroke.text.empty();
    const ScopeExit restore([&] { key_asks_ = was_asking; });

    app().run_interceptors(event.keystroke, *this);
    if (!propagating_)
        return;

    const NodeIndex target = dispatch_target({});
    for (const AnyAction& action : app().keymap().actions_for(event.keystroke, key_context_path())) {
        if (app().held_by_panel(action))
            continue;
        if (dispatch_along(target, action))
            return;
    }
    // While a file panel waits for its answer, the whole program waits with it: what is typed into another
    // window would change what the panel's answer then acts on, as the document that is being saved.
    if (app().file_panel_open())
        return;
    dispatch_to_key_listeners(type_id<KeyDownEvent>(), &event);
    if (!propagating_ || default_prevented_ || event.keystroke.text.empty())
        return;
    with_input_handler([&](const ActiveInput& input) {
        if (input.handler.accepts_text_input(*this)) {
            input.handler.replace_text_in_range(std::nullopt, event.keystroke.text, *this);
            stop_propagation();
        }
    });
}

void Window::dispatch_to_key_listeners(TypeId type, const void* event) {
    const auto listeners = along(shown.path_to(dispatch_target({})), shown.key_listeners);
    auto call = [&](const quorbin::EventListener* listener, DispatchPhase phase) {
        if (propagating_ && listener->event == type)
            listener->call(event, phase, *this);
    };
    for (const auto* listener : listeners)
        call(listener, DispatchPhase::Capture);
    for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener)
        call(*listener, DispatchPhase::Bubble);
}

bool Window::dispatch_along(NodeIndex target, const AnyAction& action) {
    const auto listeners = along(shown.path_to(target), shown.action_listeners);
    auto handles = [&](const ActionListener* listener, DispatchPhase phase) {
        if (listener->action != action.type() || listener->phase != phase)
            return false;
        propagating_ = phase == DispatchPhase::Capture;
        listener->call(action, *this);
        return !propagating_;
    };
    const bool handled = std::any_of(listeners.begin(), listeners.end(),
                                     [&](auto* entry) { return handles(entry, DispatchPhase::Capture); }) ||
                         std::any_of(listeners.rbegin(), listeners.rend(),
                                     [&](auto* entry) { return handles(entry, DispatchPhase::Bubble); }) ||
                         app().run_action_handler(action);
    propagating_ = !handled;
    return handled;
}

bool Window::with_input_handler(const std::function<void(const ActiveInput&)>& use) {
    // Nor does an input method's text go in behind a file panel.
    if (app().file_panel_open())
        return false;
    auto find_target = [&] {
        return std::ranges::find(shown.text_inputs, focused().id(), &TextInputTarget::focus);
    };
    // An input method's text comes without a key event, and may be meant for a field that is yet to be drawn.
    if (find_target() == shown.text_inputs.end() && !UpdateScope::is_open())
        draw();
    const auto target = find_target();
    if (closed || target == shown.text_inputs.end())
        return false;
    return target->entity.update([&](Model& entity) { use({target->cast(entity), *this, target->bounds}); });
}

void Context::set_input_handler(const FocusHandle& focus, AnyWeakEntity entity, Bounds bounds,
                                InputHandler& (*cast)(Model&)) {
    if (focus)
        Window::of(*this).next.text_inputs.push_back({focus.id(), std::move(entity), bounds, cast});
}

std::pair<AnyEntity, Bounds> Context::text_input_of(const FocusHandle& focus) const {
    const auto& inputs = Window::of(*this).shown.text_inputs;
    auto input = std::ranges::find(inputs, focus.id(), &TextInputTarget::focus);
    return input == inputs.end() ? std::pair<AnyEntity, Bounds>()
                                 : std::pair(input->entity.upgrade(), input->bounds);
}

void Context::set_key_context(KeyContext key_context) {
    Window& window = Window::of(*this);
    window.next.key_contexts.push_back({window.scope.node, std::move(key_context)});
}

void Context::add_focus_path_listener(TypeId event, EventListener listener) {
    Window& window = Window::of(*this);
    window.next.key_listeners.push_back({window.scope.node, {event, std::move(listener)}});
}

void Context::on_action(TypeId type, DispatchPhase phase, Handler<AnyAction> handler) {
    Window& window = Window::of(*this);
    window.next.action_listeners.push_back({window.scope.node, {type, phase, std::move(handler)}});
}

void Context::dispatch_action(AnyAction action, const FocusHandle& from) {
    defer([action, from = from ? from : focused()](Context& context) {
        context.dispatch_action_now(action, from);
    });
}

bool Context::dispatch_action_now(const AnyAction& action, const FocusHandle& from) {
    UpdateScope update;
    Window& window = Window::of(*this);
    const bool propagating = window.propagating_;
    const bool handled = window.dispatch_along(window.dispatch_target(from), action);
    window.propagating_ = propagating;
    return handled;
}

bool Context::is_action_available(const AnyAction& action, const FocusHandle& from) const {
    const Window& window = Window::of(*this);
    const auto listeners =
        along(window.shown.path_to(window.dispatch_target(from)), window.shown.action_listeners);
    return std::ranges::count(listeners, action.type(), &ActionListener::action) > 0 ||
           app().handles_action(action);
}

std::vector<KeyContext> Context::key_context_path(const FocusHandle& from) const {
    const Window& window = Window::of(*this);
    std::vector<KeyContext> path;
    for (const KeyContext* entry :
         along(window.shown.path_to(window.dispatch_target(from)), window.shown.key_contexts))
        path.push_back(*entry);
    return path;
}

std::vector<KeyBinding> Context::bindings_for_action(const AnyAction& action, const FocusHandle& from) const {
    return app().keymap().bindings_for(action, key_context_path(from));
}

}  // namespace quorbin
