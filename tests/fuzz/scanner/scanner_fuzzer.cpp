// LaTeX source, through the scanner and what reads its tokens, and through the syntax tree.

#include "fuzz/require.h"
#include "latex/document/link.h"
#include "latex/index/sites.h"
#include "latex/labels/displays.h"
#include "latex/outline.h"
#include "latex/scanner/in_source.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "latex/syntax/parse.h"

#include <cstdint>
#include <span>
#include <string_view>

using namespace quorbin;
using fuzz::require;

namespace {

/// Tokens are never empty, lie inside the text and start in order.
void check_tokens(std::span<const latex::Token> tokens, std::string_view text) {
    // The part of the text where the next token may lie. Its end stays at the end of the text and
    // only its start moves.
    Range rest{0, text.size()};
    for (const auto& token : tokens) {
        require(rest.contains(token.span) && !token.span.empty());
        // The ranges of name and argument may be empty, and they are held to the text, not to the
        // span of their token.
        require(token.name.start <= token.name.end && token.name.end <= text.size());
        require(token.argument.start <= token.argument.end && token.argument.end <= text.size());
        // One past the start, not the end, so that tokens may nest or overlap but no two share a
        // start: after a token at 4 to 9, one at 5 to 7 passes and one at 4 to 5 fails.
        rest.start = token.span.start + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tokens = latex::scan(text);
    check_tokens(tokens, text);
    if (auto piece = latex::scan_piece(text))
        check_tokens(*piece, text);
    (void)latex::headings(text, tokens);
    (void)latex::math_of(text, tokens);
    (void)latex::in_source(text);
    (void)latex::extract_sites(text, "chapter.tex");
    (void)latex::labels::Displays::of_piece(text);
    (void)latex::includes::links_of(text);
    (void)latex::parse(text);
    return 0;
}
