#pragma once

#include "latex/projection/chunk.h"
#include "latex/projection/text.h"
#include "support/function_ref.h"
#include "support/rope.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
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
    /// The new text of the spans, from the first one's start.
    std::string text;
    /// The window is the one paragraph whose words alone the edit changed: it reads as it did, but for
    /// those words, and holds the same displays.
    bool words_only = false;
    /// Of such a window, the edit's line holds no environment's begin or end either, whose place on its line
    /// tells where lists begin and end: those of the chunk are as they were.
    bool lists_alike = false;
};

/// An edit told by what it kept of the old text: its first `prefix` and last `suffix` bytes, which do not
/// overlap, with `middle` between them in the new one.
struct Change {
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    std::string_view middle;
};

/// The local re-chunking of `change` to `old_text`, whose chunks are the `count` spans that `chunk` gives in
/// order; none when only the whole text can be chunked. An edit that changes nothing gives an empty window.
/// The old text's chunking must not be tangled (`Chunked::tangled`); `unended` are its `Chunked::unended`,
/// and `leaving_open` whether any of its chunks `ChunkSpan::leaves_open`. `begin_read` tells that the caller
/// looks for where the document begins over the new text, so that an edit of the preamble that leaves a
/// group open into the body is followed in the preamble's chunk. `crossing`, when known, tells how many of
/// its chunks `ChunkSpan::crosses`. `chunker`, when given, chunks the windows' new texts, as the windows of
/// one edit after another share most of their lines.
std::optional<Window> local(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                            std::string_view old_text, const Change& change,
                            std::span<const std::string> unended = {}, bool leaving_open = true,
                            std::optional<std::size_t> crossing = std::nullopt, Chunker* chunker = nullptr);
/// The same, of the projection's text, of which it reads only the chunks around the change.
std::optional<Window> local(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                            const Text& old_text, const Change& change,
                            std::span<const std::string> unended = {}, bool leaving_open = true,
                            bool begin_read = false, std::optional<std::size_t> crossing = std::nullopt,
                            Chunker* chunker = nullptr);

/// The same, of a version of a text kept as a rope, of which it reads only the chunks around the change.
std::optional<Window> local(FunctionRef<ChunkSpan(std::size_t)> chunk, std::size_t count,
                            const Rope& old_text, const Change& change,
                            std::span<const std::string> unended = {}, bool leaving_open = true,
                            std::optional<std::size_t> crossing = std::nullopt, Chunker* chunker = nullptr);

/// The lengths of the common prefix and of the common suffix, which do not overlap it in either text.
std::pair<std::size_t, std::size_t> common_ends(std::string_view a, std::string_view b);

}  // namespace quorbin::latex::projection::rechunk
