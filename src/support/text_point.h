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

/// A replacement that was made in a text, as offsets and as points: the form in which syntax trees and the
/// text input both follow an edit. Columns count bytes.
struct InputEdit {
    size_t start = 0;
    size_t old_end = 0;
    size_t new_end = 0;
    TextPoint start_point;
    TextPoint old_end_point;
    TextPoint new_end_point;

    bool operator==(const InputEdit&) const = default;
};

/// Which way a position goes when it cannot stay where it is.
enum class Bias { Left, Right };

}  // namespace quorbin
