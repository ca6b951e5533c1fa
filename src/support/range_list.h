#pragma once

#include "support/range.h"
#include "support/sum_tree.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace quorbin {

struct RangeChunkSummary {
    size_t bytes = 0;
    size_t count = 0;
    /// The last range, from where the summed chunks begin. Meaningless while `count` is 0.
    Range last;

    RangeChunkSummary& operator+=(const RangeChunkSummary& later) {
        if (later.count > 0)
            last = later.last + bytes;
        bytes += later.bytes;
        count += later.count;
        return *this;
    }
};

/// Some consecutive ranges of a list, relative to where the chunk begins. The chunks follow one another
/// without gaps from offset 0, and each but the first begins where its first range does, so that an edit only
/// changes the chunks that it touches: those after it move with the size of the one that holds it.
struct RangeChunk {
    static constexpr size_t capacity = 16;

    /// From where this chunk begins to where the next does.
    size_t bytes = 0;
    uint32_t count = 0;
    std::array<Range, capacity> ranges{};

    std::span<const Range> list() const { return std::span(ranges).first(count); }
    RangeChunkSummary summary() const { return {bytes, count, count > 0 ? ranges[count - 1] : Range{}}; }
};

/// Ranges of a text in order and without overlaps, such as the matches of a search, that follow the edits of
/// the text in time that does not grow with the ranges after an edit. Copies are cheap and share the ranges;
/// lookups take logarithmic time.
class RangeList {
public:
    /// Stands on a range or after the last one. It keeps the list as it was when it was made.
    class Iterator {
    public:
        using value_type = Range;
        using difference_type = ptrdiff_t;

        Range operator*() const { return chunk_->ranges[position_] + chunk_.before().bytes; }
        size_t index() const { return chunk_.before().count + position_; }
        bool operator==(std::default_sentinel_t) const { return !chunk_; }

        Iterator& operator++() {
            ++position_;
            skip_passed();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }

    private:
        friend class RangeList;

        Iterator(SumTree<RangeChunk>::Cursor chunk, size_t position)
            : chunk_(std::move(chunk)), position_(position) {
            skip_passed();
        }
        void skip_passed() {
            while (chunk_ && position_ >= chunk_->count) {
                position_ = 0;
                ++chunk_;
            }
        }

        SumTree<RangeChunk>::Cursor chunk_;
        size_t position_ = 0;
    };

    RangeList() = default;
    /// `ranges` are ascending and do not overlap.
    explicit RangeList(std::span<const Range> ranges);

    size_t size() const { return chunks_.summary().count; }
    bool empty() const { return size() == 0; }
    /// `index` is below `size()`.
    Range operator[](size_t index) const;
    Range front() const { return (*this)[0]; }
    Range back() const { return chunks_.summary().last; }

    /// These give the index of the first range for which they hold, or `size()`.
    size_t first_ending_after(size_t offset) const;
    size_t first_ending_at_or_after(size_t offset) const {
        return offset == 0 ? 0 : first_ending_after(offset - 1);
    }
    size_t first_starting_at_or_after(size_t offset) const;

    Iterator begin() const { return from(0); }
    std::default_sentinel_t end() const { return {}; }
    /// From the range at `index`.
    Iterator from(size_t index) const;
    /// Those with the given indexes, as far as there are any.
    std::vector<Range> slice(Range indexes) const;
    std::vector<Range> to_vector() const { return slice({0, size()}); }

    /// Follows the replacement of the text in `bytes` by `size` bytes: keeps the ranges that end at or before
    /// it, moves those that start at or after its end, drops the others, and puts `inserted` in their place.
    /// `inserted` are ascending, without overlaps, and lie in the new text of the replacement.
    void replace(Range bytes, size_t size, std::span<const Range> inserted);

    /// Whether one is an unchanged copy of the other.
    bool is_same(const RangeList& other) const { return chunks_.is_same(other.chunks_); }

private:
    /// Chunks of `ranges` that begin at `start`, the first of them there, and end at `end`.
    static std::vector<RangeChunk> chunked(std::span<const Range> ranges, size_t start, size_t end);

    SumTree<RangeChunk> chunks_;
};

}  // namespace quorbin
