/*
 * Keeps callbacks by topic and ends them safely even while they run. The list owns the subscribers
 * and a `Subscription` only points weakly at one, so dropping it marks the subscriber inactive,
 * and the next `add` removes it from the list.
 */
#include "platform/entity/subscription.h"

#include "platform/entity/handed_back.h"

#include <algorithm>
#include <utility>

namespace quorbin {

struct detail::Subscriber {
    TypeId topic;
    Subscribers::Callback callback;
    int calls_in_progress = 0;
    bool active = true;

    void end() {
        active = false;
        // A running callback must not be destroyed under itself; `call` ends it again once the
        // count is 0.
        if (calls_in_progress == 0)
            std::exchange(callback, nullptr);
    }
};

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    // `replaced` takes the old subscriber in the swap and ends it on return.
    Subscription replaced = std::move(other);
    std::swap(subscriber_, replaced.subscriber_);
    return *this;
}

Subscription::~Subscription() {
    if (detail::handed_back) {
        if (!subscriber_.expired())
            detail::handed_back->subscriptions.push_back(std::move(subscriber_));
    } else if (auto subscriber = subscriber_.lock()) {
        subscriber->end();
    }
}

void detail::end_subscriptions(std::vector<std::weak_ptr<Subscriber>> subscriptions) {
    for (const auto& subscription : subscriptions) {
        if (auto subscriber = subscription.lock())
            subscriber->end();
    }
}

Subscription Subscribers::add(TypeId topic, Callback callback) {
    std::erase_if(subscribers_, [](const auto& subscriber) { return !subscriber->active; });
    subscribers_.push_back(std::make_shared<detail::Subscriber>(topic, std::move(callback)));
    Subscription subscription;
    subscription.subscriber_ = subscribers_.back();
    return subscription;
}

void Subscribers::call(TypeId topic, const void* payload) {
    // The copy keeps the loop valid and the subscribers alive if a callback adds, drops or clears.
    for (const auto& subscriber : std::vector(subscribers_)) {
        if (subscriber->topic != topic || !subscriber->active)
            continue;
        ++subscriber->calls_in_progress;
        bool stays = subscriber->callback(payload);
        --subscriber->calls_in_progress;
        // In a nested call, an inner false at count 1 only deactivates; the outer return reaches 0
        // and frees the callback.
        if (!stays || !subscriber->active)
            subscriber->end();
    }
}

bool Subscribers::has(TypeId topic) const {
    return std::ranges::any_of(subscribers_,
                               [&](const auto& each) { return each->active && each->topic == topic; });
}

void Subscribers::clear() {
    for (const auto& subscriber : std::exchange(subscribers_, {}))
        subscriber->end();
}

}  // namespace quorbin
