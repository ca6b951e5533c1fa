#include "support/vector_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorbin {
namespace {

/// So many items make a vector of them long enough to be kept.
constexpr size_t long_count = VectorRoom<std::uint64_t>::least / sizeof(std::uint64_t);

std::vector<std::uint64_t> filled(size_t count) {
    return std::vector<std::uint64_t>(count, 7);
}

TEST(VectorRoom, ALongVectorThatGoesLendsItsMemoryOnceToOneAsLongOrShorter) {
    VectorRoom<std::uint64_t> room;
    EXPECT_EQ(room.take(long_count).capacity(), 0U);

    std::vector<std::uint64_t> gone = filled(2 * long_count);
    const auto* memory = gone.data();
    room.keep(std::move(gone));

    // Longer than what went: nothing, and what went stays for a request it fits.
    EXPECT_EQ(room.take(3 * long_count).capacity(), 0U);
    std::vector<std::uint64_t> taken = room.take(long_count);
    EXPECT_EQ(taken.data(), memory);
    EXPECT_TRUE(taken.empty());
    EXPECT_GE(taken.capacity(), 2 * long_count);
    // Lent once.
    EXPECT_EQ(room.take(long_count).capacity(), 0U);
}

TEST(VectorRoom, ShortVectorsAreNeitherKeptNorServed) {
    VectorRoom<std::uint64_t> room;
    room.keep(filled(long_count / 2));
    EXPECT_EQ(room.take(long_count / 4).capacity(), 0U);

    // A short request takes nothing of a long vector kept: it stays for a long one.
    room.keep(filled(long_count));
    EXPECT_EQ(room.take(long_count / 4).capacity(), 0U);
    EXPECT_GE(room.take(long_count).capacity(), long_count);
}

TEST(VectorRoom, OnlyTheLongestOfThoseThatWentIsKept) {
    VectorRoom<std::uint64_t> room;
    std::vector<std::uint64_t> longest = filled(3 * long_count);
    const auto* memory = longest.data();
    room.keep(std::move(longest));
    room.keep(filled(2 * long_count));
    std::vector<std::uint64_t> taken = room.take(long_count);
    EXPECT_EQ(taken.data(), memory);
    EXPECT_EQ(room.take(long_count).capacity(), 0U);

    // A longer one that goes takes the place of the one kept.
    room.keep(filled(long_count));
    std::vector<std::uint64_t> longer = filled(4 * long_count);
    memory = longer.data();
    room.keep(std::move(longer));
    EXPECT_EQ(room.take(long_count).data(), memory);
}

TEST(VectorRoom, TheItemsOfAVectorKeptAreFreedAsItGoes) {
    struct Counted {
        int* alive;
        explicit Counted(int* count) : alive(count) { ++*alive; }
        Counted(const Counted& other) : alive(other.alive) { ++*alive; }
        Counted& operator=(const Counted&) = default;
        ~Counted() { --*alive; }
        char padding[248] = {};
    };
    int alive = 0;
    VectorRoom<Counted> room;
    const size_t count = VectorRoom<Counted>::least / sizeof(Counted) + 1;
    {
        std::vector<Counted> items(count, Counted(&alive));
        EXPECT_EQ(alive, static_cast<int>(count));
        room.keep(std::move(items));
    }
    EXPECT_EQ(alive, 0);
    EXPECT_GE(room.take(count).capacity(), count);
}

}  // namespace
}  // namespace quorbin
