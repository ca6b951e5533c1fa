#include "tamsi/base/input/display/wrap_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorbin::tamsi::base::input {
namespace {

/// Every query, against the starts that `rows` were made of.
void expect_rows(const WrapRows& rows, size_t len, const std::vector<uint32_t>& breaks) {
    ASSERT_EQ(rows.len(), len);
    ASSERT_EQ(rows.count(), breaks.size() + 1);
    for (size_t row = 0; row <= rows.count(); ++row) {
        const size_t start = row == 0 ? 0 : row <= breaks.size() ? breaks[row - 1] : len;
        const size_t end = row < breaks.size() ? breaks[row] : len;
        ASSERT_EQ(rows[row], Range(start, end)) << row;
    }
    // Around each start, where a row can be off by one.
    std::vector<size_t> indexes{0, len, len + 1};
    for (const uint32_t start : breaks)
        indexes.insert(indexes.end(), {start - 1U, start, start + 1U});
    for (const size_t index : indexes)
        ASSERT_EQ(rows.row_of(index), size_t(std::ranges::upper_bound(breaks, index) - breaks.begin()))
            << index;
    // Bounds taken at once, from each row on and across the ends of chunks, also reaching past the last row.
    for (size_t first = 0; first <= rows.count() + 1; first += 1 + first / 4) {
        for (const size_t size : {0, 1, 2, 31, 70}) {
            const RowBounds bounds = rows.bounds(Range::sized(first, size));
            const Range kept = Range::sized(first, size).clamped_to({0, rows.count()});
            ASSERT_EQ(bounds.rows(), kept) << first << " and " << size << " more";
            for (size_t row = kept.start; row < kept.end; ++row)
                ASSERT_EQ(bounds[row], rows[row]) << row << " of " << kept;
        }
    }
}

TEST(WrapRows, AnswersAsThePlainStartsDo) {
    expect_rows(WrapRows(0), 0, {});
    for (const std::vector<uint32_t>& breaks : std::vector<std::vector<uint32_t>>{{}, {1}, {3, 7}})
        expect_rows(WrapRows(9, breaks), 9, breaks);
    std::vector<uint32_t> many;
    for (uint32_t start = 3; many.size() < 1000; start += 1 + start % 7)
        many.push_back(start);
    expect_rows(WrapRows(many.back() + 5, many), many.back() + 5, many);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
