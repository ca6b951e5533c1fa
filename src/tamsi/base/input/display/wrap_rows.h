#pragma once

#include "support/chunked_list.h"
#include "support/range.h"

#include <cstdint>
#include <vector>

namespace quorbin::tamsi::base::input {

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
    struct Placing {
        static size_t start(uint32_t start) { return start; }
        static uint32_t moved(uint32_t start, ptrdiff_t delta) { return uint32_t(ptrdiff_t(start) + delta); }
    };
    /// The starts of the rows after the first.
    using Breaks = ChunkedList<uint32_t, Placing, 30>;

public:
    class Builder;

    explicit WrapRows(size_t len = 0) : len_(len) {}
    /// `breaks` are the starts of the rows after the first, ascending and below `len`.
    WrapRows(size_t len, const std::vector<uint32_t>& breaks);

    /// Of the line, without its line feed.
    size_t len() const { return len_; }
    size_t count() const { return breaks_.size() + 1; }

    /// Relative to the line. A row past the last is empty.
    Range operator[](size_t row) const {
        if (row >= count())
            return Range::at(len_);
        if (row == 0)
            return {0, breaks_.empty() ? len_ : breaks_.front()};
        return breaks_.reach(row - 1);
    }
    /// The row that holds the byte at `index`, or else the last.
    size_t row_of(size_t index) const {
        return breaks_.count_before(index, [](uint32_t start, size_t at) { return start <= at; });
    }
    /// Those of the rows, as far as there are any.
    RowBounds bounds(Range rows) const;

private:
    WrapRows(size_t len, Breaks breaks) : len_(len), breaks_(std::move(breaks)) {}

    size_t len_;
    /// They end at `len_`, unless there are none.
    Breaks breaks_;
};

/// Makes the rows of a line from its row starts in order, or from those of an earlier version of it.
class WrapRows::Builder {
public:
    Builder() = default;
    /// Starts with the first `count` row starts after the first row of `rows`.
    Builder(const WrapRows& rows, size_t count) : breaks_(rows.breaks_, count) {}

    bool empty() const { return breaks_.empty(); }
    /// The last row start so far.
    uint32_t back() const { return breaks_.back(); }

    void push_back(uint32_t start) { breaks_.push_back(start); }
    /// Takes over the row starts of `rows` after its first `count`, moved by `delta`. They must come after
    /// those so far, and `rows` be those that the builder started with; the builder is whole after it.
    void append(const WrapRows& rows, size_t count, ptrdiff_t delta) {
        breaks_.append(rows.breaks_, count, delta);
    }

    WrapRows finish(size_t len) &&;

private:
    Breaks::Builder breaks_;
};

}  // namespace quorbin::tamsi::base::input
