/*
 * Colours BibTeX text without ever failing on it. The text is cut at each line that starts an
 * entry, and a `Highlighter` reads every stretch on its own, so an unclosed brace cannot colour
 * the entries after it. Within a stretch the position only moves forward and `take` alone adds
 * highlights, which keeps them sorted and disjoint. The overload for a `Rope` does the same for a
 * window around the range asked for and moves the results back to the offsets of the whole text.
 */
#include "latex/bibtex/highlight.h"

#include "latex/bibtex/reader.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/rope.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::bibtex {
namespace {

// `@` is not among the excluded characters, so `@article` is one word and `entry` compares types
// with their `@`.
bool in_word(char32_t c) {
    return !ascii::is_whitespace(c) && !std::u32string_view(U"\"#%(),={}").contains(c);
}

/// Highlights the text from one line that starts an entry up to the next such line.
class Highlighter {
public:
    // The text is cut only at its end, so positions remain offsets into the whole text.
    Highlighter(std::string_view text, Range stretch, std::vector<Highlight>& found)
        : text_(slice_to(text, stretch.end)), position_(stretch.start), found_(found) {}

    void run() {
        while (skip_space_and_comments()) {
            if (peek() == '@')
                entry();
            else
                take(std::min(text_.find_first_of("@\n", position_), text_.size()), "comment");
        }
    }

private:
    char peek() const { return byte_at(text_, position_); }
    size_t word_end() const { return utf8::skip_while(text_, position_, in_word); }

    /// Moves on to `end`, and returns the text that it gave the capture.
    std::string_view take(size_t end, std::string_view capture) {
        const Range range{std::exchange(position_, end), end};
        if (!range.empty())
            found_.push_back({range, capture});
        return slice(text_, range);
    }

    /// Whether any text is left.
    bool skip_space_and_comments() {
        while (true) {
            position_ = utf8::skip_while(text_, position_, ascii::is_whitespace);
            if (peek() != '%')
                return position_ < text_.size();
            take(line_end(text_, position_), "comment");
        }
    }

    void entry() {
        const std::string type = ascii::to_lower(take(word_end(), "keyword"));
        skip_space_and_comments();
        // Back in `run`, what follows is coloured as a comment up to the next `@` or line end.
        if (type == "@comment" || (peek() != '{' && peek() != '('))
            return;
        const char closer = text_[position_++] == '{' ? '}' : ')';
        if (type == "@preamble") {
            body(closer, std::nullopt);
        } else if (type == "@string") {
            // A macro's name looks the same where it is defined as where a field uses it.
            body(closer, "constant");
        } else {
            skip_space_and_comments();
            // Wider than `in_word`: a key such as `a#b` stays in one piece.
            const auto in_key = [&](char32_t c) {
                return !ascii::is_whitespace(c) && c != ',' && c != char32_t(closer);
            };
            take(utf8::skip_while(text_, position_, in_key), "string.special");
            body(closer, "property");
        }
    }

    /// Reads through the entry's closing bracket. Without a `name_capture`, the body has only values.
    void body(char closer, std::optional<std::string_view> name_capture) {
        // Tells names from values. In `year = 2020, month = jan` the `=` sets it, so 2020 is a
        // number; the comma clears it, so `month` is a name again.
        bool in_value = false;
        while (skip_space_and_comments()) {
            const char c = peek();
            if (c == '{' || c == '"') {
                delimited_value();
            } else if (const size_t end = word_end(); end == position_) {
                // Brackets inside a value are consumed by `delimited_value`, so a closer met here
                // is the entry's own.
                ++position_;
                if (c == closer)
                    return;
                in_value = c != ',';
            } else if (name_capture && !in_value) {
                take(end, *name_capture);
            } else {
                take(end,
                     utf8::all_of(slice(text_, {position_, end}), ascii::is_digit) ? "number" : "constant");
            }
        }
    }

    /// Braces count even after a backslash, as they do for BibTeX.
    void delimited_value() {
        const char closer = peek() == '{' ? '}' : '"';
        size_t depth = 0;
        size_t i = position_ + 1;
        while (i < text_.size()) {
            const char c = text_[i++];
            // A quote inside braces does not close a quoted value: `"a {"} b"` ends at the last
            // quote.
            if (c == closer && depth == 0)
                break;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                // A stray `}` in a quoted value leaves the depth at 0; wrapping below it would
                // keep the quote from ever closing.
                depth = saturating_sub(depth, 1);
            } else if (c == '\\' && byte_at(text_, i) != '{' && byte_at(text_, i) != '}') {
                take(i - 1, "string");
                // Takes all the letters of `\emph`, or the single character of `\&`. So `{a
                // \emph{b}}` becomes the string `{a `, the function `\emph` and the string `{b}}`.
                i = std::max(past_letters(text_, i), past_character(text_, i));
                take(i, "function");
            }
        }
        take(i, "string");
    }

    std::string_view text_;
    size_t position_;
    std::vector<Highlight>& found_;
};

/// The start of the last line that starts an entry, not looking past `offset`; 0 if there is none.
size_t entry_line_before(std::string_view text, size_t offset) {
    size_t start = line_start(text, offset);
    // `start - 1` is the line feed before this line, so its line start is that of the line above.
    while (start > 0 && !starts_entry(slice(text, {start, line_end(text, start)})))
        start = line_start(text, start - 1);
    return start;
}

}  // namespace

std::vector<Highlight> highlights(std::string_view text) {
    std::vector<Highlight> found;
    size_t stretch_start = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::string_view line = take_line(rest);
        if (!starts_entry(line))
            continue;
        const size_t start = range_in(text, line).start;
        // Closes the stretch before this line and opens the next one here. Text ahead of the first
        // entry forms a stretch too, empty if there is none.
        Highlighter(text, {std::exchange(stretch_start, start), start}, found).run();
    }
    Highlighter(text, {stretch_start, text.size()}, found).run();
    return found;
}

std::vector<Highlight> highlights(const Rope& text, Range range) {
    // The far end of a longer entry shows as a comment.
    constexpr size_t longest_entry = 256 * 1024;
    // Only its end tells whether a word is a number.
    constexpr size_t longest_word = 256;

    const Range window =
        Range{saturating_sub(range.start, longest_entry), saturating_add(range.end, longest_word)}.clamped_to(
            {0, text.size()});
    const std::string source = text.slice(window);
    const size_t start = entry_line_before(source, std::min(range.start - window.start, source.size()));

    std::vector<Highlight> found;
    for (const auto& [local, capture] : highlights(slice_from(source, start))) {
        // With a range from 300000, the window starts at 37856. If the entry starts at 262000 in
        // it, a highlight at 5 lies at 299861, before the range, and is dropped.
        if (const Range visible = (local + window.start + start).clamped_to(range); !visible.empty())
            found.push_back({visible, capture});
    }
    return found;
}

}  // namespace quorbin::latex::bibtex
