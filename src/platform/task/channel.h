#pragma once

#include "platform/task/task.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorbin {

namespace detail {

template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::deque<T> values;
    std::optional<Waker> waiter;
    bool has_senders = true;
    bool has_receiver = true;

    /// The receiver's wake, taken with the mutex held and called once it is let go: the receiver, taking a
    /// value on the main thread, would otherwise wait on the mutex for as long as a sender is in the wake, or
    /// waiting for a processor in it. The wake holds nothing of the channel's, and resumes only the
    /// suspension that it was made for, so a receiver gone meanwhile is never touched.
    std::optional<Waker> take_waiter() { return std::exchange(waiter, std::nullopt); }
};

}  // namespace detail

/// The sending end of a channel. It can be copied, and used on any thread.
template <typename T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state)
        : end_(std::make_shared<End>(std::move(state))) {}

    /// Never blocks. False if the receiver is gone.
    bool send(T value) const {
        if (!end_)
            return false;
        auto& state = *end_->state;
        std::optional<detail::Waker> waker;
        {
            std::lock_guard lock(state.mutex);
            if (!state.has_receiver)
                return false;
            state.values.push_back(std::move(value));
            waker = state.take_waiter();
        }
        if (waker)
            waker->wake();
        return true;
    }

    explicit operator bool() const { return end_ != nullptr; }

private:
    struct End {
        std::shared_ptr<detail::ChannelState<T>> state;
        ~End() {
            std::optional<detail::Waker> waker;
            {
                std::lock_guard lock(state->mutex);
                state->has_senders = false;
                waker = state->take_waiter();
            }
            if (waker)
                waker->wake();
        }
    };
    std::shared_ptr<End> end_;
};

/// The receiving end of a channel, for one task on the main thread.
template <typename T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver other) noexcept {
        std::swap(state_, other.state_);
        std::swap(taken_in_a_row_, other.taken_in_a_row_);
        return *this;
    }
    ~Receiver() {
        if (!state_)
            return;
        std::deque<T> unread;  // Destroyed outside the lock: a value may hold a sender.
        std::lock_guard lock(state_->mutex);
        state_->has_receiver = false;
        unread.swap(state_->values);
    }

    /// The oldest value, if one is waiting.
    std::optional<T> try_receive() {
        std::lock_guard lock(state_->mutex);
        if (state_->values.empty())
            return std::nullopt;
        std::optional<T> value(std::in_place, std::move(state_->values.front()));
        state_->values.pop_front();
        return value;
    }

    /// `while (auto value = co_await receiver.receive())`: none once all senders are gone and all is read.
    /// A value that is waiting is taken at once, but after `most_in_a_row` of them without a wait the task
    /// lets the main queue have a turn first: senders that keep up with it would otherwise hold the main
    /// thread, and all that waits for it, to that one loop for good.
    auto receive() {
        struct Awaiter {
            Receiver& receiver;
            bool await_ready() const { return false; }
            bool await_suspend(std::coroutine_handle<>) {
                auto& state = *receiver.state_;
                {
                    std::lock_guard lock(state.mutex);
                    if (state.values.empty()) {
                        receiver.taken_in_a_row_ = 0;
                        if (!state.has_senders)
                            return false;
                        state.waiter = detail::Waker::current();
                        return true;
                    }
                }
                if (++receiver.taken_in_a_row_ < most_in_a_row)
                    return false;
                receiver.taken_in_a_row_ = 0;
                detail::Waker::current().wake();
                return true;
            }
            std::optional<T> await_resume() { return receiver.try_receive(); }
        };
        return Awaiter{*this};
    }

private:
    static constexpr int most_in_a_row = 64;

    std::shared_ptr<detail::ChannelState<T>> state_;
    /// Values that `receive` gave without letting the main queue run.
    int taken_in_a_row_ = 0;
};

/// An unbounded queue into a task: `auto [sender, receiver] = channel<Path>();`
template <typename T>
std::pair<Sender<T>, Receiver<T>> channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

/// The first value that is sent; none if every sender goes without sending.
template <typename T>
Task<std::optional<T>> first_of(Receiver<T> receiver) {
    co_return co_await receiver.receive();
}

}  // namespace quorbin
