#pragma once

#include "support/range.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorbin {
class Rope;
}

// TeX ends a line at a CR that no LF follows as well as at an LF, as old Mac files and some merges have them,
// while the editor's lines end at LF alone and show such a CR's two lines as one. The lines that TeX names,
// in its errors and its SyncTeX records, are found in the text through these.

namespace quorbin::latex {

/// Where each line that TeX reads in the text starts, from 0, in order. `chunks` are the text's bytes in
/// order.
std::vector<size_t> tex_line_starts(std::span<const std::string_view> chunks);
std::vector<size_t> tex_line_starts(const Rope& text);

/// What TeX reads as its line `number`, from 1, without its end: a CR LF, an LF or a CR. Past the last line,
/// the last.
Range tex_line(const Rope& text, std::uint32_t number);

/// The line, from 1, that TeX reads `offset` in.
std::uint32_t tex_line_of(const Rope& text, size_t offset);

}  // namespace quorbin::latex
