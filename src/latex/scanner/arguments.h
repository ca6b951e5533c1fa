#pragma once

#include "latex/scanner/token.h"

#include <span>
#include <string_view>
#include <vector>

namespace quorbin::latex {

/// Where the parameter text of a `\def` that starts at `position` ends: at the brace that opens the body, or,
/// where the line ends first, at that line's end, so that a half-typed `\def` does not take in a later
/// line's brace. A comment passes with its line's end, as TeX reads past them: `\def\foo#1%` followed by
/// `#2{...}` on the next line is one parameter text.
std::size_t parameter_text_end(std::string_view text, std::size_t position);

/// `range` of `text` without the white space at its ends.
Range trimmed(std::string_view text, Range range);

/// The pieces of `argument` that comments leave, as ranges of `text`: trimmed, the empty ones left out.
std::vector<Range> uncommented(std::string_view text, Range argument);
/// The comma-separated items of `argument` as ranges of `text`: trimmed, the empty ones left out, and no
/// comment taken for one.
std::vector<Range> split_args(std::string_view text, Range argument);
/// The labels that reference command `command` names in `argument`, as ranges of `text`: the items of a
/// list for the commands that take one (`lists_labels`), else the one name, trimmed; none for a blank one.
std::vector<Range> label_names(std::string_view text, std::string_view command, Range argument);

struct CommandArgument {
    std::string_view command;
    Range argument;
};

/// The arguments of the `Command` tokens whose name is `wanted`, such as `is_cite`, in text order.
std::vector<CommandArgument> command_args(std::span<const Token> tokens, std::string_view text,
                                          bool (*wanted)(std::string_view command));

}  // namespace quorbin::latex
