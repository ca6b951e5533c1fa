#pragma once

#include "latex/projection/projection.h"

#include <cstddef>
#include <utility>

// Where the visual editor shows a construct's markup as its source, and what a selection made with the keys
// may end in there.

namespace quorbin::latex::rules::selection {

/// Whether `at` lies in the chunk that the user edits as LaTeX ("Edit as LaTeX"): there the keys and the
/// pointer act on its characters, as in the source editor, and no construct's markup is kept whole.
bool edited_as_latex(const projection::Projection& projection, std::size_t at);

/// Whether the view shows the source at `at` as a construct's LaTeX, as it shows a chip's while the caret
/// touches it, where the keys keep that markup whole; never in the chunk `edited_as_latex`.
bool shown_as_source(const projection::Projection& projection, std::size_t at);

/// The selection from `anchor` to `head`, widened where it would cut the markup of a chip, a note, a link,
/// formatting or an inline formula shown as its source: an end inside that markup, or inside its text with
/// markup between it and the other end, goes to the construct's edge, the head the way it moved
/// (`forward`) and the anchor away from the head. Taken away, it leaves no command without its braces.
std::pair<std::size_t, std::size_t> keeping_markup(const projection::Projection& projection,
                                                   std::size_t anchor, std::size_t head, bool forward);

}  // namespace quorbin::latex::rules::selection
