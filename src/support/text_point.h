#pragma once

#include <compare>
#include <cstddef>

namespace quorbin {

/// A place in a text, counted from 0: the line, and the bytes before it in that line.
struct TextPoint {
    size_t row = 0;
    size_t column = 0;

    friend constexpr auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

/// Which way a position goes when it cannot stay where it is.
enum class Bias { Left, Right };

}  // namespace quorbin
