#include "latex/projection/projection.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::latex::projection {
namespace {

/// Chunks of `sizes` bytes and one line each, from `start` and `line` on.
std::vector<ChunkSpan> tiled(std::size_t start, std::uint32_t line, std::span<const std::size_t> sizes) {
    std::vector<ChunkSpan> spans;
    for (const std::size_t size : sizes) {
        ChunkSpan span;
        span.start = At{start};
        span.end = At{start + size};
        span.first_line = line++;
        span.hash = start * 31 + size;
        spans.push_back(span);
        start += size;
    }
    return spans;
}

void expect_same(const ChunkList& list, const std::vector<ChunkSpan>& expected, int step) {
    ASSERT_EQ(list.size(), expected.size()) << "step " << step;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(list.span(i), expected[i]) << "chunk " << i << ", step " << step;
        ASSERT_EQ(list.whole(i).span, expected[i]) << "chunk " << i << ", step " << step;
        ASSERT_EQ(list.kept(i).id, expected[i].hash) << "chunk " << i << ", step " << step;
        // Each chunk holds its first byte and its last; past the end is the last chunk.
        if (expected[i].size() != 0) {
            ASSERT_EQ(list.find(expected[i].start), i) << "step " << step;
            ASSERT_EQ(list.find(expected[i].end - At{1}), i) << "step " << step;
        }
    }
    if (!expected.empty())
        ASSERT_EQ(list.find(expected.back().end + At{5}), expected.size() - 1) << "step " << step;
}

// Long chains of replacements, of as many chunks or of more or fewer, and of moves of what follows, at every
// kind of place in and across the blocks, against a plain list of spans told the same.
TEST(ChunkList, FollowsReplacementsAndMovesAsAPlainListOfSpans) {
    std::mt19937 random(20261231);
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    ChunkList list;
    std::vector<ChunkSpan> expected;
    const auto chunks_of = [](const std::vector<ChunkSpan>& spans) {
        std::vector<Chunk> chunks;
        for (const ChunkSpan& span : spans) {
            Chunk chunk;
            chunk.span = span;
            chunk.id = span.hash;
            chunks.push_back(std::move(chunk));
        }
        return chunks;
    };
    for (int step = 0; step < 2000; ++step) {
        // An edit of the chunks from `first` to `end`: new chunks in their place, and those after them
        // moved by the bytes and lines that the new ones take more or less.
        const std::size_t first = below(expected.size());
        const std::size_t end = std::min(expected.size(), first + below(step % 50 == 0 ? 150 : 3));
        std::vector<std::size_t> sizes(step == 0 ? 700 : below(step % 50 == 25 ? 150 : 3));
        if (step % 11 == 0)
            sizes.assign(end - first, 0);
        for (std::size_t& size : sizes)
            size = 1 + below(40);
        const std::size_t start = first < expected.size() ? expected[first].start.value()
                                  : expected.empty()      ? 0
                                                          : expected.back().end.value();
        const std::uint32_t line = first < expected.size() ? expected[first].first_line
                                                           : static_cast<std::uint32_t>(expected.size());
        const auto fresh = tiled(start, line, sizes);
        const std::size_t old_end = end > first ? expected[end - 1].end.value() : start;
        const std::size_t new_end = fresh.empty() ? start : fresh.back().end.value();
        const auto bytes = static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end);
        const auto lines = static_cast<std::int64_t>(fresh.size()) - static_cast<std::int64_t>(end - first);

        // As the projection tells it: what follows moves first, then the chunks are replaced.
        list.shift(end, bytes, lines);
        list.replace(first, end, chunks_of(fresh));
        for (std::size_t i = end; i < expected.size(); ++i) {
            expected[i].start = At{expected[i].start.value() + static_cast<std::size_t>(bytes)};
            expected[i].end = At{expected[i].end.value() + static_cast<std::size_t>(bytes)};
            expected[i].first_line = static_cast<std::uint32_t>(expected[i].first_line + lines);
        }
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(first),
                       expected.begin() + static_cast<std::ptrdiff_t>(end));
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
        // A chunk that keeps its place takes the span of its new bytes.
        if (!expected.empty() && step % 3 == 0) {
            const std::size_t i = below(expected.size() - 1);
            list.set_span(i, expected[i]);
        }
        ASSERT_NO_FATAL_FAILURE(expect_same(list, expected, step));
    }
    EXPECT_GT(expected.size(), 200u);
}

}  // namespace
}  // namespace quorbin::latex::projection
