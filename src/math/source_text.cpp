#include "math/source_text.h"

#include "latex/scanner/lexical.h"
#include "latex/scanner/live_text.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <fmt/format.h>

namespace quorbin::math {
namespace {

/// Past the character at `at`: with what it escapes if it is a backslash, with its comment if it starts one.
size_t step(std::string_view text, size_t at) {
    if (text[at] == '%')
        return line_end(text, at) + 1;
    return at + (text[at] == '\\' ? 2 : 1);
}

/// The first place outside comments and escapes where the rest of the text is `wanted`.
std::optional<size_t> find_live(std::string_view text, auto wanted) {
    for (size_t at = 0; at < text.size(); at = step(text, at)) {
        if (wanted(text.substr(at)))
            return at;
    }
    return std::nullopt;
}

/// What follows white space and an optional argument.
std::string_view past_option(std::string_view text) {
    text = trim_start(text);
    const size_t close = text.starts_with('[') ? text.find(']') : text.npos;
    return close == text.npos ? text : text.substr(close + 1);
}

}  // namespace

std::string_view uncommented(std::string_view line) {
    return line.substr(
        0, find_live(line, [](std::string_view rest) { return rest[0] == '%'; }).value_or(line.size()));
}

std::optional<size_t> header_end(std::string_view text, std::string_view name) {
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

std::optional<size_t> caption_at(std::string_view text) {
    return latex::caption_at(text);
}

std::optional<std::string_view> algorithm_label(std::string_view text) {
    const auto at = caption_at(text);
    if (!at)
        return std::nullopt;
    const std::string_view arguments = without_prefix(text.substr(*at), "\\caption");
    const auto caption = latex::group(trim_start(past_option(arguments)), latex::Escapes::Honoured);
    if (!caption)
        return std::nullopt;
    const std::string_view after = trim_start(caption->rest);
    const std::string_view region = after.starts_with("\\label") ? after : caption->inner;
    latex::Scanner scanner(region);
    while (const auto token = scanner.next()) {
        if (token->kind == latex::TokenKind::Command && slice(region, token->name) == "label")
            return trim(slice(region, token->argument));
    }
    return std::nullopt;
}

std::optional<Range> argument_range(std::string_view text, std::string_view command) {
    return latex::argument_range(text, command);
}

}  // namespace quorbin::math
