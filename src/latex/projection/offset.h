#pragma once

#include "support/offset.h"
#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The offsets of the visual projection. A view stores only chunk-local offsets, so that a chunk that moves
// keeps its view.

namespace quorbin::latex::projection {

struct LocalSpace;
/// A byte offset into one chunk's text; 0 is the chunk's first byte. Neither a source offset nor a shown one:
/// `Projection::local` and `Chunk::at` go between it and the source.
using Local = Offset<LocalSpace, std::uint32_t>;
struct AtSpace;
/// A byte offset into the whole source text.
using At = Offset<AtSpace, std::size_t>;
/// The bytes of a source offset that may be missing, for code that still counts the source in plain numbers.
constexpr std::optional<std::size_t> plain(std::optional<At> at) {
    return at ? std::optional(at->value()) : std::nullopt;
}
struct ShownSpace;
/// A byte offset into one leaf's shown text, which is neither source nor chunk: a chip shows its label,
/// hidden source shows nothing. Only a text segment's shown bytes are its source bytes, one for one.
using Shown = Offset<ShownSpace, std::uint32_t>;
/// Names a chunk for as long as it survives edits. Ids are never reused.
using ChunkId = std::uint64_t;
/// Names one leaf of the document: the chunk's id above the leaf's index in its chunk's view.
using LeafKey = std::uint64_t;

inline constexpr unsigned leaf_index_bits = 24;
inline constexpr std::uint32_t leaf_index_limit = 1u << leaf_index_bits;

constexpr LeafKey leaf_key(ChunkId chunk, std::uint32_t leaf) {
    return chunk << leaf_index_bits | (leaf & (leaf_index_limit - 1));
}
constexpr ChunkId chunk_of(LeafKey key) {
    return key >> leaf_index_bits;
}
constexpr std::uint32_t leaf_of(LeafKey key) {
    return static_cast<std::uint32_t>(key & (leaf_index_limit - 1));
}

/// The bytes from `start` up to, but not including, `end`, of one chunk (or of one environment's text, for
/// the table readers, until a table is shifted into its chunk).
using LocalRange = OffsetRange<Local>;

/// The plain bytes of a chunk range, for code that counts the chunk's text in plain numbers.
constexpr Range plain(LocalRange range) {
    return {range.start.value(), range.end.value()};
}

/// The bytes of `range` in a chunk's text (or an environment's, for the table readers); any range fits.
constexpr std::string_view local_slice(std::string_view text, LocalRange range) {
    return slice(text, plain(range));
}

}  // namespace quorbin::latex::projection
