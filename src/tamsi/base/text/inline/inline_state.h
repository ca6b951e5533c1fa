#pragma once

#include "support/range.h"
#include "support/shared_string.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace quorbin::tamsi::base::text {

/// The name under which an editor learns where a text was laid out.
using LeafKey = std::uint64_t;

/// What a run of text keeps from frame to frame. Its owner and the elements that draw it share it, on the
/// main thread.
struct InlineState {
    /// The text last laid out.
    SharedString text;
    /// The part of `text` that is selected. It may be empty.
    std::optional<Range> selection;
    std::optional<LeafKey> leaf_key;
};

using SharedInlineState = std::shared_ptr<InlineState>;

}  // namespace quorbin::tamsi::base::text
