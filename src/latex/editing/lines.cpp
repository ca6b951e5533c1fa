/*
 * Finds line bounds, line breaks and indentation by searching the text around an offset, so no
 * call depends on an earlier one. Lines come back as views into the caller's text, line breaks as
 * static strings.
 */
#include "latex/editing/lines.h"

#include "latex/scanner/lexical.h"
#include "support/strings.h"

namespace quorbin::latex::editing {

namespace {

std::string_view break_ending_at(std::string_view text, size_t line_feed) {
    return slice_to(text, line_feed).ends_with('\r') ? "\r\n" : "\n";
}

}  // namespace

size_t line_end(std::string_view text, size_t offset) {
    return without_suffix(slice_to(text, quorbin::line_end(text, offset)), "\r").size();
}

Range line_at(std::string_view text, size_t offset) {
    return {line_start(text, offset), line_end(text, offset)};
}

std::string_view line_end_at(std::string_view text, size_t offset) {
    if (const auto next = line_after(text, offset))
        return next->line_break;
    // The last line has no LF of its own, so this looks at the one just before it. In a text
    // without any, the offset saturates to 0, no CR precedes it and the result is LF.
    return break_ending_at(text, saturating_sub(line_start(text, offset), 1));
}

std::optional<std::string_view> line_before(std::string_view text, size_t offset) {
    const size_t start = line_start(text, offset);
    if (start == 0)
        return std::nullopt;
    return slice(text, {line_start(text, start - 1), start - 1});
}

std::optional<NextLine> line_after(std::string_view text, size_t offset) {
    const size_t line_feed = text.find('\n', offset);
    if (line_feed == std::string_view::npos)
        return std::nullopt;
    return NextLine{line_feed + 1, break_ending_at(text, line_feed)};
}

size_t line_indent(std::string_view line) {
    return indentation(line).size();
}

size_t shared_indent(std::span<const std::string_view> lines) {
    std::optional<std::string_view> shared;
    for (const auto line : lines) {
        if (is_blank(line))
            continue;
        // The first line that is not blank gives its whole indentation and later ones shorten it:
        // a tab and two spaces against a tab and one space leave 2.
        const size_t size =
            shared ? common_prefix_size(*shared, line) : line.size() - trim_start(line).size();
        shared = slice_to(line, size);
    }
    return shared.value_or("").size();
}

size_t last_selected(std::string_view text, Range selection) {
    return slice(text, selection).ends_with('\n') ? selection.end - 1 : selection.end;
}

std::string_view uncommented(std::string_view line) {
    for (size_t at = line.find('%'); at != std::string_view::npos; at = line.find('%', at + 1)) {
        const auto before = slice_to(line, at);
        // `50\% of % x` gives `50\% of `, with the escaped sign kept.
        if (!is_escaped_at(line, at))
            return before;
    }
    return line;
}

}  // namespace quorbin::latex::editing
