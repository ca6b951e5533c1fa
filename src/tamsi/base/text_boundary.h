#pragma once

namespace quorbin::tamsi::base {

/// Whether a double click treats `c` as part of a word. Scripts that are written without spaces have no such
/// characters, so that a click in them does not select a whole sentence.
bool is_word_character(char32_t c);

}  // namespace quorbin::tamsi::base
