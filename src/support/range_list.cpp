#include "support/range_list.h"

#include <algorithm>

namespace quorbin {

RangeList::RangeList(std::span<const Range> ranges)
    : chunks_(chunked(ranges, 0, ranges.empty() ? 0 : ranges.back().end)) {}

std::vector<RangeChunk> RangeList::chunked(std::span<const Range> ranges, size_t start, size_t end) {
    const size_t count =
        std::max<size_t>(1, (ranges.size() + RangeChunk::capacity - 1) / RangeChunk::capacity);
    const auto cut = [&](size_t chunk) { return ranges.size() * chunk / count; };
    std::vector<RangeChunk> chunks(count);
    for (size_t chunk = 0; chunk < count; ++chunk) {
        const size_t origin = chunk == 0 ? start : ranges[cut(chunk)].start;
        const size_t next = chunk + 1 < count ? ranges[cut(chunk + 1)].start : end;
        RangeChunk& made = chunks[chunk];
        made.bytes = next - origin;
        for (size_t index = cut(chunk); index < cut(chunk + 1); ++index)
            made.ranges[made.count++] = ranges[index] - origin;
    }
    return chunks;
}

Range RangeList::operator[](size_t index) const {
    VERIFY(index < size());
    const auto place = chunks_.place(&RangeChunkSummary::count, index);
    return place.item->ranges[index - place.before.count] + place.before.bytes;
}

size_t RangeList::first_ending_after(size_t offset) const {
    const auto chunk =
        chunks_.seek([&](const RangeChunkSummary& sum) { return sum.count > 0 && sum.last.end > offset; });
    if (!chunk)
        return size();
    if (offset < chunk.before().bytes)
        return chunk.before().count;
    const auto list = chunk->list();
    const auto found = std::ranges::upper_bound(list, offset - chunk.before().bytes, {}, &Range::end);
    return chunk.before().count + size_t(found - list.begin());
}

size_t RangeList::first_starting_at_or_after(size_t offset) const {
    const auto chunk =
        chunks_.seek([&](const RangeChunkSummary& sum) { return sum.count > 0 && sum.last.start >= offset; });
    if (!chunk)
        return size();
    const auto list = chunk->list();
    const auto found =
        std::ranges::lower_bound(list, saturating_sub(offset, chunk.before().bytes), {}, &Range::start);
    return chunk.before().count + size_t(found - list.begin());
}

RangeList::Iterator RangeList::from(size_t index) const {
    const auto chunk = chunks_.seek(&RangeChunkSummary::count, index);
    return Iterator(chunk, chunk ? index - chunk.before().count : 0);
}

std::vector<Range> RangeList::slice(Range indexes) const {
    std::vector<Range> ranges;
    indexes = indexes.clamped_to({0, size()});
    ranges.reserve(indexes.size());
    for (auto range = from(indexes.start); range != end() && range.index() < indexes.end; ++range)
        ranges.push_back(*range);
    return ranges;
}

void RangeList::replace(Range bytes, size_t size, std::span<const Range> inserted) {
    if (chunks_.empty()) {
        *this = RangeList(inserted);
        return;
    }
    const auto chunk_at = [&](size_t offset) {
        const auto chunk = chunks_.seek(&RangeChunkSummary::bytes, offset);
        return chunk ? chunk.index() : chunks_.size() - 1;
    };
    // Sparse neighbours are taken in, so that chunks emptied by edits do not pile up.
    constexpr size_t sparse = RangeChunk::capacity / 2;
    Range remade{chunk_at(bytes.start), chunk_at(bytes.end) + 1};
    if (remade.start > 0 && chunks_[remade.start - 1].count < sparse)
        --remade.start;
    if (remade.end < chunks_.size() && chunks_[remade.end].count < sparse)
        ++remade.end;

    std::vector<Range> ranges;
    std::vector<Range> moved;
    auto chunk = chunks_.cursor_at(remade.start);
    const size_t start = chunk.before().bytes;
    size_t end = start;
    const ptrdiff_t growth = signed_diff(size, bytes.size());
    for (; chunk && chunk.index() < remade.end; ++chunk) {
        for (const Range range : chunk->list()) {
            if (const Range at = range + end; at.end <= bytes.start)
                ranges.push_back(at);
            else if (at.start >= bytes.end)
                moved.push_back(at.shifted(growth));
        }
        end += chunk->bytes;
    }
    ranges.insert(ranges.end(), inserted.begin(), inserted.end());
    ranges.insert(ranges.end(), moved.begin(), moved.end());
    end = offset_by(std::max(end, bytes.end), growth);
    chunks_.splice(remade, chunked(ranges, start, end));
}

}  // namespace quorbin
