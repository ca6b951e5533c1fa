#include "latex/scanner/arguments.h"

#include "support/strings.h"

namespace quorbin::latex {

Range trimmed(std::string_view text, Range range) {
    return range_in(text, trim(slice(text, range)));
}

std::vector<Range> split_args(std::string_view text, Range argument) {
    std::vector<Range> items;
    for (const std::string_view item : split_trimmed(slice(text, argument), ','))
        items.push_back(range_in(text, item));
    return items;
}

std::vector<CommandArgument> command_args(std::span<const Token> tokens, std::string_view text,
                                          bool (*wanted)(std::string_view command)) {
    std::vector<CommandArgument> arguments;
    for (const Token& token : tokens) {
        const std::string_view command = slice(text, token.name);
        if (token.kind == TokenKind::Command && wanted(command))
            arguments.push_back({command, token.argument});
    }
    return arguments;
}

}  // namespace quorbin::latex
