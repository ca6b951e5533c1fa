#pragma once

#include "latex/projection/view.h"
#include "support/range.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::latex::projection {

/// The chunk-local source of a statement's note, as `\begin{lemma}[Zorn]` has it; the title shows it as it
/// is written. None for a frame, whose title comes from elsewhere.
std::optional<Range> note_source(const block::Callout& callout, std::string_view chunk_text);

/// The notes of every statement among `blocks` and the blocks they hold, in source order.
std::vector<Range> note_sources(const std::vector<Block>& blocks, std::string_view chunk_text);

}  // namespace quorbin::latex::projection
