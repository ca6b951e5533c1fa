/*
 * Checks how lists of ranges are joined, and how ranges with 32-bit offsets shift and widen.
 */
#include "support/range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quorbin {
namespace {

// An empty range disappears into one it touches, as 3..3 into 3..6, but stays when it stands
// apart, as 2..2 does.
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

TEST(Range, NarrowOffsetsShiftWithinTheirTypeAndWidenUnchanged) {
    using Narrow = OffsetRange<std::uint32_t>;
    constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ((Narrow{3, 5}.shifted(-4)), (Narrow{0, 1}));
    EXPECT_EQ((Narrow{top - 7, top - 2}.shifted(5)), (Narrow{top - 2, top}));
    // Both ends would pass the maximum, the end wrapping round to 4 in 32 bits. Each stops at the
    // top instead, which leaves an empty range there.
    EXPECT_EQ((Narrow{top - 2, top}.shifted(5)), (Narrow{top, top}));
    const Range wide = Narrow{top - 1, top};
    EXPECT_EQ(wide, (Range{top - 1, top}));
}

}  // namespace
}  // namespace quorbin
