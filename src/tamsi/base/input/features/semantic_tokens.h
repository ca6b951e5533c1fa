#pragma once

#include "platform/text/text_style.h"
#include "support/shared_string.h"
#include "tamsi/base/input/features/protocol.h"

#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

class HighlightStyleResolver;

/// A stretch of text that is highlighted by its meaning. Edits do not move it.
struct SemanticSpan {
    PositionRange range;
    SharedString highlight_name;

    bool operator==(const SemanticSpan&) const = default;
};

/// In the order of their starts. A token of a type that `legend` lacks is left out.
std::vector<SemanticSpan> decode_semantic_tokens(const lsp::SemanticTokensLegend& legend,
                                                 std::span<const lsp::SemanticToken> tokens);

/// The styles of those `tokens` that overlap `visible` and that `resolver` knows.
std::vector<Highlight> semantic_token_styles(std::span<const SemanticSpan> tokens, const Rope& text,
                                             Range visible, const HighlightStyleResolver& resolver);

}  // namespace quorbin::tamsi::base::input
