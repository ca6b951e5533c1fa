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

/// A shortest way from one list to the other (Myers, in linear space). The ops tile both lists in order, and
/// equal stretches alternate with changed ones. Once `time_limit` is up, the changed stretches that remain
/// come out coarser, but never wrong.
std::vector<DiffOp> diff(std::span<const std::string_view> old_tokens,
                         std::span<const std::string_view> new_tokens,
                         std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

/// The lines of `text`, each with its LF, CRLF or lone CR.
std::vector<std::string_view> line_tokens(std::string_view text);
/// The runs of white space in `text` and the runs of everything else.
std::vector<std::string_view> word_tokens(std::string_view text);

}  // namespace quorbin
