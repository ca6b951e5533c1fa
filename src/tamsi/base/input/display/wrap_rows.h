#pragma once

#include "support/range.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

/// How the bytes of one buffer line are shared among its rows. There is always a row. Copies are cheap.
class WrapRows {
public:
    /// `breaks` are the starts of the rows after the first, ascending and below `len`.
    explicit WrapRows(size_t len = 0, std::vector<uint32_t> breaks = {})
        : len_(len),
          breaks_(breaks.empty() ? nullptr
                                 : std::make_shared<const std::vector<uint32_t>>(std::move(breaks))) {}

    /// Of the line, without its line feed.
    size_t len() const { return len_; }
    size_t count() const { return breaks().size() + 1; }
    std::span<const uint32_t> breaks() const { return breaks_ ? *breaks_ : std::span<const uint32_t>(); }

    /// Relative to the line. A row past the last is empty.
    Range operator[](size_t row) const { return {start_of(row), start_of(row + 1)}; }
    /// The row that holds the byte at `index`, or else the last.
    size_t row_of(size_t index) const {
        return size_t(std::ranges::upper_bound(breaks(), index) - breaks().begin());
    }

private:
    size_t start_of(size_t row) const { return row == 0 ? 0 : row < count() ? breaks()[row - 1] : len_; }

    size_t len_;
    std::shared_ptr<const std::vector<uint32_t>> breaks_;
};

}  // namespace quorbin::tamsi::base::input
