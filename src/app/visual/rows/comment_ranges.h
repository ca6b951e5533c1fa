#pragma once

#include "latex/projection/offset.h"
#include "platform/paint/color.h"

#include <memory>
#include <utility>
#include <vector>

namespace quorbin::application::visual::rows {

/// The review comments painted over the rows, and their colour.
struct CommentRanges {
    std::shared_ptr<const std::vector<std::pair<latex::projection::At, latex::projection::At>>> ranges =
        std::make_shared<std::vector<std::pair<latex::projection::At, latex::projection::At>>>();
    Hsla colour;

    /// Takes `ranges` and `colour`; false, and nothing changes, when they are what it holds.
    bool set(std::vector<std::pair<latex::projection::At, latex::projection::At>> ranges, Hsla colour);
};

}  // namespace quorbin::application::visual::rows
