/*
 * Applies small TeX rules to plain strings: stepping past blanks, names and line breaks, matching
 * braces, and escaping. The stepping functions take an offset and return one into the same text,
 * and no state is kept, so calls can be chained. Where a loop reads through `byte_at`, the NUL it
 * gets at the end fails the loop's test and stops it.
 */
#include "latex/scanner/lexical.h"

#include "support/ascii.h"
#include "support/range.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex {

size_t backslashes_before(std::string_view text, size_t position) {
    size_t count = 0;
    while (count < position && text[position - 1 - count] == '\\')
        ++count;
    return count;
}

// Backslashes pair off from the left: the `%` of `\%` is escaped, that of `\\%` is not.
bool is_escaped_at(std::string_view text, size_t position) {
    return backslashes_before(text, position) % 2 == 1;
}

size_t past_blanks(std::string_view text, size_t position) {
    while (ascii::is_blank(byte_at(text, position)))
        ++position;
    return position;
}

size_t past_letters(std::string_view text, size_t position) {
    while (ascii::is_alpha(byte_at(text, position)))
        ++position;
    return position;
}

// `\first` and `\fi@x` are other commands, so a letter or `@` after the match sends the search on
// from there.
std::optional<size_t> past_fi(std::string_view text, size_t position) {
    constexpr std::string_view fi = "\\fi";
    while ((position = text.find(fi, position)) != std::string_view::npos) {
        position += fi.size();
        const char next = byte_at(text, position);
        if (!ascii::is_alpha(next) && next != '@')
            return position;
    }
    return std::nullopt;
}

size_t past_character(std::string_view text, size_t position) {
    return utf8::decode(text, position).end();
}

size_t past_line_break(std::string_view text, size_t position) {
    const size_t line_feed = byte_at(text, position) == '\r' ? position + 1 : position;
    return byte_at(text, line_feed) == '\n' ? line_feed + 1 : position;
}

bool precedes_blank_line(std::string_view text, size_t line_feed) {
    size_t position = line_feed + 1;
    while (ascii::is_blank(byte_at(text, position)) || byte_at(text, position) == '\r')
        ++position;
    return byte_at(text, position) == '\n';
}

std::string_view leading_control_word(std::string_view text) {
    return text.starts_with('\\') ? slice(text, {1, past_letters(text, 1)}) : std::string_view();
}

// The leading brace makes the depth 1 and the return comes at 0, so the unsigned count cannot
// wrap. In `{a{b}c}d` it runs 1, 2, 1, 0, which gives `a{b}c` and `d`.
std::optional<BraceGroup> group(std::string_view text, Escapes escapes) {
    if (!text.starts_with('{'))
        return std::nullopt;
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && escapes == Escapes::Honoured)
            ++i;
        else if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return BraceGroup{slice(text, {1, i}), text.substr(i + 1)};
    }
    return std::nullopt;
}

// `open` must be the offset of a `{`: a `}` met first would wrap the unsigned depth.
std::optional<size_t> group_end(std::string_view text, size_t open) {
    size_t depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        switch (text[at]) {
        case '\\': ++at; break;
        // Without the clamp, a comment that ends the text would set `at` to `npos`, and the loop's
        // increment would wrap it to 0.
        case '%': at = std::min(text.find('\n', at), text.size()); break;
        case '{': ++depth; break;
        case '}':
            if (--depth == 0)
                return at + 1;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

bool is_comment_line(std::string_view line) {
    return byte_at(line, past_blanks(line, 0)) == '%';
}

// For two spaces, a line feed, a space and `x`, `spaces` is 2 and `next` is 4, so 4 is returned.
// With nothing after the line feed the answer is 2, and the line break stays.
size_t skipped_after_control_word(std::string_view after) {
    const size_t spaces = past_blanks(after, 0);
    const size_t next = past_blanks(after, past_line_break(after, spaces));
    return next < after.size() && !std::string_view("\n\r%").contains(after[next]) ? next : spaces;
}

std::string escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // These three cannot take a plain backslash: `\\` breaks the line, and `\^` and `\~` are
        // accents. The `{}` ends the command's name, so a letter or space after it stays separate.
        case '\\': escaped += "\\textbackslash{}"; break;
        case '^': escaped += "\\textasciicircum{}"; break;
        case '~': escaped += "\\textasciitilde{}"; break;
        default:
            if (is_escapable(c))
                escaped += '\\';
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace quorbin::latex
