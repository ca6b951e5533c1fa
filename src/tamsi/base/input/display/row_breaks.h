#pragma once

#include "support/range.h"

#include <optional>

namespace quorbin::tamsi::base::input {

/// The last offset after `after` and up to `limit` at which Unicode lets a row of `text` end without
/// splitting a grapheme. `text` must start where a row does and go on past `limit`.
std::optional<size_t> last_break_opportunity(std::string_view text, size_t after, size_t limit);

/// The last end of a grapheme up to `limit`, or else the end of the first grapheme.
size_t forced_break(std::string_view text, size_t limit);

/// Whether `text` is ASCII without a tab, so that a monospace font gives each byte one cell.
bool is_plain_ascii(std::string_view text);

/// How far past their limit these read.
inline constexpr size_t break_lookahead = 64;

}  // namespace quorbin::tamsi::base::input
