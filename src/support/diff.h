#pragma once

#include "support/range.h"

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorbin {

/// One aligned stretch of two lists of tokens. The ranges hold indexes of tokens.
struct DiffOp {
    enum class Kind { Equal, Delete, Insert, Replace };

    Kind kind;
    Range old_range;
    Range new_range;

    bool operator==(const DiffOp&) const = default;
};

/// What a diff may spend. Once either is spent, the changed stretches that remain come out coarser, but never
/// wrong. Two long lists that share many tokens in another order cost about their length times the number of
/// edits, which a bound on the cost keeps to the same result on every machine.
struct DiffLimit {
    std::optional<std::chrono::milliseconds> time;
    /// Steps through the edit graph, over the whole diff.
    std::optional<size_t> cost;
};

/// A shortest way from one list to the other (Myers, in linear space), within `limit`. The ops tile both
/// lists in order, and equal stretches alternate with changed ones.
std::vector<DiffOp> diff(std::span<const std::string_view> old_tokens,
                         std::span<const std::string_view> new_tokens, DiffLimit limit = {});

/// The lines of `text`, each with its LF, CRLF or lone CR.
std::vector<std::string_view> line_tokens(std::string_view text);
/// The runs of white space in `text` and the runs of everything else.
std::vector<std::string_view> word_tokens(std::string_view text);

}  // namespace quorbin
