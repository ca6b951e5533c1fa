#pragma once

#include <cstdint>
#include <utility>

namespace quorbin::application {

/// A value that counts its changes, so that work started before one can tell that it is out of date: it keeps
/// `stamp` when it starts and applies its result only if the stamp is still the same.
template <typename T>
class Stamped {
public:
    Stamped() = default;
    explicit Stamped(T value) : value_(std::move(value)) {}

    const T& value() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    std::uint64_t stamp() const { return stamp_; }

    /// Replaces the value and advances the stamp, even when the new value is equal: whoever set it knows
    /// better than work that began earlier. Returns whether the value differs.
    bool set(T value) {
        ++stamp_;
        const bool changed = !(value == value_);
        value_ = std::move(value);
        return changed;
    }

private:
    T value_{};
    std::uint64_t stamp_ = 0;
};

}  // namespace quorbin::application
