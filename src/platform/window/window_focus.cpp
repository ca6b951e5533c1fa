/*
 * Keeps track of which element has the keyboard focus and tells listeners when that changes. A
 * focus request stores the handle, wakes whatever asked for the focus and invalidates the window,
 * but calls no focus listener itself. The listeners run from announce_focus, which compares the
 * focus path in the shown frame with the earlier one. Drawing registers focusable elements in the
 * next frame, while queries and tab steps read the shown one.
 */
#include "platform/window/window.h"

#include <algorithm>

namespace quorbin {
namespace {

bool includes(const std::vector<FocusId>& path, FocusId id) {
    return std::ranges::find(path, id) != path.end();
}

bool ends_in(const std::vector<FocusId>& path, FocusId id) {
    return !path.empty() && path.back() == id;
}

// Searches from the inner end of the path outwards. With path {1, 4, 9} and only 1 and 4 still in
// the frame, the answer is 4; with none left it is an empty handle.
FocusHandle innermost_drawn(const std::vector<FocusId>& path, const Frame& frame) {
    for (auto id = path.rbegin(); id != path.rend(); ++id) {
        for (const auto& [node, focusable] : frame.focusables) {
            if (frame.nodes[node].focus == *id)
                return focusable.upgrade();
        }
    }
    return {};
}

}  // namespace

FocusHandle FocusHandle::create() {
    // Incremented before use, so the first id is 1 and 0 stays free for nodes without a focus
    // handle.
    static FocusId last_id = 0;
    FocusHandle handle;
    handle.state_ = std::make_shared<State>(State{++last_id});
    return handle;
}

WeakFocusHandle FocusHandle::weak() const {
    return *this;
}

FocusHandle WeakFocusHandle::upgrade() const {
    FocusHandle handle;
    handle.state_ = state_.lock();
    return handle;
}

const FocusHandle& FocusHandle::tab_stop(bool is_stop) const {
    state_->tab_stop = is_stop;
    return *this;
}

const FocusHandle& FocusHandle::tab_index(int index) const {
    state_->tab_index = index;
    return *this;
}

void FocusHandle::focus(Context& context) const {
    context.focus(*this);
}

bool FocusHandle::is_focused(const Context& context) const {
    // An empty handle must not count as focused when nothing has the focus.
    return state_ && context.focused() == *this;
}

bool FocusHandle::contains_focused(const Context& context) const {
    return contains(context.focused(), context);
}

bool FocusHandle::contains(const FocusHandle& other, const Context& context) const {
    // The nesting that answers is the last frame's, which a focus move may find outdated: asking counts as
    // asking where the focus is.
    (void)context.focused();
    return state_ && (other == *this || includes(Window::of(context).shown.focus_path(other.id()), id()));
}

void Window::announce_focus() {
    const auto before = std::exchange(drawn_focus_, shown.focus_path(focused().id()));
    // Views asked where the focus is by the nesting of the frame before, which did not know a new element.
    if (before != drawn_focus_ && drawn_focus_ != std::exchange(assumed_focus_, drawn_focus_))
        focus_token_.notify();

    if (!before.empty() && drawn_focus_.empty()) {
        restore_target_ = innermost_drawn(before, shown);
        announce(type_id<FocusLost>());
        // The target is set only while the FocusLost listeners run.
        restore_target_ = {};
    }
    // An inactive window reports an empty path, so deactivating it turns {1, 4} into {} and blurs
    // 4 although the drawn focus is unchanged.
    FocusMoved move{announced_focus_, is_window_active() ? drawn_focus_ : std::vector<FocusId>()};
    if (move.from != move.to) {
        announced_focus_ = move.to;
        announce(type_id<FocusMoved>(), &move);
    }
}

void Window::step_focus(int direction) {
    const FocusHandle current = focused();
    std::vector<FocusHandle> order;
    for (const auto& [node, focusable] : shown.focusables) {
        auto handle = focusable.upgrade();
        // The current element takes part even if it is no tab stop, to give the step a starting
        // place. A handle registered on several nodes counts once.
        if (handle && (handle.is_tab_stop() || handle == current) && std::ranges::count(order, handle) == 0)
            order.push_back(std::move(handle));
    }
    if (order.empty())
        return;
    std::ranges::stable_sort(order, {}, &FocusHandle::tab_order);

    // Signed, because stepping back from place 0 gives -1; adding a count of 3 makes that 2, the
    // last element.
    const auto count = std::ssize(order);
    const auto place = std::ranges::find(order, current) - order.begin();
    if (place == count)
        focus(direction > 0 ? order.front() : order.back());
    else
        focus(order[(place + direction + count) % count]);
}

Subscription Window::observe_focus(Handler<> handler, std::function<bool(const FocusMoved&)> applies) {
    return observers_.add(type_id<FocusMoved>(), [this, handler, applies](const void* move) {
        if (applies(*static_cast<const FocusMoved*>(move)))
            handler(*this);
        return true;
    });
}

void Context::set_focus_handle(const FocusHandle& handle) {
    Window& window = Window::of(*this);
    window.next.nodes[window.scope.node].focus = handle.id();
    window.next.focusables.push_back({window.scope.node, handle});
}

FocusHandle Context::focused() const {
    const Window& window = Window::of(*this);
    (void)*window.focus_token_;
    return window.focus_.upgrade();
}

void Context::focus(const FocusHandle& handle) {
    if (handle == focused())
        return;
    Window& window = Window::of(*this);
    window.focus_ = handle;
    // If the next drawn path differs from this guess, announce_focus notifies the token again.
    window.assumed_focus_ = window.shown.focus_path(handle.id());
    // Only what asked where the focus is draws again; the frame comes even if nothing did, for the focus
    // listeners that it calls.
    window.focus_token_.notify();
    window.invalidate();
}

void Context::focus_next() {
    Window::of(*this).step_focus(1);
}

void Context::focus_prev() {
    Window::of(*this).step_focus(-1);
}

// Only the innermost id counts: a move from {1, 4} to {1, 9} focuses 9, blurs 4 and leaves 1
// unreported.
Subscription Context::on_focus(const FocusHandle& handle, Handler<> handler) {
    return Window::of(*this).observe_focus(std::move(handler), [id = handle.id()](const auto& move) {
        return !ends_in(move.from, id) && ends_in(move.to, id);
    });
}

Subscription Context::on_blur(const FocusHandle& handle, Handler<> handler) {
    return Window::of(*this).observe_focus(std::move(handler), [id = handle.id()](const auto& move) {
        return ends_in(move.from, id) && !ends_in(move.to, id);
    });
}

Subscription Context::on_focus_lost(Handler<> handler) {
    return Window::of(*this).add_observer(type_id<Window::FocusLost>(), std::move(handler));
}

FocusHandle Context::focus_restore_target() const {
    return Window::of(*this).restore_target_;
}

}  // namespace quorbin
