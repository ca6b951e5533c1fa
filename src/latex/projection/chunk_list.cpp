/*
 * Keeps the chunks of a text in blocks of `block_size`, each chunk's span stored relative to its
 * block's base in `bases_`, so that an edit near the start moves later chunks by changing one base
 * per block. The accessors add the base back, and callers give and get offsets into the text.
 * `replace` puts new chunks in and leaves the later ones at their old offsets, which `shift`
 * moves. `rebase_from` turns whole offsets back into relative ones.
 */
#include "latex/projection/projection.h"

#include <algorithm>

namespace quorbin::latex::projection {
namespace {

// Offsets relative to a block may fall before its start after an edit; they wrap, as unsigned numbers do, and
// come back whole when the block's start is added.
void add(ChunkSpan& span, std::size_t bytes, std::uint32_t lines) {
    // `content_len` counts from `start`, so it holds wherever the span lies.
    span.start = At{span.start.value() + bytes};
    span.end = At{span.end.value() + bytes};
    span.first_line += lines;
}

void subtract(ChunkSpan& span, std::size_t bytes, std::uint32_t lines) {
    span.start = At{span.start.value() - bytes};
    span.end = At{span.end.value() - bytes};
    span.first_line -= lines;
}

}  // namespace

Chunk ChunkList::whole(std::size_t index) const {
    Chunk chunk = chunks_[index];
    const Base& base = base_of(index);
    add(chunk.span, base.start, base.line);
    return chunk;
}

ChunkSpan ChunkList::span(std::size_t index) const {
    ChunkSpan span = chunks_[index].span;
    const Base& base = base_of(index);
    add(span, base.start, base.line);
    return span;
}

At ChunkList::start(std::size_t index) const {
    return At{chunks_[index].span.start.value() + base_of(index).start};
}

At ChunkList::end(std::size_t index) const {
    return At{chunks_[index].span.end.value() + base_of(index).start};
}

// Binary search for the first chunk whose end lies past `at`. With chunks ending at 10 and 25,
// offset 10 gives chunk 1, which starts there.
std::size_t ChunkList::find(At at) const {
    if (chunks_.empty())
        return 0;
    std::size_t low = 0;
    std::size_t high = chunks_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (at < end(middle))
            high = middle;
        else
            low = middle + 1;
    }
    // At or past the text's end the search runs off the list, and the last chunk is the answer.
    return std::min(low, chunks_.size() - 1);
}

void ChunkList::set_span(std::size_t index, const ChunkSpan& span) {
    ChunkSpan& kept = chunks_[index].span;
    kept = span;
    const Base& base = base_of(index);
    subtract(kept, base.start, base.line);
}

void ChunkList::shift(std::size_t first, std::ptrdiff_t bytes, std::int64_t lines) {
    if (first >= chunks_.size() || (bytes == 0 && lines == 0))
        return;
    // A negative move wraps, and adding it takes away the same amount.
    const auto by_bytes = static_cast<std::size_t>(bytes);
    const auto by_lines = static_cast<std::uint32_t>(lines);
    std::size_t block = first / block_size;
    // Chunks before `first` share this block's base, so the rest of the block moves one by one. If
    // blocks held 4, `first` = 6 would move chunks 6 and 7, then the bases from block 2 on.
    if (first % block_size != 0) {
        const std::size_t block_end = std::min(chunks_.size(), (block + 1) * block_size);
        for (std::size_t i = first; i < block_end; ++i)
            add(chunks_[i].span, by_bytes, by_lines);
        ++block;
    }
    for (; block < bases_.size(); ++block) {
        bases_[block].start += by_bytes;
        bases_[block].line += by_lines;
    }
}

void ChunkList::replace(std::size_t first, std::size_t end, std::vector<Chunk> fresh) {
    // With as many new chunks as old, no chunk changes its block, and the bases stand.
    if (end - first == fresh.size()) {
        for (std::size_t n = 0; n < fresh.size(); ++n) {
            const ChunkSpan span = fresh[n].span;
            chunks_[first + n] = std::move(fresh[n]);
            set_span(first + n, span);
        }
        return;
    }
    // The chunks after the edit fall in other blocks: their spans are made whole, and their blocks made
    // again.
    const std::size_t from = first / block_size * block_size;
    for (std::size_t i = from; i < chunks_.size(); ++i) {
        if (i < first || i >= end) {
            const Base& base = base_of(i);
            add(chunks_[i].span, base.start, base.line);
        }
    }
    const auto at = chunks_.begin() + static_cast<std::ptrdiff_t>(first);
    chunks_.erase(at, chunks_.begin() + static_cast<std::ptrdiff_t>(end));
    // The erase invalidated `at`, so the position is taken anew.
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    rebase_from(from);
}

// Expects whole offsets in the spans from the start of `first`'s block on.
void ChunkList::rebase_from(std::size_t first) {
    bases_.resize((chunks_.size() + block_size - 1) / block_size);
    for (std::size_t block = first / block_size; block < bases_.size(); ++block) {
        const std::size_t start = block * block_size;
        const ChunkSpan& head = chunks_[start].span;
        // Copied out, because the first subtraction below changes `head` itself.
        const Base base{head.start.value(), head.first_line};
        bases_[block] = base;
        const std::size_t block_end = std::min(chunks_.size(), start + block_size);
        for (std::size_t i = start; i < block_end; ++i)
            subtract(chunks_[i].span, base.start, base.line);
    }
}

}  // namespace quorbin::latex::projection
