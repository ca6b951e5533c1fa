#include "support/bounded.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(Bounded, DropsTheLessRecentlyUsedHalf) {
    Bounded<char, int> cache(3);
    for (char key : {'a', 'b', 'c', 'c'})
        cache.insert(key, 0);
    EXPECT_TRUE(cache.find('a'));
    cache.insert('d', 0);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.find('a') && cache.find('d'));
}

TEST(Bounded, OutgrowsItsLimitRatherThanDropKeptEntries) {
    Bounded<char, bool> cache(2, [](const bool& is_pending) { return is_pending; });
    for (char key : {'a', 'b', 'c'})
        cache.insert(key, true);
    *cache.find('b') = false;
    cache.insert('d', true);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.find('b'));
}

}  // namespace
}  // namespace quorbin
