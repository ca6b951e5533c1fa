#include "support/bounded.h"
#include "support/function_ref.h"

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

TEST(Bounded, AWeighedCacheKeepsTheMostRecentlyUsedHalfOfItsWeight) {
    Bounded<char, size_t> cache(10, [](const size_t& bytes) { return bytes; });
    for (const auto& [key, bytes] : {std::pair{'a', 4}, {'b', 3}, {'c', 2}, {'d', 1}})
        cache.insert(key, bytes);
    EXPECT_EQ(cache.weight(), 10u);
    // Replacing a value weighs it anew and drops nothing.
    cache.insert('b', 2);
    EXPECT_EQ(cache.weight(), 9u);
    ASSERT_TRUE(cache.find('a'));
    // Over the limit: c, d and b go, the least recently used, until at most half of it is left.
    cache.insert('e', 3);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.find('a') && cache.find('e'));
    EXPECT_EQ(cache.weight(), 7u);
    cache.erase('a');
    EXPECT_EQ(cache.weight(), 3u);
    // What the new entry needs goes too; one heavier than the limit is kept alone.
    cache.insert('f', 12);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.weight(), 12u);
    cache.clear();
    EXPECT_EQ(cache.weight(), 0u);
}

TEST(Bounded, AWeighedCacheKeepsWhatMustStayAndStillBoundsWhatWeighsNothing) {
    // Odd values must stay.
    Bounded<int, size_t> cache(
        10, [](const size_t& bytes) { return bytes; }, [](const size_t& bytes) { return bytes % 2 == 1; });
    for (const auto& [key, bytes] : {std::pair{1, 3}, {2, 4}, {3, 3}})
        cache.insert(key, bytes);
    // Only 2 may go, though 1 is less recently used; the cache outgrows its limit by what must stay.
    cache.insert(4, 5);
    EXPECT_TRUE(cache.find(1) && cache.find(3) && cache.find(4));
    EXPECT_FALSE(cache.find(2));
    EXPECT_EQ(cache.weight(), 11u);
    // Once it may go, it goes as the least recently used.
    *cache.find(1) = 0;
    cache.insert(5, 2);
    EXPECT_FALSE(cache.find(1));
    EXPECT_TRUE(cache.find(5));

    // Entries that weigh nothing count one each.
    cache.clear();
    for (int key = 0; key < 100; ++key)
        cache.insert(key, 0);
    EXPECT_LE(cache.size(), 10u);
    EXPECT_EQ(cache.weight(), cache.size());
}

TEST(Bounded, ItsGenerationMovesWheneverAKeyFoundBeforeMayNoLongerGiveWhatItGave) {
    for (const bool weighed : {false, true}) {
        Bounded<char, size_t> cache = weighed
                                          ? Bounded<char, size_t>(4, [](const size_t&) { return size_t{1}; })
                                          : Bounded<char, size_t>(4);
        const auto moves = [&](FunctionRef<void()> change) {
            const auto before = cache.generation();
            change();
            return cache.generation() != before;
        };
        EXPECT_FALSE(moves([&] {
            for (char key : {'a', 'b', 'c'})
                cache.insert(key, 1);
            (void)cache.find('a');
            (void)cache.peek('b');
            cache.erase('z');
        })) << weighed;
        EXPECT_TRUE(moves([&] { cache.insert('b', 2); })) << weighed;
        EXPECT_TRUE(moves([&] { cache.erase('c'); })) << weighed;
        // The fourth key fills the cache; the fifth drops the least recently used.
        EXPECT_FALSE(moves([&] { cache.insert('d', 1), cache.insert('e', 1); })) << weighed;
        EXPECT_TRUE(moves([&] { cache.insert('f', 1); })) << weighed;
        EXPECT_TRUE(moves([&] { cache.clear(); })) << weighed;
        EXPECT_FALSE(moves([&] { cache.clear(); })) << weighed;
    }
}

}  // namespace
}  // namespace quorbin
