/*
 * Reads the LaTeX of a float by matching prefixes and balanced groups rather than parsing it
 * whole. One path steps over `\begin{...}` and its placement to define the shown number at the
 * head of the body; the other starts at the caption and looks for a label's key. Only `numbered`
 * builds a new string.
 */
#include "math/source_text.h"

#include "latex/scanner/lexical.h"
#include "latex/scanner/live_text.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <fmt/format.h>

namespace quorbin::math {
namespace {

/// What follows white space and an optional argument.
std::string_view past_option(std::string_view text) {
    text = trim_start(text);
    // Without a closing bracket nothing but the white space is skipped.
    const size_t close = text.starts_with('[') ? text.find(']') : text.npos;
    return close == text.npos ? text : text.substr(close + 1);
}

}  // namespace

std::optional<size_t> header_end(std::string_view text, std::string_view name) {
    // The offset is what is left after subtracting the body's length: `\begin{algorithm}[t]X` has
    // 21 characters and a body of 1, which gives 20.
    const auto rest = strip_prefix(text, fmt::format("\\begin{{{}}}", name));
    return rest ? std::optional(text.size() - past_option(*rest).size()) : std::nullopt;
}

std::string numbered(std::string_view source, std::string_view number) {
    const Range start = range_in(source, trim_start(source));
    for (const std::string_view name : {"algorithm", "algorithm*"}) {
        // The second counter is algorithm2e's.
        if (const auto end = header_end(slice(source, start), name))
            return fmt::format(R"({0}\def\thealgorithm{{{1}}}\def\thealgocf{{{1}}}{2})",
                               slice_to(source, start.start + *end), number,
                               slice_from(source, start.start + *end));
    }
    return std::string(source);
}

std::optional<std::string_view> algorithm_label(std::string_view text) {
    const auto at = latex::caption_at(text);
    if (!at)
        return std::nullopt;
    const std::string_view arguments = without_prefix(text.substr(*at), "\\caption");
    const auto caption = latex::group(trim_start(past_option(arguments)), latex::Escapes::Honoured);
    if (!caption)
        return std::nullopt;
    const std::string_view after = trim_start(caption->rest);
    // A label right after the caption is preferred to one inside it.
    const std::string_view region = after.starts_with("\\label") ? after : caption->inner;
    latex::Scanner scanner(region);
    while (const auto token = scanner.next()) {
        if (token->kind == latex::TokenKind::Command && slice(region, token->name) == "label")
            return trim(slice(region, token->argument));
    }
    return std::nullopt;
}

}  // namespace quorbin::math
