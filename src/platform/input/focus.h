#pragma once

#include <cstdint>
#include <memory>

namespace quorbin {

class Context;
class WeakFocusHandle;

/// Never reused. Zero is none.
using FocusId = std::uint64_t;

/// Something that can have the keyboard focus, even before it is first drawn. Copies are the same thing, and
/// an element that tracks one stands for it in a frame. A default one is empty.
class FocusHandle {
public:
    FocusHandle() = default;
    static FocusHandle create();

    explicit operator bool() const { return state_ != nullptr; }
    FocusId id() const { return state_ ? state_->id : 0; }
    WeakFocusHandle weak() const;

    /// Whether Tab visits it. It does not at first.
    const FocusHandle& tab_stop(bool is_stop) const;
    /// Tab visits lower indexes first, and equal ones in the order they are drawn.
    const FocusHandle& tab_index(int index) const;
    bool is_tab_stop() const { return state_ && state_->tab_stop; }
    int tab_order() const { return state_ ? state_->tab_index : 0; }

    void focus(Context& context) const;
    bool is_focused(const Context& context) const;
    /// Whether it has the focus, or something inside it has. Nesting is that of the last frame.
    bool contains_focused(const Context& context) const;
    bool contains(const FocusHandle& other, const Context& context) const;

    bool operator==(const FocusHandle&) const = default;

private:
    friend class WeakFocusHandle;

    struct State {
        FocusId id;
        int tab_index = 0;
        bool tab_stop = false;
    };

    std::shared_ptr<State> state_;
};

class WeakFocusHandle {
public:
    WeakFocusHandle() = default;
    WeakFocusHandle(const FocusHandle& handle) : state_(handle.state_) {}

    /// Empty once every handle is gone.
    FocusHandle upgrade() const;

private:
    std::weak_ptr<FocusHandle::State> state_;
};

}  // namespace quorbin
