#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "latex/rules/special.h"

#include <optional>
#include <string_view>

// What typing does at a selection of the rendered document.

namespace quorbin::latex::rules {

/// The edit for typing `text` over the selection; nothing when the source editor may type it itself. Letters
/// typed right after a control word start a word of their own unless `after_name` says that the user is
/// typing that name.
std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text,
                          special::AfterName after_name = special::AfterName::Word);

/// Plain text pasted over the selection, in a room of its own where the caret stands in a gap, and apart
/// from a control word before it.
Edit pasted_text(const projection::Projection& projection, Range selection, std::string_view text,
                 bool as_source);

/// Before an input method composes `text`: the room it goes into, or the selection taken out with the markup
/// it cuts kept.
std::optional<Edit> before_composition(const projection::Projection& projection, Range selection,
                                       std::string_view text);

}  // namespace quorbin::latex::rules
