#pragma once

#include "platform/entity/effects.h"
#include "platform/entity/subscription.h"
#include "support/verify.h"

#include <concepts>
#include <source_location>
#include <utility>

/// Globals: at most one value of each type, on the main thread, dropped when the `App` is.
namespace quorbin {

namespace detail {

struct GlobalSlot {
    void* value = nullptr;
    void (*destroy)(void*) = nullptr;
    bool change_queued = false;
};

template <typename T>
inline GlobalSlot global_slot;

void install_global(GlobalSlot& slot, void* value, void (*destroy)(void*));
void global_changed(GlobalSlot& slot);
Subscribers& global_observers();
/// Drops every global, the newest first, and their observers.
void clear_globals();

}  // namespace detail

/// Null if there is none.
template <typename T>
const T* try_global() {
    return static_cast<const T*>(detail::global_slot<T>.value);
}

template <typename T>
bool has_global() {
    return try_global<T>() != nullptr;
}

/// The global, to change without telling its observers. A missing one is made by its default constructor; if
/// it has none, that is a mistake.
template <typename T>
T& global_mut() {
    auto& slot = detail::global_slot<T>;
    if (!slot.value) [[unlikely]] {
        if constexpr (std::default_initializable<T>)
            detail::install_global(slot, new T(), [](void* value) { delete static_cast<T*>(value); });
        else
            panic("this global has not been set");
    }
    return *static_cast<T*>(slot.value);
}

/// The global, made like `global_mut`'s if it is missing. The reference is good until the next `set_global`.
template <typename T>
const T& global() {
    return global_mut<T>();
}

/// Sets or replaces the global, and tells its observers.
template <typename T>
void set_global(T value) {
    UpdateScope scope;
    detail::install_global(detail::global_slot<T>, new T(std::move(value)),
                           [](void* old) { delete static_cast<T*>(old); });
    detail::global_changed(detail::global_slot<T>);
}

/// Calls `change(global)`, returns its result, and tells the observers.
template <typename T, typename F>
auto update_global(F&& change) {
    UpdateScope scope;
    detail::global_changed(detail::global_slot<T>);
    return change(global_mut<T>());
}

/// Calls `f()` at the end of each update that set or updated the global.
template <typename T, typename F>
Subscription observe_global(F f) {
    return detail::global_observers().add(&detail::global_slot<T>,
                                          [f = std::move(f)](const void*) mutable { return f(), true; });
}

}  // namespace quorbin
