#pragma once

#include <cstddef>

namespace quorbin::tamsi::base::input {

/// A block of buffer lines that can be folded. Its first and its last line stay visible.
struct FoldRange {
    size_t start_line = 0;
    size_t end_line = 0;

    bool hides(size_t line) const { return start_line < line && line < end_line; }

    bool operator==(const FoldRange&) const = default;
};

}  // namespace quorbin::tamsi::base::input
