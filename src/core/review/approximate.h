#pragma once

#include "support/range.h"

#include <span>
#include <string_view>
#include <vector>

/// Edit distances, and searching with them.
namespace quorbin::core::review::fuzzy {

struct Hit {
    Range range;
    size_t distance;  ///< In characters, before the range was widened to whole words.
};

/// The Levenshtein distance in words.
size_t distance(std::span<const std::string_view> a, std::span<const std::string_view> b);

/// The stretches of `text` that are at most `limit` edits from `pattern`, in the order of their ends.
/// `limit` must be less than the pattern's length.
std::vector<Hit> search(std::string_view text, std::u32string_view pattern, size_t limit);

}  // namespace quorbin::core::review::fuzzy
