#include "support/range.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(Range, UnionJoinsOverlappingAndTouchingRangesInOrder) {
    const struct {
        std::vector<Range> ranges;
        std::vector<Range> expected;
    } cases[] = {
        {{}, {}},
        {{{5, 9}, {0, 3}, {3, 4}}, {{0, 4}, {5, 9}}},
        {{{0, 5}, {2, 3}, {4, 8}}, {{0, 8}}},
        {{{2, 2}, {7, 7}, {0, 1}}, {{0, 1}, {2, 2}, {7, 7}}},
        {{{3, 3}, {3, 6}}, {{3, 6}}},
        {{{4, 6}, {1, 4}}, {{1, 6}}},
    };
    for (const auto& [ranges, expected] : cases)
        EXPECT_EQ(union_of(ranges), expected) << testing::PrintToString(ranges);
}

}  // namespace
}  // namespace quorbin
