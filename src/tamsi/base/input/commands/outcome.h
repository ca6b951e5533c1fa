#pragma once

namespace quorbin::tamsi::base::input {

/// Whether an action ends at the input, or goes on to the elements around it.
enum class [[nodiscard]] Outcome { Handled, Propagate };

}  // namespace quorbin::tamsi::base::input
