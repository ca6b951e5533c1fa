#pragma once

namespace quorbin::tamsi {

struct Theme;

/// Replaces the theme of the unstyled components with one made from `theme`.
void sync_base(const Theme& theme);

}  // namespace quorbin::tamsi
