#pragma once

#include "support/range.h"

#include <cstddef>
#include <vector>

namespace quorbin::latex::projection {
class Projection;
}

namespace quorbin::application::visual::input {

/// The source ranges of the figure and table floats of a chunk that no other construct encloses, in order:
/// the floats that the row's edit buttons stand for.
std::vector<Range> float_sources(const latex::projection::Projection& projection, std::size_t chunk);

}  // namespace quorbin::application::visual::input
