/*
 * Checks offsets that carry the space they count in, first while compiling and then at run time.
 * The concepts turn "does this expression compile" into a value, and the static assertions use
 * them to demand that mixed spaces are rejected. The tests then cover arithmetic, saturation and
 * ranges within one space.
 */
#include "support/offset.h"
#include "support/range.h"
#include "support/utf16.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <sstream>

namespace quorbin {
namespace {

// Declared and never defined, as they only serve to make the two offset types distinct.
struct BytesSpace;
struct CellsSpace;
using Bytes = Offset<BytesSpace>;
using Cells = Offset<CellsSpace, std::uint32_t>;

// False where the operator is missing, so its absence can be asserted instead of stopping the
// build.
template <typename A, typename B>
concept Adds = requires(A a, B b) { a + b; };
template <typename A, typename B>
concept Subtracts = requires(A a, B b) { a - b; };
template <typename A, typename B>
concept Compares = requires(A a, B b) { a < b; };
template <typename A, typename B>
concept EqualityCompares = requires(A a, B b) { a == b; };
template <typename A, typename B>
concept Assigns = requires(A a, B b) { a = b; };

/// What mixes two spaces, or a space and a plain number, must not compile.
template <typename A, typename B>
constexpr bool mixes_not() {
    // Conversions, sums, differences and assignments are tried both ways round, since one
    // direction could compile without the other.
    return !std::is_convertible_v<A, B> && !std::is_convertible_v<B, A> && !Adds<A, B> && !Adds<B, A> &&
           !Subtracts<A, B> && !Subtracts<B, A> && !Compares<A, B> && !EqualityCompares<A, B> &&
           !Assigns<A&, B> && !Assigns<B&, A>;
}

static_assert(mixes_not<Bytes, Cells>());
static_assert(mixes_not<Bytes, Utf16>());
static_assert(mixes_not<Bytes, std::size_t>());
static_assert(mixes_not<Cells, std::uint32_t>());
static_assert(mixes_not<Utf16, int>());
static_assert(mixes_not<Utf16Range, OffsetRange<Bytes>>());
static_assert(mixes_not<Utf16Range, Range>());
// Within a space, offsets add, subtract and compare, and a number comes in and goes out only when asked.
static_assert(Adds<Bytes, Bytes> && Subtracts<Bytes, Bytes> && Compares<Bytes, Bytes>);
static_assert(std::constructible_from<Bytes, std::size_t> && std::constructible_from<std::size_t, Bytes>);
static_assert(std::same_as<decltype(Cells{} + Cells{}), Cells>);

TEST(Offset, CountsWithinItsSpace) {
    Bytes at{5};
    at += Bytes{3};
    EXPECT_EQ(at, Bytes{8});
    EXPECT_EQ((at - Bytes{2}).value(), 6u);
    // 2 - 8 would fall below zero, so the result stops at 0.
    EXPECT_EQ(saturating_sub(Bytes{2}, at), Bytes{});
    // In 32 bits this sum would wrap round to 3; it stays at the maximum instead.
    EXPECT_EQ(saturating_add(Cells{UINT32_MAX - 1}, Cells{5}), Cells{UINT32_MAX});
    std::ostringstream printed;
    printed << OffsetRange<Bytes>{Bytes{3}, Bytes{5}};
    EXPECT_EQ(printed.str(), "3..5");
}

TEST(Offset, RangesOfOneSpace) {
    // The ends come in the wrong order and are sorted into 2..7.
    const auto range = Utf16Range::between(Utf16{7}, Utf16{2});
    EXPECT_EQ(range, (Utf16Range{Utf16{2}, Utf16{7}}));
    EXPECT_EQ(range.size(), Utf16{5});
    EXPECT_TRUE(range.contains(Utf16{2}));
    EXPECT_FALSE(range.contains(Utf16{7}));
    // An end before the start makes a range empty, with size 0 rather than a wrapped difference.
    EXPECT_TRUE((Utf16Range{Utf16{4}, Utf16{1}}).empty());
    EXPECT_EQ((Utf16Range{Utf16{4}, Utf16{1}}).size(), Utf16{});
    EXPECT_EQ(Utf16Range::sized(Utf16{SIZE_MAX - 1}, Utf16{4}).end, Utf16{SIZE_MAX});
    // A typed range does all that a plain one does, stopping at 0 as it does.
    EXPECT_EQ(range - Utf16{3}, (Utf16Range{Utf16{}, Utf16{4}}));
    EXPECT_EQ(range.clamp(Utf16{9}), Utf16{7});
    // The other range is empty, yet its position still counts, so the hull reaches back to 1.
    EXPECT_EQ(range.hull(Utf16Range::at(Utf16{1})), (Utf16Range{Utf16{1}, Utf16{7}}));
    EXPECT_TRUE(range.overlaps({Utf16{6}, Utf16{8}}));
}

}  // namespace
}  // namespace quorbin
