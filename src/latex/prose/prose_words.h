#pragma once

#include "support/range.h"

#include <stop_token>
#include <string_view>
#include <vector>

namespace quorbin::latex::spelling {

/// The words of a LaTeX text that are worth spell checking, in order. Commands, math, code, keys, paths,
/// acronyms and words written with accent commands are not. Blocks; empty if `stop` ends the parse.
std::vector<Range> prose_words(std::string_view text, std::stop_token stop = {});

}  // namespace quorbin::latex::spelling
