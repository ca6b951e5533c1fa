/*
 * Cuts command arguments into ranges of the text they stand in. uncommented drops comments,
 * split_args divides what remains at commas, and label_names uses that only for commands that take
 * a list. Pieces are handled as views and turned back into offsets by range_in, so each view must
 * lie within `text` itself, not in a copy.
 */
#include "latex/scanner/arguments.h"

#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex {

std::size_t parameter_text_end(std::string_view text, std::size_t position) {
    while (position < text.size()) {
        switch (text[position]) {
        case '{':
        case '\r':
        case '\n': return position;
        // The line break is passed as well, since reading it here would end the parameter text.
        case '%': position = past_line_break(text, line_end(text, position)); break;
        // A control symbol such as `\{` or `\%` is neither the body's brace nor a comment.
        case '\\': position = past_character(text, position + 1); break;
        default: ++position;
        }
    }
    return text.size();
}

Range trimmed(std::string_view text, Range range) {
    return range_in(text, trim(slice(text, range)));
}

std::vector<Range> uncommented(std::string_view text, Range argument) {
    std::vector<Range> pieces;
    const auto add = [&](Range piece) {
        if (const Range kept = trimmed(text, piece); !kept.empty())
            pieces.push_back(kept);
    };
    std::size_t start = argument.start;
    for (std::size_t i = argument.start; i < argument.end; ++i) {
        if (text[i] == '\\') {
            // Skips the escaped byte, so that `\%` does not start a comment.
            ++i;
        } else if (text[i] == '%') {
            add({start, i});
            // For `a,%x` with `b` on the next line the pieces are `a,` and `b`: the second starts
            // at the line break, which trimming removes. The bound stops a comment that runs on
            // past the argument from taking the loop beyond it.
            i = std::min(line_end(text, i), argument.end);
            start = i;
        }
    }
    add({start, argument.end});
    return pieces;
}

std::vector<Range> split_args(std::string_view text, Range argument) {
    std::vector<Range> items;
    for (const Range piece : uncommented(text, argument))
        for (const std::string_view item : split_trimmed(slice(text, piece), ','))
            items.push_back(range_in(text, item));
    return items;
}

std::vector<Range> label_names(std::string_view text, std::string_view command, Range argument) {
    if (lists_labels(command))
        return split_args(text, argument);
    const Range name = trimmed(text, argument);
    return name.empty() ? std::vector<Range>{} : std::vector{name};
}

std::vector<CommandArgument> command_args(std::span<const Token> tokens, std::string_view text,
                                          bool (*wanted)(std::string_view command)) {
    std::vector<CommandArgument> arguments;
    for (const Token& token : tokens) {
        // A view into `text`, so the collected arguments are valid only as long as its bytes are.
        const std::string_view command = slice(text, token.name);
        if (token.kind == TokenKind::Command && wanted(command))
            arguments.push_back({command, token.argument});
    }
    return arguments;
}

}  // namespace quorbin::latex
