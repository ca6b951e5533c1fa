#pragma once

#include "support/range.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Where Unicode lets a text be cut: between graphemes and words (UAX #29), and between rows (UAX #14).
namespace quorbin {

/// The extended grapheme clusters, which tile the text. CRLF is one.
std::vector<Range> graphemes(std::string_view text);
/// The nearest cluster boundary strictly after, and strictly before, `offset`, stopping at the ends.
size_t next_grapheme_boundary(std::string_view text, size_t offset);
size_t previous_grapheme_boundary(std::string_view text, size_t offset);

/// The pieces between word boundaries, which tile the text: words, runs of spaces and single marks.
std::vector<Range> word_segments(std::string_view text);
/// The piece that holds the byte at `offset`; at the end of the text, an empty one.
Range word_segment_at(std::string_view text, size_t offset);
/// The end of the first piece after `offset` that is not white space, else the end of the text.
size_t next_word_end(std::string_view text, size_t offset);
/// The start of the last piece before `offset` that is not white space, else 0.
size_t previous_word_start(std::string_view text, size_t offset);

/// The offsets at which a row may or must end, ascending. They include the end of the text, but never 0.
std::vector<size_t> line_break_opportunities(std::string_view text);
/// Whether a row may end at `offset`, inside the text, as `line_break_opportunities` of the whole text says,
/// told from the characters about it alone: the two next to it, and about a number or after spaces a few
/// more. It knows printable ASCII, letters beyond it, the no-break space and the dashes after which a row
/// may end; none where another character or the start of the text is among those it needs.
std::optional<bool> line_break_by_neighbours(std::string_view text, size_t offset);

}  // namespace quorbin
