#include "support/chunked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quorbin {
namespace {

struct Offsets {
    static size_t start(size_t offset) { return offset; }
    static size_t moved(size_t offset, ptrdiff_t delta) { return offset_by(offset, delta); }
};
/// Small chunks, so that a few hundred offsets make a tree of several levels.
using List = ChunkedList<size_t, Offsets, 4>;

/// Every query, against the offsets that `list` was made of.
void expect_list(const List& list, const std::vector<size_t>& model, size_t extent) {
    ASSERT_EQ(list.size(), model.size());
    ASSERT_EQ(list.slice({0, model.size() + 3}), model);
    if (model.empty()) {
        EXPECT_EQ(list.begin(), list.end());
        EXPECT_EQ(list.count_before(5, std::less_equal()), 0);
        return;
    }
    ASSERT_EQ(list.extent(), extent);
    for (size_t index = 0; index < model.size(); ++index) {
        ASSERT_EQ(list[index], model[index]) << index;
        const size_t next = index + 1 < model.size() ? model[index + 1] : extent;
        ASSERT_EQ(list.reach(index), Range(model[index], next)) << index;
    }
    // Around each offset, where a count can be off by one, and past the end.
    std::vector<size_t> offsets{0, extent, extent + 1};
    for (const size_t offset : model)
        offsets.insert(offsets.end(), {saturating_sub(offset, 1), offset, offset + 1});
    for (const size_t offset : offsets) {
        ASSERT_EQ(list.count_before(offset, std::less_equal()),
                  size_t(std::ranges::upper_bound(model, offset) - model.begin()))
            << offset;
        ASSERT_EQ(list.count_before(offset, std::less()),
                  size_t(std::ranges::lower_bound(model, offset) - model.begin()))
            << offset;
    }
    // Walks from each place, across the ends of chunks.
    for (size_t first = 0; first < model.size(); first += 1 + first / 3) {
        auto item = list.from(first);
        for (size_t index = first; index < std::min(model.size(), first + 9); ++index, ++item) {
            ASSERT_NE(item, list.end());
            ASSERT_EQ(item.index(), index);
            ASSERT_EQ(*item, model[index]);
        }
        const auto part = list.slice(Range::sized(first, 11));
        ASSERT_TRUE(std::ranges::equal(
            part, std::span(model).subspan(first, std::min<size_t>(11, model.size() - first))));
    }
    EXPECT_EQ(list.from(model.size()), list.end());
}

/// An edit keeps the offsets before it, makes a few, and takes over those after it moved by its length, as a
/// line's wrapping does after a key and a search's matches do.
TEST(ChunkedList, ListsMadeFromEarlierOnesAreThoseOfTheEdit) {
    std::mt19937 random(4);
    for (const size_t initial : {0, 1, 3, 61, 700, 2500}) {
        std::vector<size_t> model;
        for (size_t offset = random() % 3; model.size() < initial; offset += 1 + random() % 9)
            model.push_back(offset);
        size_t extent = model.empty() ? 0 : model.back() + random() % 3;
        List list(model, extent);
        ASSERT_NO_FATAL_FAILURE(expect_list(list, model, extent));
        // The last edit makes thousands, which is built a batch at a time between the kept and the taken
        // over.
        const int edits = initial > 1000 ? 10 : 60;
        for (int edit = 0; edit < edits; ++edit) {
            const size_t kept = random() % (model.size() + 1);
            const size_t from = kept + random() % (std::min<size_t>(30, model.size() - kept) + 1);
            // The offsets between the two are replaced by some, many or none, of another count.
            std::vector<size_t> made(edit == edits - 1 ? 2000 + random() % 1000
                                                       : random() % (edit % 4 == 0 ? 50 : 6));
            for (size_t offset = kept == 0 ? 0 : model[kept - 1] + 1; size_t& made_offset : made)
                offset = (made_offset = offset + random() % 5) + 1;
            const size_t free = made.empty() ? (kept == 0 ? 0 : model[kept - 1] + 1) : made.back() + 1;

            List::Builder builder(list, kept);
            for (const size_t offset : made)
                builder.push_back(offset);
            std::vector<size_t> expected(model.begin(), model.begin() + ptrdiff_t(kept));
            expected.insert(expected.end(), made.begin(), made.end());
            size_t expected_extent = 0;
            if (from < model.size()) {
                const ptrdiff_t delta = signed_diff(free + random() % 5, model[from]);
                builder.append(list, from, delta);
                for (size_t index = from; index < model.size(); ++index)
                    expected.push_back(offset_by(model[index], delta));
                expected_extent = offset_by(extent, delta);
            } else {
                // Without anything taken over, the list may end anywhere from its last offset on.
                expected_extent = expected.empty() ? 0 : expected.back() + random() % 3;
            }
            ASSERT_EQ(builder.size(), expected.size());
            if (!expected.empty())
                ASSERT_EQ(builder.back(), expected.back());

            const List earlier = list;
            list = std::move(builder).finish(expected_extent);
            ASSERT_NO_FATAL_FAILURE(expect_list(list, expected, expected_extent)) << initial << " " << edit;
            ASSERT_NO_FATAL_FAILURE(expect_list(earlier, model, extent))
                << "a copy is unaffected by later edits";
            model = std::move(expected);
            extent = expected_extent;
        }
    }
}

}  // namespace
}  // namespace quorbin
