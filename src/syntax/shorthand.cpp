#include "syntax/shorthand.h"

#include <algorithm>
#include <cstring>

namespace quorbin::syntax {
namespace {

/// Stands in for the bytes joined into a word. A digit, so that a command before it ends where it did.
constexpr char joined = '0';
/// The longest group of a script that is joined, between its braces.
constexpr size_t longest_script = 16;

bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/// A byte that the grammar's words take in and that no query picks out: letters and digits of any script, the
/// full stop, and the relations and marks that it otherwise reads as operators of their own.
bool is_prose(char c) {
    return is_alnum(c) || static_cast<unsigned char>(c) >= 0x80 || std::string_view(".<>|:!'").contains(c);
}

/// The length of the script that starts with the `_` or `^` at `at`: a letter or digit, or up to
/// `longest_script` of them in braces; 0 where none does, or the mark is a command's (`\_`).
size_t script_at(std::string_view text, size_t at) {
    if ((text[at] != '_' && text[at] != '^') || (at > 0 && text[at - 1] == '\\') || at + 1 >= text.size())
        return 0;
    if (is_alnum(text[at + 1]))
        return 2;
    if (text[at + 1] != '{')
        return 0;
    const size_t last = std::min(text.size(), at + 3 + longest_script);
    for (size_t i = at + 2; i < last; ++i) {
        if (text[i] == '}')
            return i > at + 2 ? i + 1 - at : 0;
        if (!is_alnum(text[i]))
            return 0;
    }
    return 0;
}

void write_latex(std::string_view text, Range range, char* out) {
    std::memcpy(out, text.data() + range.start, range.size());
    // A script that covers a byte of the range starts at most its longest before it.
    const size_t longest = longest_script + 3;
    size_t at = range.start >= longest ? range.start - longest + 1 : 0;
    for (; at < range.end; ++at) {
        if (const size_t length = script_at(text, at)) {
            for (size_t i = std::max(at, range.start); i < std::min(at + length, range.end); ++i)
                out[i - range.start] = joined;
            continue;
        }
        if (at >= range.start && text[at] == ' ' && at > 0 && at + 1 < text.size() &&
            is_prose(text[at - 1]) && is_prose(text[at + 1]))
            out[at - range.start] = joined;
    }
}

}  // namespace

Shorthand Shorthand::latex_highlighting() {
    return {.write = write_latex, .reach = longest_script + 4};
}

}  // namespace quorbin::syntax
