#pragma once

#include "support/saturating.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <limits>
#include <ostream>

namespace quorbin {

/// An offset, or a count, in one space of offsets: bytes of a text, bytes of one piece of it, UTF-16 units,
/// and so on, each named by its own `Space` tag. Offsets of one space add, subtract and compare; one of
/// another space, or a plain number, does neither, and becomes one only through the explicit constructor.
/// `value()` gives the number back, for indexing and for the calls that count in it.
template <typename Space, std::unsigned_integral Rep = std::size_t>
class Offset {
public:
    using Number = Rep;

    constexpr Offset() = default;
    /// Any integer, as in `Local{size}`; it must fit.
    template <std::integral From>
    constexpr explicit Offset(From value) : value_(static_cast<Rep>(value)) {}

    constexpr Rep value() const { return value_; }
    constexpr explicit operator Rep() const { return value_; }

    constexpr Offset& operator+=(Offset other) {
        value_ += other.value_;
        return *this;
    }
    constexpr Offset& operator-=(Offset other) {
        value_ -= other.value_;
        return *this;
    }
    constexpr Offset& operator++() {
        ++value_;
        return *this;
    }
    constexpr Offset& operator--() {
        --value_;
        return *this;
    }

    friend constexpr Offset operator+(Offset a, Offset b) { return a += b; }
    friend constexpr Offset operator-(Offset a, Offset b) { return a -= b; }
    friend constexpr auto operator<=>(Offset, Offset) = default;
    friend constexpr bool operator==(Offset, Offset) = default;

    friend std::ostream& operator<<(std::ostream& stream, Offset offset) { return stream << offset.value_; }

private:
    Rep value_ = 0;
};

/// `a - b`, stopping at 0.
template <typename Space, typename Rep>
constexpr Offset<Space, Rep> saturating_sub(Offset<Space, Rep> a, Offset<Space, Rep> b) {
    return a > b ? a - b : Offset<Space, Rep>{};
}

/// `a + b`, stopping at the largest offset.
template <typename Space, typename Rep>
constexpr Offset<Space, Rep> saturating_add(Offset<Space, Rep> a, Offset<Space, Rep> b) {
    const Rep sum = a.value() + b.value();
    return Offset<Space, Rep>{sum < a.value() ? std::numeric_limits<Rep>::max() : sum};
}

}  // namespace quorbin
