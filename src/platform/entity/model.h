#pragma once

#include "platform/entity/entity.h"
#include "platform/entity/invoke.h"
#include "platform/window/window_handle.h"

#include <vector>

namespace quorbin {

/// The base of every entity. All of this may be used from the constructor on.
///
/// A callback given to these calls runs in an update of this entity, and never after it is gone, so it may
/// capture `this`. It can also be a member (`&Panel::changed`) or take the entity as its first parameter. It
/// may leave out the event, and in the `_in` forms the trailing `Context&`.
class Model {
public:
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    virtual ~Model();

    EntityId entity_id() const { return cell_->id; }

    /// Tells observers, and the windows that show this entity, that it changed. Notifications that are still
    /// queued merge into one.
    void notify() const { detail::notify(*cell_); }

    /// Queues `event` for those who subscribed to its type.
    template <typename Event>
    void emit(Event event) const {
        quorbin::defer([source = AnyWeakEntity(cell_), event = std::move(event)] {
            source.cell()->subscribers.call(type_id<Event>(), &event);
        });
    }

    /// Calls `f` after `other` has notified.
    template <typename Self, typename T, typename F>
    Subscription observe(this Self& self, const Entity<T>& other, F f) {
        return other.cell()->subscribers.add(
            type_id<detail::Notified>(),
            [call = self.callback(std::move(f))](const void*) mutable { return call(); });
    }

    /// Calls `f(event)` for each `Event` that `other` emits.
    template <typename Event, typename Self, typename T, typename F>
    Subscription subscribe(this Self& self, const Entity<T>& other, F f) {
        return other.cell()->subscribers.add(type_id<Event>(),
                                             [call = self.callback(std::move(f))](const void* event) mutable {
                                                 return call(*static_cast<const Event*>(event));
                                             });
    }
    template <typename Event, typename Self, typename T, typename F>
    Subscription subscribe_in(this Self& self, WindowHandle window, const Entity<T>& other, F f) {
        return other.cell()->subscribers.add(
            type_id<Event>(), [call = self.callback_in(window, std::move(f))](const void* event) mutable {
                return call(*static_cast<const Event*>(event));
            });
    }

    /// Calls `f` when the outermost update ends.
    template <typename Self, typename F>
    void defer(this Self& self, F f) {
        quorbin::defer(self.callback(std::move(f)));
    }
    template <typename Self, typename F>
    void defer_in(this Self& self, WindowHandle window, F f) {
        quorbin::defer(self.callback_in(window, std::move(f)));
    }

    /// `f` as a plain callable that updates this entity, and returns whether the entity was still there:
    /// `observe_global<Theme>(callback(&Panel::restyle))`, `after(delay, callback([this] { save(); }))`.
    template <typename Self, typename F>
    auto callback(this Self& self, F f) {
        return
            [weak = WeakEntity<Self>(self.Model::cell_), f = std::move(f)](auto&&... args) mutable -> bool {
                return weak.update([&](Self& entity) { (void)detail::call_on(entity, f, args...); });
            };
    }
    template <typename Self, typename F>
    auto callback_in(this Self& self, WindowHandle window, F f) {
        return [weak = WeakEntity<Self>(self.Model::cell_), window,
                f = std::move(f)](auto&&... args) mutable -> bool {
            Context* context = window.get();
            return context && weak.update([&](Self& entity) {
                (void)detail::call_on_with_some(entity, f, *context, args...);
            });
        };
    }

    /// Holds `subscription` for as long as this entity lives.
    void keep(Subscription subscription);

    detail::EntityCell* entity_cell() const { return cell_; }

protected:
    Model();

private:
    detail::EntityCell* cell_;
    std::vector<Subscription> kept_;
};

template <typename T>
WeakEntity<T> weak_from(const T* entity) {
    return WeakEntity<T>(entity->entity_cell());
}

/// Empty in the entity's destructor.
template <typename T>
Entity<T> entity_from(const T* entity) {
    return Entity<T>(entity->entity_cell());
}

/// Emitted by a menu, a popover or a notification that wants its owner to close it.
struct DismissEvent {};

// For listeners that are not entities themselves.

/// Calls `f()` after `entity` has notified.
template <typename T, typename F>
Subscription observe(const Entity<T>& entity, F f) {
    return entity.cell()->subscribers.add(type_id<detail::Notified>(),
                                          [f = std::move(f)](const void*) mutable { return f(), true; });
}

/// Calls `f(event)` for each `Event` that `entity` emits.
template <typename Event, typename T, typename F>
Subscription subscribe(const Entity<T>& entity, F f) {
    return entity.cell()->subscribers.add(type_id<Event>(), [f = std::move(f)](const void* event) mutable {
        return f(*static_cast<const Event*>(event)), true;
    });
}

/// Calls `f(entity)` once its last strong handle is gone, just before its destructor.
template <typename T, typename F>
Subscription observe_release(const Entity<T>& entity, F f) {
    auto* cell = entity.cell();
    return cell->subscribers.add(type_id<detail::Released>(), [cell, f = std::move(f)](const void*) mutable {
        return f(static_cast<T&>(*cell->model)), false;
    });
}

namespace detail {
/// Topics are entity types, and the payload is the new entity's `AnyEntity`.
Subscribers& new_entity_observers();
}  // namespace detail

/// Calls `f(const Entity<T>&)` for each `T` made from now on, at the end of the update that made it.
template <typename T, typename F>
Subscription observe_new(F f) {
    return detail::new_entity_observers().add(type_id<T>(), [f = std::move(f)](const void* entity) mutable {
        return f(static_cast<const AnyEntity*>(entity)->downcast<T>()), true;
    });
}

}  // namespace quorbin
