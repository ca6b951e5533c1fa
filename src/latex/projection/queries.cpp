/*
 * Answers questions about where source positions appear once projected, and where shown positions
 * lie in the source. A source offset is first resolved to a chunk, then to an offset local to that
 * chunk, then to a leaf of the chunk's view; the way back goes from a leaf key through the chunk's
 * index to its leaf. Views are built on demand and kept in the chunk entries, so even const
 * queries here may fill that shared cache and the list of viewed ids. The caret queries all rest
 * on the same two steps: ask which leaf owns an offset, and scan outwards for the nearest stop if
 * none does.
 */
#include "latex/projection/projection.h"
#include "support/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quorbin::latex::projection {
namespace {

/// The first leaf whose source end is at least `offset`.
std::vector<Leaf>::const_iterator leaf_ending_at_or_after(const std::vector<Leaf>& leaves, Local offset) {
    // Needs leaves sorted by source end. The comparison is strict, so a leaf ending exactly at the
    // offset is found: with ends 4 and 9, offset 4 gives the first leaf and offset 5 the second.
    return std::lower_bound(leaves.begin(), leaves.end(), offset,
                            [](const Leaf& leaf, Local at) { return leaf.source.end < at; });
}

}  // namespace

std::size_t Projection::chunk_at(At at) const {
    return chunks_.find(at);
}

Local Projection::local(std::size_t chunk, At at) const {
    // Where an offset of the source becomes one of a chunk's own.
    const At start = chunks_.start(chunk);
    // An offset outside the chunk is clamped, not refused: one before it becomes 0 and one past it
    // becomes the chunk's length. Callers rely on this at chunk borders and for ranges that span
    // several chunks.
    return static_cast<Local>((std::clamp(at, start, chunks_.end(chunk)) - start).value());
}

std::shared_ptr<const ChunkView> Projection::view(std::size_t chunk) const {
    const Chunk& entry = chunks_.kept(chunk);
    // Built once with the entry's own caret and raw state, then reused until the kept view is
    // reset. The id is noted so that kept views can be counted and dropped without walking all the
    // chunks.
    if (!entry.view) {
        entry.view = std::make_shared<const ChunkView>(
            builder_.project(input(chunks_.whole(chunk)), entry.caret, entry.raw));
        viewed_.push_back(entry.id);
    }
    return entry.view;
}

std::shared_ptr<const ChunkView> Projection::resting_view(std::size_t chunk) const {
    const Chunk& entry = chunks_.kept(chunk);
    // The kept view serves only if its caret has neither end set. Otherwise a separate view is
    // built and not stored, which leaves the kept one as it is.
    if (entry.view && !entry.caret.from && !entry.caret.to)
        return entry.view;
    return std::make_shared<const ChunkView>(
        builder_.project(input(chunks_.whole(chunk)), Caret{}, entry.raw));
}

std::shared_ptr<const ChunkView> Projection::view_at(std::size_t chunk, Local at) const {
    const Chunk& entry = chunks_.kept(chunk);
    const Caret caret = Caret::at(at);
    if (entry.view && entry.caret == caret)
        return entry.view;
    return std::make_shared<const ChunkView>(builder_.project(input(chunks_.whole(chunk)), caret, entry.raw));
}

bool Projection::has_view(ChunkId id) const {
    const auto index = index_of(id);
    return index && chunks_.kept(*index).view != nullptr;
}

std::size_t Projection::kept_views() const {
    // A view may have been dropped, its chunk replaced, or a view given twice since.
    std::ranges::sort(viewed_);
    viewed_.erase(std::ranges::unique(viewed_).begin(), viewed_.end());
    std::erase_if(viewed_, [&](ChunkId id) { return !has_view(id); });
    return viewed_.size();
}

void Projection::drop_views(FunctionRef<bool(std::size_t)> drop) {
    // Tidying first leaves only ids, each once, whose chunk still exists and holds a view. That is
    // why the index below is dereferenced without a check.
    kept_views();
    std::erase_if(viewed_, [&](ChunkId id) {
        const std::size_t index = *index_of(id);
        if (!drop(index))
            return false;
        // Gives up the entry's reference only; a caller still holding the shared pointer keeps its
        // view alive.
        chunks_.kept(index).view.reset();
        return true;
    });
}

const Leaf* Projection::leaf(LeafKey key) const {
    const auto index = index_of(chunk_of(key));
    if (!index)
        return nullptr;
    // The pointer outlives the temporary shared pointer because the chunk's entry holds the view
    // too. It must not be used after that view is dropped or replaced.
    return view(*index)->leaf(leaf_of(key));
}

std::optional<Owner> Projection::owner_in(std::size_t chunk, Local offset) const {
    const auto shown = view(chunk);
    // Several leaves may touch the offset, and the earliest that accepts it as a stop wins. With
    // leaves 0–4 and 4–9, offset 4 is offered to the first, then to the second. A leaf starting
    // past the offset ends the search.
    for (auto it = leaf_ending_at_or_after(shown->leaves, offset); it != shown->leaves.end(); ++it) {
        if (it->source.start > offset)
            return std::nullopt;
        if (it->is_stop(offset))
            return Owner{chunk, static_cast<std::uint32_t>(it - shown->leaves.begin())};
    }
    return std::nullopt;
}

std::optional<Owner> Projection::owner(At at) const {
    if (chunks_.empty())
        return std::nullopt;
    const std::size_t chunk = chunk_at(at);
    // An offset on the border of two chunks belongs to both, and the end of the earlier one is
    // preferred, as between leaves.
    if (chunk > 0 && at == chunks_.start(chunk)) {
        if (const auto found = owner_in(chunk - 1, local(chunk - 1, at)))
            return found;
    }
    return owner_in(chunk, local(chunk, at));
}

std::optional<At> Projection::scan(At at, bool forward) const {
    if (chunks_.empty())
        return std::nullopt;
    const std::size_t first = chunk_at(at);
    if (forward) {
        for (std::size_t chunk = first; chunk < chunks_.size(); ++chunk) {
            const Local p = chunk == first ? local(chunk, at) : Local{};
            const auto shown = view(chunk);
            for (auto it = leaf_ending_at_or_after(shown->leaves, p); it != shown->leaves.end(); ++it) {
                if (const auto stop = it->stop_from(std::max(p, it->source.start), true))
                    return chunks_.at(chunk, *stop);
            }
        }
        return std::nullopt;
    }
    // Counting down from one past the first chunk visits that chunk and then chunk 0, without the
    // unsigned index wrapping.
    for (std::size_t chunk = first + 1; chunk-- > 0;) {
        const Local p = chunk == first ? local(chunk, at) : static_cast<Local>(chunks_.span(chunk).size());
        const auto shown = view(chunk);
        const auto& leaves = shown->leaves;
        // Finds the first leaf starting past p, so the step back lands on the last one starting at
        // or before it. With starts 0, 4 and 9 and p at 4, the search gives the third leaf and the
        // step back the second.
        auto it = std::upper_bound(leaves.begin(), leaves.end(), p,
                                   [](Local offset, const Leaf& leaf) { return offset < leaf.source.start; });
        while (it != leaves.begin()) {
            --it;
            if (const auto stop = it->stop_from(std::min(p, it->source.end), false))
                return chunks_.at(chunk, *stop);
        }
    }
    return std::nullopt;
}

At Projection::stop(At at, bool forward) const {
    at = std::min(at, At{text_.size()});
    if (chunks_.empty() || owner(at))
        return at;
    if (const auto found = scan(at, forward))
        return *found;
    if (const auto found = scan(at, !forward))
        return *found;
    return at;
}

std::optional<ShownPosition> Projection::to_leaf(At at, bool forward) const {
    at = std::min(at, At{text_.size()});
    if (!chunks_.empty() && !owner(at)) {
        if (const auto found = scan(at, forward))
            at = *found;
        else if (const auto other = scan(at, !forward))
            at = *other;
    }
    // Asked again after the move, since the stop found may be owned by an earlier leaf than the
    // one the scan met it in.
    const auto found = owner(at);
    if (!found)
        return std::nullopt;
    const Leaf& shown_leaf = view(found->chunk)->leaves[found->leaf];
    return ShownPosition{leaf_key(chunks_.kept(found->chunk).id, found->leaf),
                         shown_leaf.shown_at(local(found->chunk, at))};
}

std::optional<At> Projection::to_source(LeafKey key, Shown shown, bool forward) const {
    const auto index = index_of(chunk_of(key));
    if (!index)
        return std::nullopt;
    const Leaf* found = view(*index)->leaf(leaf_of(key));
    if (!found)
        return std::nullopt;
    return chunks_.at(*index, found->source_at(shown, forward));
}

std::optional<LeafKey> Projection::neighbor(LeafKey key, bool forward) const {
    const auto index = index_of(chunk_of(key));
    if (!index)
        return std::nullopt;
    const std::uint32_t leaf = leaf_of(key);
    if (forward) {
        if (leaf + 1 < view(*index)->leaves.size())
            return key + 1;
        // The next chunk's view is not built for this, so its leaf 0 is named even if that chunk
        // has no leaves.
        if (*index + 1 < chunks_.size())
            return leaf_key(chunks_.kept(*index + 1).id, 0);
        return std::nullopt;
    }
    if (leaf > 0)
        return key - 1;
    if (*index == 0)
        return std::nullopt;
    const auto previous = view(*index - 1);
    const auto count = static_cast<std::uint32_t>(previous->leaves.size());
    return leaf_key(chunks_.kept(*index - 1).id, count == 0 ? 0 : count - 1);
}

std::pair<At, At> Projection::shown_selection(At from, At to) const {
    const auto snapped = [&](At at, bool forward) {
        at = std::min(at, At{text_.size()});
        if (chunks_.empty() || owner(at))
            return at;
        if (const auto found = scan(at, forward))
            return *found;
        return scan(at, !forward).value_or(at);
    };
    // The ends snap towards each other, so hidden text at the edges falls outside the selection.
    // If both lie in one hidden stretch they can cross: with stops at 8 and 15, a selection 10–12
    // snaps to 15 and 8, and the maximum makes it empty at 15.
    const At start = snapped(from, true);
    const At end = snapped(to, false);
    return {start, std::max(start, end)};
}

Utf16 Projection::utf16_at(At source_at) const {
    const std::string_view whole = text_.joined();
    std::size_t at = std::min(source_at.value(), whole.size());
    // An offset inside a character is moved back to its first byte, so the character is not
    // counted in part.
    while (at > 0 && at < whole.size() && utf8::is_continuation(whole[at]))
        --at;
    // Eight bytes at a time: each byte that starts a character is one unit, and a four-byte one is two.
    constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
    const auto word_at = [&](std::size_t offset) {
        std::uint64_t word;
        std::memcpy(&word, whole.data() + offset, 8);
        return word;
    };
    std::size_t offset = 0;
    while (offset + 8 <= at && (word_at(offset) & high_bits) == 0)
        offset += 8;
    // Every byte passed so far is ASCII, one unit each.
    std::size_t units = offset;
    for (; offset + 8 <= at; offset += 8) {
        const std::uint64_t word = word_at(offset);
        // Bit 7 of each byte, beside bits 6 to 4 of the same byte shifted up to it.
        const std::uint64_t continuations = word & ~(word << 1) & high_bits;
        const std::uint64_t four_byte_leads = word & (word << 1) & (word << 2) & (word << 3) & high_bits;
        // For "😀abcd", 8 bytes less 3 continuations plus 1 four-byte lead gives 6 units. A
        // character split between two words still counts right, as its units are all counted at
        // its lead byte.
        units += 8 - static_cast<std::size_t>(std::popcount(continuations)) +
                 static_cast<std::size_t>(std::popcount(four_byte_leads));
    }
    for (; offset < at; ++offset) {
        const auto byte = static_cast<unsigned char>(whole[offset]);
        units += !utf8::is_continuation(whole[offset]);
        units += byte >= 0xF0;
    }
    return Utf16{units};
}

void Projection::decorate_ranges(std::span<const std::pair<At, At>> ranges, std::size_t first,
                                 std::size_t end,
                                 FunctionRef<void(std::size_t, const ShownRange&)> on) const {
    end = std::min(end, chunks_.size());
    if (first >= end || ranges.empty())
        return;
    // Skips the ranges ending at or before the first chunk. The search and the forward-only index
    // need ranges ordered by both their starts and their ends.
    std::size_t next = static_cast<std::size_t>(
        std::upper_bound(ranges.begin(), ranges.end(), chunks_.start(first),
                         [](At at, const std::pair<At, At>& range) { return at < range.second; }) -
        ranges.begin());
    if (next == ranges.size() || ranges[next].first >= chunks_.end(end - 1))
        return;
    for (std::size_t chunk = first; chunk < end && next < ranges.size(); ++chunk) {
        const At chunk_start = chunks_.start(chunk);
        while (next < ranges.size() && ranges[next].second <= chunk_start)
            ++next;
        // Checked before the view is asked for, so chunks that no range touches are not projected.
        if (next == ranges.size() || ranges[next].first >= chunks_.end(chunk))
            continue;
        const auto shown = view(chunk);
        for (std::uint32_t index = 0; index < shown->leaves.size(); ++index) {
            const Leaf& leaf = shown->leaves[index];
            const At leaf_start = chunks_.at(chunk, leaf.source.start);
            const At leaf_end = chunks_.at(chunk, leaf.source.end);
            while (next < ranges.size() && ranges[next].second <= leaf_start)
                ++next;
            // Walks on with its own index, because a range reaching past this leaf is needed again
            // for the next ones.
            for (std::size_t r = next; r < ranges.size() && ranges[r].first < leaf_end; ++r) {
                const auto cut = [&](At at) {
                    return std::clamp(local(chunk, at), leaf.source.start, leaf.source.end);
                };
                const Local start = cut(ranges[r].first);
                const Local stop = cut(ranges[r].second);
                const Shown shown_start = leaf.shown_at(start);
                const Shown shown_end = leaf.shown_at(stop);
                // A part that covers no source or shows nothing is not reported. A range 15–30
                // over leaves 10–20 and 20–40 is cut to 15–20 and 20–30, one call for each if both
                // show text.
                if (start < stop && shown_start < shown_end)
                    on(r, ShownRange{leaf_key(chunks_.kept(chunk).id, index), shown_start, shown_end});
            }
        }
    }
}

}  // namespace quorbin::latex::projection
