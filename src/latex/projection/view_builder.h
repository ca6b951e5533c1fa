#pragma once

#include "latex/projection/chunk.h"
#include "latex/projection/view.h"

#include <cstdint>
#include <string_view>

// Where the projection meets the view builder: what it hands over for one chunk, and the two calls it makes.
namespace quorbin::latex::projection {

struct Declared;

/// What the view builder reads of one chunk.
struct ChunkInput {
    /// From the span's start to its end, trailing blank lines included.
    std::string_view text;
    const Declared* declared = nullptr;
    std::uint32_t content_len = 0;
    ChunkKind kind = ChunkKind::Paragraph;
    /// The chunk ends where the document's text ends.
    bool last = false;
    /// The document prints a bibliography.
    bool bibliography = false;

    /// The text without its trailing blank lines.
    std::string_view body() const { return text.substr(0, content_len); }
};

/// Builds chunk views. The projection is given one, so that it can be tested on its own.
struct ViewBuilder {
    /// The view of a chunk for a caret; with `raw`, one source block.
    ChunkView (*project)(const ChunkInput& input, const Caret& caret, bool raw) = nullptr;
    /// Whether `view`, built for another caret, is exactly what `project` would build for this one.
    bool (*is_current)(const ChunkView& view, const ChunkInput& input, const Caret& caret,
                       bool raw) = nullptr;
};

/// The view builder of the visual editor.
const ViewBuilder& view_builder();

}  // namespace quorbin::latex::projection
