#pragma once

#include <concepts>
#include <cstddef>
#include <limits>
#include <utility>

namespace quorbin {

/// `a - b`, stopping at 0.
constexpr size_t saturating_sub(size_t a, size_t b) {
    return a > b ? a - b : 0;
}

/// `a + b`, stopping at the largest size.
constexpr size_t saturating_add(size_t a, size_t b) {
    return a + b < a ? std::numeric_limits<size_t>::max() : a + b;
}

/// `offset + delta`, stopping at 0 and at the largest size.
constexpr size_t offset_by(size_t offset, ptrdiff_t delta) {
    const auto bits = static_cast<size_t>(delta);
    return delta < 0 ? saturating_sub(offset, 0 - bits) : saturating_add(offset, bits);
}

/// `a - b` with its sign.
constexpr ptrdiff_t signed_diff(size_t a, size_t b) {
    return static_cast<ptrdiff_t>(a - b);
}

constexpr size_t abs_diff(size_t a, size_t b) {
    return a > b ? a - b : b - a;
}

/// The `To` nearest to `value`.
template <std::integral To, std::integral From>
constexpr To saturating_cast(From value) {
    using Limits = std::numeric_limits<To>;
    if (std::cmp_less(value, Limits::min()))
        return Limits::min();
    return std::cmp_greater(value, Limits::max()) ? Limits::max() : static_cast<To>(value);
}

/// `value` cut towards zero and limited to what `To` holds. NaN gives 0.
template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From value) {
    using Limits = std::numeric_limits<To>;
    if (value != value)
        return 0;
    if (value <= static_cast<From>(Limits::min()))
        return Limits::min();
    return value >= static_cast<From>(Limits::max()) ? Limits::max() : static_cast<To>(value);
}

}  // namespace quorbin
