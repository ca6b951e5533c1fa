#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstddef>
#include <optional>

// What Enter and Shift+Enter may write inside a formula, where a paragraph break is an error and a line break
// of the text means something else than a row of the formula.

namespace quorbin::latex::rules::formula {

/// The end of the inline formula of chunk `chunk` that holds `start`..`end` within its delimiters.
std::optional<std::size_t> inline_end(const projection::Projection& projection, std::size_t chunk,
                                      std::size_t start, std::size_t end);

/// Enter, or Shift+Enter, with `start`..`end` inside a display formula of chunk `chunk`: in an environment of
/// rows, the row break that it takes; elsewhere a line break of the source where text stands on both sides of
/// it, and nothing where the line left would be blank, which ends the formula with an error. Nothing is
/// written in the display's own markup, nor where a row break would fall inside a group. None outside the
/// body of a display. A display that the view keeps no record of is read from the source: one between the
/// preambles' shorthands for a display's edges (`\be … \ee`), and where the chunk is `shown_as_source`, any,
/// as one in an environment that the view does not know.
std::optional<Edit> enter_in_display(const projection::Projection& projection, std::size_t chunk,
                                     std::size_t start, std::size_t end, bool shown_as_source);

}  // namespace quorbin::latex::rules::formula
