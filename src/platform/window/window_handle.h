#pragma once

#include "platform/entity/entity.h"
#include "platform/entity/invoke.h"

#include <compare>
#include <cstdint>

namespace quorbin {

class Context;

using WindowId = std::uint64_t;

/// Names a window without keeping it open. May be empty.
class WindowHandle {
public:
    WindowHandle() = default;
    explicit WindowHandle(WindowId id) : id_(id) {}
    WindowHandle(const Context& context);

    WindowId id() const { return id_; }
    /// Null once the window has closed. Do not keep the pointer across a suspension.
    Context* get() const;
    explicit operator bool() const { return get() != nullptr; }

    /// Calls `f(context)` as one update, if the window is open. Returns whether it is.
    template <typename F>
    bool update(F&& f) const {
        UpdateScope scope;
        Context* context = get();
        if (context)
            f(*context);
        return context != nullptr;
    }

    /// Calls `change(entity, context)` in an update of the entity, if both exist. Returns whether they do.
    template <typename T, typename F>
    bool update(const WeakEntity<T>& entity, F&& change) const {
        Context* context = get();
        return context &&
               entity.update([&](T& self) { (void)detail::call_on_with_some(self, change, *context); });
    }

    auto operator<=>(const WindowHandle&) const = default;

private:
    WindowId id_ = 0;
};

}  // namespace quorbin
