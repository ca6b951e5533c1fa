#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// TeX's smallest rules, for everything that reads or writes LaTeX by hand. Positions past the end are
// harmless.

namespace quorbin::latex {

/// The byte at `position`, or NUL past the end.
constexpr char byte_at(std::string_view text, std::size_t position) {
    return position < text.size() ? text[position] : '\0';
}

/// Whether `c` is special to TeX and prints as itself after a backslash.
constexpr bool is_escapable(char c) {
    return std::string_view("#$%&_{}").contains(c);
}

/// How many backslashes stand together right before `position`.
std::size_t backslashes_before(std::string_view text, std::size_t position);
/// Whether an odd number of backslashes stands right before `position`, so that they escape what is there.
bool is_escaped_at(std::string_view text, std::size_t position);

/// Past the spaces and tabs at `position`.
std::size_t past_blanks(std::string_view text, std::size_t position);
/// Past the ASCII letters at `position`: the end of a control word's name.
std::size_t past_letters(std::string_view text, std::size_t position);
/// Past the whole character at `position`.
std::size_t past_character(std::string_view text, std::size_t position);
/// Past the LF or CR LF at `position`, if there is one.
std::size_t past_line_break(std::string_view text, std::size_t position);
/// Whether the line after the line feed at `line_feed` is blank and ends with one too.
bool precedes_blank_line(std::string_view text, std::size_t line_feed);
/// Just past the first `\fi` at or after `position`, where TeX ends the text that an `\iffalse` skips;
/// conditionals in it do not nest. None when no `\fi` follows.
std::optional<std::size_t> past_fi(std::string_view text, std::size_t position);

/// The name of the control word that `text` starts with; empty if it starts with none.
std::string_view leading_control_word(std::string_view text);

/// Whether `\{` and `\}` count as braces.
enum class Escapes { Honoured, Ignored };

struct BraceGroup {
    std::string_view inner;
    /// What follows the closing brace.
    std::string_view rest;
};

/// The brace group that `text` starts with, if it closes. Comments and blank lines mean nothing here.
std::optional<BraceGroup> group(std::string_view text, Escapes escapes);

/// Just after the `}` that closes the group opening at `open`; none if it runs to the text's end. Escaped
/// characters and comments don't count.
std::optional<std::size_t> group_end(std::string_view text, std::size_t open);

/// Whether `%` is the first character of `line` other than spaces and tabs.
bool is_comment_line(std::string_view line);

/// How many bytes of the text after a control word TeX skips: spaces, and one line break unless a blank line
/// or a comment follows.
std::size_t skipped_after_control_word(std::string_view after);

/// LaTeX source that prints `text`.
std::string escape(std::string_view text);

}  // namespace quorbin::latex
