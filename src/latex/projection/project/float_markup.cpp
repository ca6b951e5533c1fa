#include "latex/projection/project/float.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::projection::project::floats {

namespace {

/// The word `word` at the front of `rest`, not followed by a letter.
bool take_word(std::string_view& rest, std::string_view word) {
    if (!rest.starts_with(word) || (rest.size() > word.size() && ascii::is_alpha(rest[word.size()]))) {
        return false;
    }
    rest.remove_prefix(word.size());
    return true;
}

void skip_blanks(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
}

void skip_white(std::string_view& rest) {
    rest = trim_start(rest);
}

void skip_bracket(std::string_view& rest) {
    if (const auto after = optional_bracket(rest)) {
        rest = *after;
    }
}

/// A balanced brace group at the front, backslash escapes honoured; with `one_line`, it may hold no line
/// break and no inner brace.
bool take_group(std::string_view& rest, bool one_line) {
    if (!rest.starts_with('{')) {
        return false;
    }
    int depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{') {
            if (one_line && depth > 0) {
                return false;
            }
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) {
                rest.remove_prefix(i + 1);
                return true;
            }
        } else if (one_line && (c == '\n' || c == '\r')) {
            return false;
        }
    }
    return false;
}

/// Past a `\\` or `\\*` and the spacing it may be given, in brackets on its line or at the start of the next.
void skip_line_break(std::string_view& rest) {
    rest.remove_prefix(2);
    if (rest.starts_with('*')) {
        rest.remove_prefix(1);
    }
    skip_blanks(rest);
    if (const auto after = optional_bracket(rest)) {
        rest = *after;
        return;
    }
    auto line = rest;
    if (!consume_prefix(line, "\r\n") && !consume_prefix(line, "\n")) {
        return;
    }
    skip_blanks(line);
    if (const auto after = optional_bracket(line)) {
        rest = *after;
    }
}

/// Past one command that only arranges the float's content, with its arguments: a size or a space, caption
/// settings or a length, the float's own `\begin` and `\end`, and the opening of a caption, whose text is
/// shown. False where `rest` starts with anything else.
bool skip_arranging_command(std::string_view& rest, std::string_view name) {
    static constexpr std::array sizes = {"\\centering",  "\\hfill",        "\\quad",    "\\qquad",
                                         "\\smallskip",  "\\medskip",      "\\bigskip", "\\tiny",
                                         "\\scriptsize", "\\footnotesize", "\\small",   "\\normalsize"};
    if (std::ranges::any_of(sizes, [&](std::string_view word) { return take_word(rest, word); })) {
        return true;
    }
    if (take_word(rest, "\\hspace") || take_word(rest, "\\vspace")) {
        if (rest.starts_with('*')) {
            rest.remove_prefix(1);
        }
        return take_group(rest, true);
    }
    if (take_word(rest, "\\captionsetup")) {
        skip_white(rest);
        skip_bracket(rest);
        return take_group(rest, false);
    }
    if (take_word(rest, "\\setlength")) {
        skip_white(rest);
        if (rest.starts_with('\\')) {
            std::size_t word = 1;
            while (word < rest.size() && (ascii::is_alpha(rest[word]) || rest[word] == '@')) {
                ++word;
            }
            rest.remove_prefix(word);
        } else if (!take_group(rest, false)) {
            return false;
        }
        skip_white(rest);
        return take_group(rest, false);
    }
    if (consume_prefix(rest, "\\begin{")) {
        if (!consume_prefix(rest, name) || !consume_prefix(rest, "}")) {
            return false;
        }
        skip_bracket(rest);
        return true;
    }
    if (consume_prefix(rest, "\\end{")) {
        return consume_prefix(rest, name) && consume_prefix(rest, "}");
    }
    if (rest.starts_with("\\caption") && !(rest.size() > 8 && ascii::is_alpha(rest[8]))) {
        auto after = rest.substr(8);
        skip_blanks(after);
        skip_bracket(after);
        skip_blanks(after);
        if (after.starts_with('{')) {
            rest = after.substr(1);
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string_view> optional_bracket(std::string_view text) {
    if (!text.starts_with('[')) {
        return std::nullopt;
    }
    const auto close = text.find(']');
    if (close == std::string_view::npos ||
        text.substr(1, close - 1).find_first_of("\r\n[") != std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(close + 1);
}

std::uint8_t float_markup(std::string_view text, std::string_view name) {
    std::uint8_t flags = 0;
    auto rest = text;
    while (true) {
        const auto white = rest.size() - trim_start(rest).size();
        if (count_occurrences(rest.substr(0, white), "\n") >= 2) {
            flags |= row_break;
        }
        rest.remove_prefix(white);
        if (rest.empty()) {
            return flags;
        }
        if (rest.starts_with("\\\\")) {
            skip_line_break(rest);
            flags |= row_break;
        } else if (take_word(rest, "\\par") || take_word(rest, "\\newline")) {
            flags |= row_break;
        } else if (rest.front() == '}' || rest.front() == '~') {
            rest.remove_prefix(1);
        } else if (rest.front() == '%') {
            // A "%" just before the end of its line only hides the line break.
            if (rest.size() > 1 && rest[1] != '\n' && rest[1] != '\r') {
                return unhidable;
            }
            rest.remove_prefix(1);
        } else if (!skip_arranging_command(rest, name)) {
            return unhidable;
        }
    }
}

}  // namespace quorbin::latex::projection::project::floats
