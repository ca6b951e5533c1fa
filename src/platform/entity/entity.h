#pragma once

#include "platform/entity/effects.h"
#include "platform/entity/handed_back.h"
#include "platform/entity/subscription.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorbin {

class Model;

/// Never reused while the program runs. Zero is no entity.
using EntityId = std::uint64_t;

namespace detail {

/// What all handles of one entity share. It outlives the entity while weak handles remain.
struct EntityCell {
    Model* model = nullptr;
    EntityId id = 0;
    TypeId type = nullptr;
    std::uint32_t strong = 1;
    std::atomic<std::uint32_t> weak = 1;  // The strong handles hold one between them.
    bool updating = false;
    bool notification_queued = false;
    std::uint64_t version = 0;       // How often it has notified.
    std::uint64_t read_in_span = 0;  // See `ReadTracker`.
    Subscribers subscribers;
};

struct Notified;
struct Released;

extern std::uint64_t current_read_span;
void record_read(EntityCell& cell);
void notify(EntityCell& cell);
void release(EntityCell* cell);
void release_weak(EntityCell* cell);

/// The update of one entity. Entering it twice is a mistake that ends the program.
class Lease {
public:
    explicit Lease(EntityCell& cell);
    ~Lease();

private:
    UpdateScope scope_;
    EntityCell& cell_;
};

/// Hands a new cell to the `Model` constructor that runs next.
class Construction {
public:
    explicit Construction(TypeId type);
    ~Construction();
    EntityCell* cell() const { return cell_; }

private:
    UpdateScope scope_;
    EntityCell* cell_;
    EntityCell* outer_;
};

/// What calling through a weak handle gives: whether it ran, or its result if it did.
template <typename R>
using IfAlive = std::conditional_t<std::is_void_v<R>, bool, std::optional<std::remove_cvref_t<R>>>;

}  // namespace detail

template <typename T>
class WeakEntity;

/// Shared ownership of an entity, on the main thread. May be empty. `T` need only be complete where it is
/// read or updated. The entity is destroyed at the end of the update in which its last such handle goes.
template <typename T>
class Entity {
public:
    Entity() = default;
    Entity(const Entity& other) : Entity(other.cell_) {}
    Entity(Entity&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    template <typename U>
        requires(!std::same_as<U, T> && std::derived_from<U, T>)
    Entity(const Entity<U>& other) : Entity(other.cell()) {}
    explicit Entity(detail::EntityCell* cell) : cell_(cell && cell->strong > 0 ? cell : nullptr) {
        if (cell_)
            ++cell_->strong;
    }
    Entity& operator=(Entity other) noexcept {
        std::swap(cell_, other.cell_);
        return *this;
    }
    ~Entity() {
        if (!cell_)
            return;
        if (detail::handed_back) [[unlikely]]
            detail::handed_back->entities.push_back(cell_);
        else if (--cell_->strong == 0)
            detail::release(cell_);
    }

    explicit operator bool() const { return cell_ != nullptr; }
    EntityId id() const { return cell_ ? cell_->id : 0; }
    WeakEntity<T> weak() const { return WeakEntity<T>(cell_); }

    /// Reading is always allowed. A window that reads an entity while it draws is drawn again when that
    /// entity notifies.
    const T& operator*() const {
        if (cell_->read_in_span != detail::current_read_span)
            detail::record_read(*cell_);
        return static_cast<const T&>(*cell_->model);
    }
    const T* operator->() const { return &**this; }

    /// Calls `change(entity, args...)`, which may be a member of `T`, and returns its result. The entity must
    /// not be in an update already. Nothing is redrawn unless `change` calls `notify()`.
    template <typename F, typename... Args>
    auto update(F&& change, Args&&... args) const {
        detail::Lease lease(*cell_);
        return std::invoke(change, static_cast<T&>(*cell_->model), std::forward<Args>(args)...);
    }
    bool is_updating() const { return cell_->updating; }

    void notify() const { detail::notify(*cell_); }

    /// This entity as the type it was made as; empty if that is not `U`.
    template <typename U>
    Entity<U> downcast() const {
        return Entity<U>(cell_ && cell_->type == type_id<U>() ? cell_ : nullptr);
    }

    template <typename U>
    bool operator==(const Entity<U>& other) const {
        return cell_ == other.cell();
    }

    detail::EntityCell* cell() const { return cell_; }

private:
    detail::EntityCell* cell_ = nullptr;
};

/// A handle that does not keep its entity alive. Other threads may hold and drop it, but not use it.
template <typename T>
class WeakEntity {
public:
    WeakEntity() = default;
    WeakEntity(const WeakEntity& other) : WeakEntity(other.cell_) {}
    WeakEntity(WeakEntity&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    WeakEntity(const Entity<T>& entity) : WeakEntity(entity.cell()) {}
    template <typename U>
        requires(!std::same_as<U, T> && std::derived_from<U, T>)
    WeakEntity(const WeakEntity<U>& other) : WeakEntity(other.cell()) {}
    explicit WeakEntity(detail::EntityCell* cell) : cell_(cell) {
        if (cell_)
            cell_->weak.fetch_add(1, std::memory_order_relaxed);
    }
    WeakEntity& operator=(WeakEntity other) noexcept {
        std::swap(cell_, other.cell_);
        return *this;
    }
    ~WeakEntity() {
        if (cell_)
            detail::release_weak(cell_);
    }

    /// Whether the entity still lives.
    explicit operator bool() const { return cell_ && cell_->strong > 0; }
    EntityId id() const { return cell_ ? cell_->id : 0; }
    /// Empty once the entity is gone.
    Entity<T> upgrade() const { return Entity<T>(cell_); }

    /// `Entity::update` if the entity lives. Returns whether it does, or the result as an optional.
    template <typename F, typename... Args>
    auto update(F&& change, Args&&... args) const {
        using R = std::invoke_result_t<F&, T&, Args...>;
        auto entity = upgrade();
        if (!entity)
            return detail::IfAlive<R>();
        if constexpr (std::is_void_v<R>) {
            entity.update(change, std::forward<Args>(args)...);
            return true;
        } else {
            return detail::IfAlive<R>(std::in_place, entity.update(change, std::forward<Args>(args)...));
        }
    }

    void notify() const {
        if (*this)
            detail::notify(*cell_);
    }

    template <typename U>
    bool operator==(const WeakEntity<U>& other) const {
        return cell_ == other.cell();
    }

    detail::EntityCell* cell() const { return cell_; }

private:
    detail::EntityCell* cell_ = nullptr;
};

using AnyEntity = Entity<Model>;
using AnyWeakEntity = WeakEntity<Model>;

/// Makes an entity. Its constructor counts as an update of it.
template <typename T, typename... Args>
Entity<T> make_entity(Args&&... args) {
    detail::Construction construction(type_id<T>());
    new T(std::forward<Args>(args)...);  // The cell owns it from the `Model` constructor on.
    return Entity<T>(construction.cell());
}

}  // namespace quorbin
