#pragma once

#include "latex/projection/chunk.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Re-chunking only the region that an edit touched, when its chunks can stand in for those of the whole text.
namespace quorbin::latex::projection::rechunk {

/// The chunks from `first` to `end` (old indices) are to be replaced by `spans`, already at their offsets in
/// the new text; the chunks after them move by `bytes` and `lines`.
struct Window {
    std::size_t first = 0;
    std::size_t end = 0;
    std::vector<ChunkSpan> spans;
    std::ptrdiff_t bytes = 0;
    std::ptrdiff_t lines = 0;
};

/// The local re-chunking of the edit from `old_text` to `new_text`; none when only the whole text can be
/// chunked. Equal texts give an empty window.
std::optional<Window> local(std::span<const ChunkSpan> chunks, std::string_view old_text,
                            std::string_view new_text);

/// The lengths of the common prefix and of the common suffix, which do not overlap it in either text.
std::pair<std::size_t, std::size_t> common_ends(std::string_view a, std::string_view b);

}  // namespace quorbin::latex::projection::rechunk
