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

namespace {

/// Past the one bracketed optional argument that may stand between a command's name and its argument at
/// `at`, as the short title of `\title[Short]{Long}`; none when no "{" follows.
std::optional<std::size_t> argument_start(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '[') {
        const std::size_t close = text.find(']', at);
        if (close == std::string_view::npos)
            return std::nullopt;
        at = close + 1;
    }
    return at < text.size() && text[at] == '{' ? std::optional(at + 1) : std::nullopt;
}

}  // namespace

std::optional<Range> argument_range(std::string_view text, std::string_view command) {
    std::optional<std::size_t> opened;
    find_live(text, [&](std::string_view rest) {
        if (!rest.starts_with('\\') || leading_control_word(rest) != command)
            return false;
        opened = argument_start(rest, command.size() + 1);
        if (opened)
            *opened += text.size() - rest.size();
        return opened.has_value();
    });
    if (!opened)
        return std::nullopt;
    const std::size_t start = *opened;
    int depth = 1;
    const auto size = find_live(text.substr(start), [&](std::string_view rest) {
        depth += (rest[0] == '{') - (rest[0] == '}');
        return depth == 0;
    });
    return size ? std::optional(Range::sized(start, *size)) : std::nullopt;
}

}  // namespace quorbin::latex
