#pragma once

#include "platform/text/shaped_line.h"

namespace quorbin::tamsi::base::input {

float tab_stop_width(const Font& font, float font_size, size_t tab_size);

/// Where a tab that starts at `x` ends. A hair's breadth before a stop counts as at it, and a tab never has
/// no width.
double next_tab_stop(double x, double tab_width);

/// Moves what follows each tab to the next multiple of `tab_width`, if that is positive.
void expand_tabs(ShapedLine& line, float tab_width);

}  // namespace quorbin::tamsi::base::input
