#pragma once

#include "support/range.h"

#include <optional>

namespace quorbin::tamsi::base {

/// Whether a double click treats `c` as part of a word. Scripts that are written without spaces have no such
/// characters, so that a click in them does not select a whole sentence.
bool is_word_character(char32_t c);
/// White space within a line, which a double click selects as a run of its own.
bool is_blank(char32_t c);

/// What a double click at `offset` selects: a word, a run of blanks or one other character, within 128
/// characters on each side. At the end of the text that is the last one, unless it is a line break.
std::optional<Range> word_range_at(std::string_view text, size_t offset);

}  // namespace quorbin::tamsi::base
