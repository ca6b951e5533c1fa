#pragma once

namespace quorbin::application::keymap {

/// After the components' keys, so that ours win where both bind one in the same context.
void install();

}  // namespace quorbin::application::keymap
