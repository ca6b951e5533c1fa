#pragma once

namespace quorbin::tamsi {

/// Starts the whole component library, in the light theme. Call it once, before the first window opens.
void init();

}  // namespace quorbin::tamsi
