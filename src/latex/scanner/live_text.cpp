#include "latex/scanner/live_text.h"

#include "latex/scanner/lexical.h"
#include "support/strings.h"

#include <fmt/format.h>

namespace quorbin::latex {
namespace {

/// Past the character at `at`: with what it escapes if it is a backslash, with its comment if it starts one.
std::size_t step(std::string_view text, std::size_t at) {
    if (text[at] == '%')
        return line_end(text, at) + 1;
    return at + (text[at] == '\\' ? 2 : 1);
}

/// The first place outside comments and escapes where the rest of the text is `wanted`.
std::optional<std::size_t> find_live(std::string_view text, auto wanted) {
    for (std::size_t at = 0; at < text.size(); at = step(text, at)) {
        if (wanted(text.substr(at)))
            return at;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> caption_at(std::string_view text) {
    return find_live(text, [](std::string_view rest) { return leading_control_word(rest) == "caption"; });
}

std::optional<Range> argument_range(std::string_view text, std::string_view command) {
    const std::string opening = fmt::format("\\{}{{", command);
    const auto at = find_live(text, [&](std::string_view rest) { return rest.starts_with(opening); });
    if (!at)
        return std::nullopt;
    const std::size_t start = *at + opening.size();
    int depth = 1;
    const auto size = find_live(text.substr(start), [&](std::string_view rest) {
        depth += (rest[0] == '{') - (rest[0] == '}');
        return depth == 0;
    });
    return size ? std::optional(Range::sized(start, *size)) : std::nullopt;
}

}  // namespace quorbin::latex
