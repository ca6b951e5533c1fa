/*
 * Turns the delta-coded tokens of a language server into spans with absolute positions, and turns
 * the spans around the visible text into highlights. Decoding leaves the spans sorted by start,
 * and styling relies on that order, because it finds its first span by binary search and stops at
 * the first one past the visible end.
 */
#include "tamsi/base/input/features/semantic_tokens.h"

#include "tamsi/base/input/language/highlighter.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

Position start_of(const SemanticSpan& token) {
    return token.range.start;
}

}  // namespace

std::vector<SemanticSpan> decode_semantic_tokens(const lsp::SemanticTokensLegend& legend,
                                                 std::span<const lsp::SemanticToken> tokens) {
    const std::vector<SharedString> names(legend.token_types.begin(), legend.token_types.end());
    std::vector<SemanticSpan> spans;
    Position start;
    for (const auto& token : tokens) {
        start = {start.line + token.delta_line,
                 token.delta_start + (token.delta_line == 0 ? start.character : 0)};
        if (token.token_type < names.size())
            spans.push_back({{start, {start.line, start.character + token.length}}, names[token.token_type]});
    }
    // Only deltas that overflow put them out of order.
    std::ranges::stable_sort(spans, {}, start_of);
    return spans;
}

std::vector<Highlight> semantic_token_styles(std::span<const SemanticSpan> tokens, const Rope& text,
                                             Range visible, const HighlightStyleResolver& resolver) {
    if (tokens.empty())
        return {};
    const auto [first, end] = range_to_positions(text, visible);
    std::vector<Highlight> styles;
    // Searching from column 0 takes in tokens that begin left of `visible` on its first line.
    for (auto token = std::ranges::lower_bound(tokens, Position{first.line, 0}, {}, start_of);
         token != tokens.end() && token->range.start < end; ++token) {
        const Range range = positions_to_range(text, token->range);
        if (range.empty() || !range.overlaps(visible))
            continue;
        if (const auto style = resolver.style(token->highlight_name))
            styles.push_back({range, *style});
    }
    return styles;
}

}  // namespace quorbin::tamsi::base::input
