#pragma once

#include "support/range.h"

#include <optional>
#include <string_view>
#include <vector>

/// The Unicode bidirectional algorithm (UAX #9).
namespace quorbin::bidi {

enum class Direction { LeftToRight, RightToLeft };

/// The bidirectional class NSM: an accent or a vowel sign that takes the direction of its letter.
bool is_nonspacing_mark(char32_t c);
/// The direction of a letter. Digits, spaces and punctuation have none.
std::optional<Direction> strong_direction(char32_t c);
/// That of the first character that has one, outside any isolate.
std::optional<Direction> first_strong_direction(std::string_view text);

/// Bytes that are laid out in one direction.
struct Run {
    Range range;
    bool rtl = false;

    bool operator==(const Run&) const = default;
};

/// The runs of one line from left to right. Without a `base`, the first strong character decides it.
std::vector<Run> visual_runs(std::string_view line, std::optional<Direction> base = std::nullopt);

}  // namespace quorbin::bidi
