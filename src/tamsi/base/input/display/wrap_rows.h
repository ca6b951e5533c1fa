#pragma once

#include "support/range.h"
#include "support/sum_tree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

struct RowBreakSummary {
    size_t bytes = 0;
    size_t breaks = 0;

    RowBreakSummary& operator+=(const RowBreakSummary& later) {
        bytes += later.bytes;
        breaks += later.breaks;
        return *this;
    }
};

/// Some consecutive row starts of a line, relative to where the chunk begins. The chunks of a line follow
/// one another without gaps, so moving the rows after an edit only takes a change to the size of the chunk
/// that holds the edit. Each but the first begins with a row, so that a row that ends a chunk ends where the
/// next chunk begins.
struct RowBreakChunk {
    static constexpr size_t capacity = 30;

    uint32_t bytes = 0;
    uint32_t count = 0;
    /// Ascending and below `bytes`.
    std::array<uint32_t, capacity> starts{};

    std::span<const uint32_t> breaks() const { return std::span(starts).first(count); }
    RowBreakSummary summary() const { return {bytes, count}; }
};

/// The bounds of some consecutive rows of a line, taken out of its `WrapRows` at once for the loops that look
/// at each of them in turn, where they are cheaper to look into.
class RowBounds {
public:
    RowBounds() = default;

    /// Whether nothing was taken, not even the start of an empty stretch of rows.
    bool empty() const { return bounds_.empty(); }
    /// Which rows of the line these are.
    Range rows() const { return Range::sized(first_, saturating_sub(bounds_.size(), 1)); }
    /// Relative to the line. `row` is one of `rows()`.
    Range operator[](size_t row) const { return {bounds_[row - first_], bounds_[row - first_ + 1]}; }

private:
    friend class WrapRows;

    size_t first_ = 0;
    /// The start of each row and the end of the last.
    std::vector<uint32_t> bounds_;
};

/// How the bytes of one buffer line are shared among its rows. There is always a row. Copies are cheap, and
/// a line of one row holds nothing more than its length.
class WrapRows {
public:
    class Builder;

    explicit WrapRows(size_t len = 0) : len_(len) {}
    /// `breaks` are the starts of the rows after the first, ascending and below `len`.
    WrapRows(size_t len, const std::vector<uint32_t>& breaks);

    /// Of the line, without its line feed.
    size_t len() const { return len_; }
    size_t count() const { return chunks_.summary().breaks + 1; }

    /// Relative to the line. A row past the last is empty.
    Range operator[](size_t row) const {
        if (chunks_.empty())
            return row == 0 ? Range{0, len_} : Range::at(len_);
        const RowBreakChunk* only = only_chunk();
        if (!only || row >= count())
            return row_in_chunks(row);
        return {row == 0 ? 0 : only->starts[row - 1], row < only->count ? only->starts[row] : len_};
    }
    /// The row that holds the byte at `index`, or else the last.
    size_t row_of(size_t index) const { return chunks_.empty() ? 0 : row_of_in_chunks(index); }
    /// Those of the rows, as far as there are any.
    RowBounds bounds(Range rows) const;

private:
    WrapRows(size_t len, SumTree<RowBreakChunk> chunks) : len_(len), chunks_(std::move(chunks)) {}

    Range row_in_chunks(size_t row) const;
    size_t row_of_in_chunks(size_t index) const;
    /// That of a line that has no other, the most of them: found without a walk down the tree.
    const RowBreakChunk* only_chunk() const {
        const auto leaf = chunks_.only_leaf();
        return leaf.size() == 1 ? leaf.data() : nullptr;
    }

    size_t len_;
    /// They cover the line, from 0 to `len_`, unless there is only one row.
    SumTree<RowBreakChunk> chunks_;
};

/// Makes the rows of a line from its row starts in order, or from those of an earlier version of it.
class WrapRows::Builder {
public:
    Builder() = default;
    /// Starts with the first `count` row starts after the first row of `rows`.
    Builder(const WrapRows& rows, size_t count);

    bool empty() const { return count_ == 0; }
    /// The last row start so far.
    uint32_t back() const { return last_; }

    void push_back(uint32_t start);
    /// Takes over the row starts of `rows` after its first `count`, moved by `delta`. They must come after
    /// those so far, and `rows` be those that the builder started with; the builder is whole after it.
    void append(const WrapRows& rows, size_t count, ptrdiff_t delta);

    WrapRows finish(size_t len) &&;

private:
    /// Turns the pending starts into chunks, the last of which ends at `end`.
    void flush(size_t end);

    /// Those of the earlier rows that the builder started with. The new chunks take the place of those from
    /// `remade_` up to `resumed_`, or to the end, in one change of the tree.
    SumTree<RowBreakChunk> earlier_;
    size_t remade_ = 0;
    std::optional<size_t> resumed_;
    /// After the chunks kept of `earlier_`, these cover the line up to `pending_start_`.
    std::vector<RowBreakChunk> chunks_;
    /// Row starts that are not yet in a chunk. They go into chunks that begin at `pending_start_`.
    std::vector<uint32_t> pending_;
    size_t pending_start_ = 0;
    size_t count_ = 0;
    uint32_t last_ = 0;
};

}  // namespace quorbin::tamsi::base::input
