#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin::core::history {

enum class LineKind { Same, Added, Removed };

struct DiffLine {
    std::optional<size_t> old_number;  ///< From 1; none for an added line.
    std::optional<size_t> new_number;  ///< From 1; none for a removed line.
    std::string text;                  ///< Without its line end.
    LineKind kind = LineKind::Same;

    bool operator==(const DiffLine&) const = default;
};

/// A run of unchanged lines that is not shown.
struct Skipped {
    size_t count = 0;

    bool operator==(const Skipped&) const = default;
};

using Row = std::variant<DiffLine, Skipped>;

/// The lines that differ, with `context` unchanged lines on each side of them and the rest folded away.
/// Removed lines precede the ones that replace them. Line ends count in the comparison. Two long texts that
/// would take long to compare come out coarser: larger stretches removed and added. Once `stop` is
/// requested, the rows that come are only a beginning of the diff.
std::vector<Row> diff(std::string_view old_text, std::string_view new_text, size_t context = 3,
                      std::stop_token stop = {});

}  // namespace quorbin::core::history
