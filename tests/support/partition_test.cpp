#include "support/partition.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace quorbin {
namespace {

TEST(Partition, FindsFromAnyHintWhatABinarySearchFinds) {
    // Every split of sequences short and long enough for several doubled steps either way, from hints on
    // both sides of it, at the ends and past them.
    for (const size_t size : {0, 1, 2, 3, 7, 64, 100}) {
        for (size_t split = 0; split <= size; ++split) {
            std::vector<bool> holds(size);
            for (size_t index = 0; index < split; ++index)
                holds[index] = true;
            for (size_t hint = 0; hint <= size + 2; ++hint) {
                size_t asked = 0;
                const size_t found = partition_point_near(size, hint, [&](size_t index) {
                    EXPECT_LT(index, size);
                    ++asked;
                    return bool(holds.at(index));
                });
                ASSERT_EQ(found, split) << size << " " << hint;
                // Near the hint it asks little, however long the sequence.
                const size_t distance = hint > split ? hint - split : split - hint;
                EXPECT_LE(asked, 2 * std::bit_width(distance + 1) + 1) << size << " " << split << " " << hint;
            }
        }
    }
}

}  // namespace
}  // namespace quorbin
