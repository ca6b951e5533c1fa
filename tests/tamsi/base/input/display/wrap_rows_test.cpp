#include "tamsi/base/input/display/wrap_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

/// An edit keeps the rows before it, makes a few, and takes over those after it moved by its length, as a
/// line's wrapping does after a key.
TEST(WrapRows, RowsMadeFromEarlierOnesAreThoseOfTheEdit) {
    std::mt19937 random(4);
    for (const size_t row_count : {2, 31, 61, 200, 1500}) {
        std::vector<uint32_t> breaks;
        for (uint32_t start = 0; breaks.size() + 1 < row_count;)
            breaks.push_back(start += 1 + random() % 9);
        size_t len = breaks.back() + 1 + random() % 9;
        WrapRows rows(len, breaks);
        for (int edit = 0; edit < 40; ++edit) {
            const size_t kept = random() % breaks.size();
            const size_t after = kept + random() % std::min<size_t>(70, breaks.size() - kept + 1);
            const uint32_t from = kept == 0 ? 0 : breaks[kept - 1];
            const uint32_t to = after < breaks.size() ? breaks[after] : uint32_t(len);
            // The rows between the two are replaced by some of another size.
            std::vector<uint32_t> made(random() % 80);
            for (uint32_t start = from; uint32_t& made_start : made)
                made_start = start += 1 + random() % 9;
            const uint32_t resumed = (made.empty() ? from : made.back()) + 1 + random() % 9;
            const ptrdiff_t delta = ptrdiff_t(resumed) - ptrdiff_t(to);
            const bool takes_over = after < breaks.size();

            WrapRows::Builder builder(rows, kept);
            for (const uint32_t start : made)
                builder.push_back(start);
            std::vector<uint32_t> expected(breaks.begin(), breaks.begin() + ptrdiff_t(kept));
            expected.insert(expected.end(), made.begin(), made.end());
            if (takes_over) {
                builder.push_back(resumed);
                builder.append(rows, after + 1, delta);
                for (size_t index = after; index < breaks.size(); ++index)
                    expected.push_back(uint32_t(breaks[index] + delta));
                len = size_t(ptrdiff_t(len) + delta);
            } else {
                len = std::max<size_t>(len, resumed);
            }
            ASSERT_EQ(builder.empty(), expected.empty());
            if (!expected.empty())
                ASSERT_EQ(builder.back(), expected.back());
            const WrapRows earlier = rows;
            const size_t earlier_len = rows.len();
            rows = std::move(builder).finish(len);
            expect_rows(rows, len, expected);
            // The rows before are still as they were.
            expect_rows(earlier, earlier_len, breaks);
            breaks = expected;
            if (breaks.empty())
                break;
        }
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
