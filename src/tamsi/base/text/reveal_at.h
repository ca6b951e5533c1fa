#pragma once

#include "platform/layout/geometry.h"

#include <memory>
#include <optional>

namespace quorbin::tamsi::base::text {

struct RevealReport {
    /// In the window.
    Bounds bounds;
    bool visible = false;
};

/// Asks the element that draws a text to bring one offset of it into view, and to say where that is.
struct RevealAt {
    std::shared_ptr<std::optional<RevealReport>> slot;
    size_t offset = 0;

    /// The last report of a frame counts.
    void report(Bounds bounds, bool visible) const { *slot = RevealReport{bounds, visible}; }
};

}  // namespace quorbin::tamsi::base::text
