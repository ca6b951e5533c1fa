#pragma once

#include "latex/projection/offset.h"
#include "latex/projection/table/layout.h"
#include "platform/layout/geometry.h"
#include "tamsi/base/text/inline/leaf_geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quorbin::latex::projection {
class Projection;
}

// The horizontal rules and vertical bars of a tabular shown as a grid, placed where its cells were laid out
// rather than where the source would put them.

namespace quorbin::application::visual::rules {

/// One laid-out cell of a table.
struct Placed {
    /// In window coordinates.
    Bounds box;
    std::uint32_t row = 0;
    /// Its index among the cells of its row.
    std::uint32_t cell = 0;
    /// What of the table is seen, where its paint was clipped: a table wider than its frame scrolls sideways.
    std::optional<Bounds> shown;
};

/// Where a row or a column landed: its first and last pixel edges, when one of its cells was laid out.
struct Extent {
    std::optional<float> start;
    std::optional<float> end;
};

/// The positions of the boundaries around and between consecutive extents: one more than there are extents.
/// The outer ones stand a pixel outside the first and last extents, the inner ones halfway across each gap.
std::vector<std::optional<float>> edges(std::span<const Extent> extents);

/// The rectangles of the table's rules over its placed cells: the horizontal rules in the table's order, then
/// the bars of each row from left to right. They are cut to what the cells show of the table; a rule wholly
/// out of view is left out.
std::vector<Bounds> rules(const latex::projection::table::Table& table, std::span<const Placed> cells);

/// The rules of every table that has cells among the laid-out leaves.
std::vector<Bounds>
table_rules(const latex::projection::Projection& projection,
            const std::unordered_map<latex::projection::LeafKey, tamsi::base::text::LeafGeometry>& leaves);

}  // namespace quorbin::application::visual::rules
