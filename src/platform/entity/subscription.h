#pragma once

#include "platform/entity/type_id.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorbin {

namespace detail {
struct Subscriber;
}

/// Keeps a callback registered. It may be dropped from inside that callback.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();

    /// Leaves the callback registered for as long as what it listens to, and the entity that listens, live.
    void detach() { subscriber_.reset(); }
    explicit operator bool() const { return !subscriber_.expired(); }

private:
    friend class Subscribers;
    std::weak_ptr<detail::Subscriber> subscriber_;
};

/// Callbacks by topic, called in the order they were added.
class Subscribers {
public:
    /// Gets the topic's payload, and returns whether it wants to be called again.
    using Callback = std::move_only_function<bool(const void* payload)>;

    Subscription add(TypeId topic, Callback callback);
    /// Callbacks added meanwhile wait for the next call; ones dropped meanwhile are skipped.
    void call(TypeId topic, const void* payload = nullptr);
    bool has(TypeId topic) const;
    void clear();

private:
    std::vector<std::shared_ptr<detail::Subscriber>> subscribers_;
};

}  // namespace quorbin
