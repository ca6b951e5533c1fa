#include "tamsi/base/input/display/wrap_rows.h"

#include "support/verify.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

/// The chunk of `starts`, in line offsets, that takes up the line from `begin` to `end`.
RowBreakChunk chunk_of(std::span<const uint32_t> starts, size_t begin, size_t end) {
    VERIFY(starts.size() <= RowBreakChunk::capacity && (begin == 0 || begin == starts.front()) &&
           starts.back() < end);
    RowBreakChunk chunk{.bytes = uint32_t(end - begin), .count = uint32_t(starts.size())};
    std::ranges::transform(starts, chunk.starts.begin(), [&](uint32_t start) { return start - begin; });
    return chunk;
}

}  // namespace

WrapRows::WrapRows(size_t len, const std::vector<uint32_t>& breaks) : len_(len) {
    Builder builder;
    for (const uint32_t start : breaks)
        builder.push_back(start);
    *this = std::move(builder).finish(len);
}

Range WrapRows::row_in_chunks(size_t row) const {
    if (row >= count())
        return Range::at(len_);
    // The chunk that holds the start of the row, or the end of the first row.
    const RowBreakChunk* only = only_chunk();
    const auto [chunk, before] = only ? SumTree<RowBreakChunk>::Place{only, {}}
                                      : chunks_.place(&RowBreakSummary::breaks, saturating_sub(row, 1));
    if (!chunk)
        return {0, len_};
    const size_t index = row == 0 ? 0 : row - 1 - before.breaks;
    const size_t start = row == 0 ? 0 : before.bytes + chunk->starts[index];
    const size_t next = row == 0 ? index : index + 1;
    return {start, before.bytes + (next < chunk->count ? chunk->starts[next] : chunk->bytes)};
}

size_t WrapRows::row_of_in_chunks(size_t index) const {
    const RowBreakChunk* only = only_chunk();
    const auto [chunk, before] =
        only ? SumTree<RowBreakChunk>::Place{only, {}} : chunks_.place(&RowBreakSummary::bytes, index);
    if (!chunk)
        return count() - 1;
    const auto breaks = chunk->breaks();
    return before.breaks + size_t(std::ranges::upper_bound(breaks, index - before.bytes) - breaks.begin());
}

RowBounds WrapRows::bounds(Range rows) const {
    rows = rows.clamped_to({0, count()});
    RowBounds bounds;
    bounds.first_ = rows.start;
    bounds.bounds_.reserve(rows.size() + 1);
    size_t row = rows.start;
    if (row == 0) {
        bounds.bounds_.push_back(0);
        ++row;
    }
    // The start of a row after the first is the break before it, taken from the chunks in order.
    if (row <= rows.end && row < count()) {
        for (auto chunk = chunks_.seek(&RowBreakSummary::breaks, row - 1); chunk && row <= rows.end;
             ++chunk) {
            const auto breaks = chunk->breaks();
            for (size_t index = row - 1 - chunk.before().breaks; index < breaks.size() && row <= rows.end;
                 ++index, ++row)
                bounds.bounds_.push_back(uint32_t(chunk.before().bytes + breaks[index]));
        }
    }
    // Past the last row, only its end.
    for (; row <= rows.end; ++row)
        bounds.bounds_.push_back(uint32_t(len_));
    return bounds;
}

WrapRows::Builder::Builder(const WrapRows& rows, size_t count) : earlier_(rows.chunks_) {
    if (count == 0)
        return;
    const auto chunk = rows.chunks_.seek(&RowBreakSummary::breaks, count - 1);
    VERIFY(chunk);
    // The chunk that the last start kept is in is made again, with whatever follows it.
    remade_ = chunk.index();
    pending_start_ = chunk.before().bytes;
    for (const uint32_t start : chunk->breaks().first(count - chunk.before().breaks))
        pending_.push_back(uint32_t(pending_start_ + start));
    count_ = count;
    last_ = pending_.back();
}

void WrapRows::Builder::push_back(uint32_t start) {
    VERIFY(count_ == 0 || start > last_);
    pending_.push_back(start);
    ++count_;
    last_ = start;
    // A full chunk is made once there are enough starts after it for a half full one, so that no chunk but
    // a line's only one need be small.
    constexpr size_t full = RowBreakChunk::capacity;
    if (pending_.size() < 2 * full)
        return;
    chunks_.push_back(chunk_of(std::span(pending_).first(full), pending_start_, pending_[full]));
    pending_start_ = pending_[full];
    pending_.erase(pending_.begin(), pending_.begin() + full);
}

void WrapRows::Builder::flush(size_t end) {
    const size_t size = pending_.size();
    const size_t count = (size + RowBreakChunk::capacity - 1) / RowBreakChunk::capacity;
    for (size_t chunk = 0; chunk < count; ++chunk) {
        const size_t first = size * chunk / count;
        const size_t last = size * (chunk + 1) / count;
        chunks_.push_back(chunk_of(std::span(pending_).subspan(first, last - first),
                                   chunk == 0 ? pending_start_ : pending_[first],
                                   last == size ? end : pending_[last]));
    }
    pending_.clear();
    pending_start_ = end;
}

void WrapRows::Builder::append(const WrapRows& rows, size_t count, ptrdiff_t delta) {
    VERIFY(rows.chunks_.is_same(earlier_) && !resumed_);
    const size_t total = rows.count() - 1;
    if (count >= total)
        return;
    const auto chunk = rows.chunks_.seek(&RowBreakSummary::breaks, count);
    // The rest of the chunk that holds the first start taken over is made again with the pending starts;
    // the chunks after it are shared as they are, since their starts count from where each begins.
    const RowBreakSummary& before = chunk.before();
    for (const uint32_t start : chunk->breaks().subspan(count - before.breaks))
        push_back(uint32_t(offset_by(before.bytes + start, delta)));
    flush(offset_by(before.bytes + chunk->bytes, delta));
    resumed_ = chunk.index() + 1;
    count_ += total - before.breaks - chunk->count;
    last_ = uint32_t(offset_by(rows[total].start, delta));
}

WrapRows WrapRows::Builder::finish(size_t len) && {
    if (!resumed_)
        flush(len);
    SumTree<RowBreakChunk> chunks = std::move(earlier_);
    chunks.splice({remade_, resumed_.value_or(chunks.size())}, std::move(chunks_));
    VERIFY(chunks.empty() || chunks.summary().bytes == len);
    return {len, std::move(chunks)};
}

}  // namespace quorbin::tamsi::base::input
