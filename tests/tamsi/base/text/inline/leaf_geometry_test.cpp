#include "tamsi/base/text/inline/leaf_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace quorbin::tamsi::base::text {
namespace {

using enum Affinity;

/// The piece that the caret stands in, found by a walk over all of them from the first.
const LeafPiece& walked_piece_of(std::span<const LeafPiece> pieces, LeafCaret caret) {
    const auto ends_at_caret = [&](const LeafPiece& piece) { return piece.range.end == caret.offset; };
    if (caret.affinity == Upstream) {
        for (const LeafPiece& piece : pieces) {
            if (!piece.range.empty() && ends_at_caret(piece))
                return piece;
        }
    }
    for (const LeafPiece& piece : pieces) {
        if (piece.range.contains(caret.offset))
            return piece;
    }
    const auto last = std::find_if(pieces.rbegin(), pieces.rend(), ends_at_caret);
    return last == pieces.rend() ? pieces.back() : *last;
}

/// Lines of a flow as it reports them: one after another in the leaf's offsets, an empty line as an empty
/// piece, and the pieces of a line of both directions partly in their order on screen. Each piece stands
/// apart from every other, so that where the caret is drawn tells which piece it stood in.
LeafGeometry random_lines(std::mt19937& random) {
    std::vector<LeafPiece> pieces;
    size_t offset = 0;
    float x = 0;
    const int lines = 1 + static_cast<int>(random() % 40);
    for (int row = 0; row < lines; ++row) {
        const Bounds line{{0, row * 20.0F}, {10'000, 20}};
        const auto at = [&](float width) { return Bounds{{x += 10, line.top()}, {width, 20}}; };
        const size_t first = pieces.size();
        if (random() % 6 == 0) {
            pieces.push_back(
                {.kind = LeafPiece::Kind::Empty, .range = Range::at(offset), .bounds = at(0), .line = line});
            offset += random() % 2;  // The line's feed, where it has one.
            continue;
        }
        for (size_t count = 1 + random() % 6; count > 0; --count) {
            const size_t length = 1 + random() % 4;
            pieces.push_back({.kind = LeafPiece::Kind::Box,
                              .range = Range::sized(offset, length),
                              .bounds = at(5),
                              .line = line,
                              .right_to_left = random() % 3 == 0});
            offset += length;
        }
        if (random() % 3 == 0) {
            const auto start = pieces.begin() + static_cast<std::ptrdiff_t>(first);
            std::reverse(start + static_cast<std::ptrdiff_t>(random() % (pieces.end() - start)),
                         pieces.end());
        }
        offset += random() % 2;
    }
    return {.pieces = LeafPieces(std::move(pieces))};
}

TEST(LeafGeometryTest, TheCaretStandsInThePieceThatAWalkOverAllOfThemFinds) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        const LeafGeometry geometry = random_lines(random);
        const size_t end = geometry.pieces.back().range.end;
        for (size_t offset = 0; offset <= end + 2; ++offset) {
            for (const Affinity affinity : {Upstream, Downstream}) {
                const LeafCaret caret{offset, affinity};
                const LeafPiece& expected = walked_piece_of(geometry.pieces, caret);
                const float x = geometry.position_for_caret(caret).x;
                EXPECT_TRUE(x == expected.bounds.left() || x == expected.bounds.right())
                    << "seed " << seed << " offset " << offset << (affinity == Upstream ? " upstream" : "")
                    << ": at " << x << ", not in the piece at " << expected.bounds.left();
            }
        }
    }
}

// A long leaf told of again at each frame takes the memory of the pieces of a frame that went, and what each
// frame holds is what it was told, whichever frames are still held.
TEST(LeafGeometryTest, ALongLeafToldAgainTakesTheMemoryOfAFrameThatWent) {
    constexpr LeafKey leaf = 3;
    constexpr size_t count = 20'000;
    const LeafColorRanges none;
    const auto frame = [&](int number, const LeafGeometries* earlier) {
        return collect_leaf_geometry(
            none,
            [&] {
                EditorSink& sink = *EditorSink::current();
                sink.begin_pieces(leaf, count);
                for (size_t piece = 0; piece < count; ++piece) {
                    const auto y = static_cast<float>(piece);
                    sink.begin_line({{0, y}, {100, 1}});
                    sink.report_box_piece(leaf, Range::sized(3 * piece, 3),
                                          {{static_cast<float>(number), y}, {5, 1}}, false);
                }
            },
            nullptr, earlier);
    };
    const auto told_in = [&](const LeafGeometries& geometry, int number) {
        const LeafPieces& pieces = geometry.at(leaf).pieces;
        if (pieces.size() != count)
            return false;
        for (size_t piece = 0; piece < count; ++piece) {
            if (pieces[piece].range != Range::sized(3 * piece, 3) ||
                pieces[piece].bounds.origin != Point{static_cast<float>(number), static_cast<float>(piece)})
                return false;
        }
        return true;
    };
    auto first = std::make_optional(frame(1, nullptr));
    const LeafPiece* first_memory = first->at(leaf).pieces.span().data();
    LeafGeometries second = frame(2, &*first);
    first.reset();
    LeafGeometries third = frame(3, &second);
    EXPECT_EQ(third.at(leaf).pieces.span().data(), first_memory);
    EXPECT_TRUE(told_in(second, 2));
    EXPECT_TRUE(told_in(third, 3));
    // A frame whose pieces another copy still holds gives nothing back.
    const LeafGeometries held = second;
    second = frame(4, &third);
    EXPECT_NE(second.at(leaf).pieces.span().data(), held.at(leaf).pieces.span().data());
    EXPECT_TRUE(told_in(held, 2));
    EXPECT_TRUE(told_in(second, 4));
    // So does a leaf that no frame told of, as each of the two paragraphs that an Enter makes of one is, by
    // the count of pieces it is told of.
    const LeafPiece* third_memory = third.at(leaf).pieces.span().data();
    third.clear();
    const LeafGeometries fresh = frame(5, nullptr);
    EXPECT_EQ(fresh.at(leaf).pieces.span().data(), third_memory);
    EXPECT_TRUE(told_in(fresh, 5));
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
