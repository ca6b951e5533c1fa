#pragma once

#include "support/rope.h"

#include <optional>
#include <string>
#include <string_view>

/// Words, graphemes and small tests on a text. Each looks only near its offset, which may be anything.
namespace quorbin::tamsi::base::input {

constexpr bool is_line_break(char32_t c) {
    return c == '\n' || c == '\r';
}

/// Whether `offset` lies between a CR and its LF.
bool splits_line_break(const Rope& text, size_t offset);
/// Whether an odd number of backslashes ends at `offset`.
bool is_escaped_at(const Rope& text, size_t offset);
bool text_before_matches(const Rope& text, size_t offset, std::string_view expected);
bool text_after_matches(const Rope& text, size_t offset, std::string_view expected);

size_t next_grapheme_boundary(const Rope& text, size_t offset);
size_t previous_grapheme_boundary(const Rope& text, size_t offset);

/// These skip white space, and then one segment by Unicode's word rules: a word, or a single mark.
size_t next_word_end(const Rope& text, size_t offset);
size_t previous_word_start(const Rope& text, size_t offset);

/// The identifier that holds `offset` or ends there, for hovers and definitions. None at the end of the text.
std::optional<Range> word_range(const Rope& text, size_t offset);

/// Reads a text at places that mostly lie close together, as the matches of a Replace All do, and looks up a
/// piece only for a place that the last piece read does not hold. It lasts while the text does not change.
class NearbyReader {
public:
    explicit NearbyReader(const Rope& text) : text_(text) {}

    /// As `Rope::clip_offset`.
    size_t clip_offset(size_t offset, Bias bias);
    /// As `Rope::slice`.
    std::string slice(Range range);

private:
    const Rope::Chunk& chunk_holding(size_t offset);

    const Rope& text_;
    Rope::Chunk chunk_;
};

/// What clicks select.
struct TextSelector {
    /// The line of `offset` without its LF or CRLF.
    static Range line_range(const Rope& text, size_t offset);
    /// The word or the run of blanks at `offset`, up to 128 characters each way; else the one character or
    /// line break there. None after the last line break.
    static std::optional<Range> word_range(const Rope& text, size_t offset);
};

}  // namespace quorbin::tamsi::base::input
