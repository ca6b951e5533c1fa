#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Replacing matches of the find bar through the source, leaving alone each match whose replacement would
// damage the document.

namespace quorbin::latex::rules::replace {

/// Why a match was left: 0 a formula or another atom (given by the caller), 1 the preamble, 2 a table's
/// grid, 3 hidden markup, 4 the LaTeX's balance.
using Reason = std::uint8_t;

struct Replaced {
    std::vector<Reason> left;
    std::optional<Edit> edit;
};

Replaced replace_each(const projection::Projection& projection, std::span<const Range> matches,
                      std::string_view text);

/// The notification for the matches left, or nothing when none was.
std::optional<std::string> left_message(std::span<const Reason> left);

}  // namespace quorbin::latex::rules::replace
