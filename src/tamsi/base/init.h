#pragma once

namespace quorbin::tamsi::base {

/// Starts the unstyled components: reads the desktop's settings, registers their actions and binds their
/// keys. Call it once, before the first window opens.
void init();

}  // namespace quorbin::tamsi::base
