/*
 * Checks RangeList against a plain vector that a simple linear routine edits in the same way.
 * Random lists and edits come from fixed seeds, so a failure repeats. Each edit, or batch of
 * edits, goes to both sides, after which the contents must agree, and at intervals the lookups
 * too. Copies taken before the edits must keep what they held. The generators make ranges that
 * ascend without overlapping, which the binary searches over the model rely on.
 */
#include "support/range_list.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin {
namespace {

/// What `RangeList::replace` does, on a plain list.
std::vector<Range> replaced(const std::vector<Range>& ranges, Range bytes, size_t size,
                            const std::vector<Range>& inserted) {
    std::vector<Range> result;
    for (const Range range : ranges) {
        // Ranges that end at or before the edit stay where they are. Those that reach into it from
        // either side are dropped whole, not cut.
        if (range.end <= bytes.start)
            result.push_back(range);
    }
    result.insert(result.end(), inserted.begin(), inserted.end());
    for (const Range range : ranges) {
        // The second condition keeps a range from being added twice: for an empty edit at 5, an
        // empty range at 5 both ends at or before it and starts at or after it. Later ranges move
        // by the change in length, so replacing 10..14 by 1 byte takes 20..22 to 17..19.
        if (range.start >= bytes.end && !(range.end <= bytes.start))
            result.push_back(range.shifted(signed_diff(size, bytes.size())));
    }
    return result;
}

/// Ascending ranges without overlaps in `bounds`, empty ones among them.
std::vector<Range> random_ranges(std::mt19937& random, Range bounds, size_t most) {
    std::vector<Range> ranges;
    size_t at = bounds.start;
    const size_t count = std::uniform_int_distribution<size_t>(0, most)(random);
    for (size_t made = 0; made < count && at < bounds.end; ++made) {
        const size_t start = std::uniform_int_distribution<size_t>(at, std::min(bounds.end, at + 20))(random);
        const size_t end =
            std::uniform_int_distribution<size_t>(start, std::min(bounds.end, start + 6))(random);
        // An empty range touching the end of the one before is left out. The try still counts, so
        // the list can be shorter than `count`.
        if (end == start && !ranges.empty() && ranges.back().end == start)
            continue;
        ranges.push_back({start, end});
        // Keeps the starts strictly ascending: after an empty range at 5 the next starts at 6 or
        // later, after 5..8 at 8 or later.
        at = std::max(end, start + 1);
    }
    return ranges;
}

void expect_queries(const RangeList& list, const std::vector<Range>& model) {
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(list.to_vector(), model);
    ASSERT_EQ(list.size(), model.size());
    if (model.empty())
        return;
    EXPECT_EQ(list.back(), model.back());
    for (size_t index = 0; index < model.size(); index += 7)
        EXPECT_EQ(list[index], model[index]);
    // The bound lets the offsets pass the last end, where the lookups must give the number of
    // ranges.
    for (size_t offset = 0; offset <= model.back().end + 1; offset += 3) {
        EXPECT_EQ(list.first_ending_after(offset),
                  std::ranges::upper_bound(model, offset, {}, &Range::end) - model.begin());
        EXPECT_EQ(list.first_ending_at_or_after(offset),
                  std::ranges::lower_bound(model, offset, {}, &Range::end) - model.begin());
        EXPECT_EQ(list.first_starting_at_or_after(offset),
                  std::ranges::lower_bound(model, offset, {}, &Range::start) - model.begin());
    }
    // The slice may ask for more than there is: with a single range it asks for 0..20 and must get
    // just that one.
    const size_t middle = model.size() / 2;
    EXPECT_EQ(list.slice({middle, middle + 20}),
              std::vector(model.begin() + middle, model.begin() + std::min(model.size(), middle + 20)));
}

TEST(RangeListTest, FollowsEditsAsAPlainListDoes) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        size_t len = 3000;
        std::vector<Range> model = random_ranges(random, {0, len}, 400);
        RangeList list(model);
        // Copied before any edit and compared after all of them, to show that edits to `list` do
        // not reach it.
        const RangeList first = list;
        const std::vector<Range> first_model = model;
        for (int edit = 0; edit < 200; ++edit) {
            const size_t start = std::uniform_int_distribution<size_t>(0, len)(random);
            // Limited by what is left after `start`, so that the edit stays inside the text and
            // `len` cannot wrap below zero.
            const size_t gone =
                std::uniform_int_distribution<size_t>(0, std::min<size_t>(len - start, 60))(random);
            const size_t size = std::uniform_int_distribution<size_t>(0, 60)(random);
            const Range bytes = Range::sized(start, gone);
            // Removing whole stretches of ranges, as well as adding many, leaves chunks to merge.
            auto inserted = random_ranges(random, Range::sized(start, size), edit % 5 == 0 ? 30 : 3);
            // No two ranges start at one offset, as an empty one kept or moved beside the edit could.
            const auto others = replaced(model, bytes, size, {});
            // `others` is the outcome with nothing inserted, in order of start, so a binary search
            // tells whether a new range would clash with a kept one.
            std::erase_if(inserted, [&](Range range) {
                return std::ranges::binary_search(others, range.start, {}, &Range::start);
            });
            model = replaced(model, bytes, size, inserted);
            list.replace(bytes, size, inserted);
            len = len - gone + size;
            ASSERT_EQ(list.to_vector(), model) << round << " " << edit;
            if (edit % 10 == 0)
                ASSERT_NO_FATAL_FAILURE(expect_queries(list, model)) << round << " " << edit;
        }
        EXPECT_EQ(first.to_vector(), first_model) << "a copy is unaffected by later edits";
    }
}

TEST(RangeListTest, FollowsManyEditsAtOnceAsOneAfterAnother) {
    std::mt19937 random(11);
    const auto some = [&](size_t most) { return std::uniform_int_distribution<size_t>(0, most)(random); };
    for (int round = 0; round < 300; ++round) {
        const size_t len = 2000;
        std::vector<Range> model = random_ranges(random, {0, len}, 300);
        std::erase_if(model, &Range::empty);
        const std::vector<Range> first_model = model;
        RangeList list(model);
        const RangeList first = list;
        // Close together, as at each match of a Replace All, or far apart.
        const size_t gap = round % 2 ? 12 : 400;
        std::vector<RangeList::Replacement> replacements;
        // For each replacement, by how much those before it lengthen the text. Inserted ranges are
        // handed over in offsets of the final text: if an earlier edit turns 2 bytes into 5, a
        // range made at 51 is passed on as 54.
        std::vector<ptrdiff_t> growth_before;
        ptrdiff_t growth = 0;
        for (size_t at = some(gap); at < len; at += 1 + some(gap)) {
            const Range bytes = Range::sized(at, std::min(len - at, some(8)));
            replacements.push_back({bytes, some(10), {}});
            growth_before.push_back(growth);
            growth += signed_diff(replacements.back().size, bytes.size());
            // The loop step then adds at least 1, so the replacements ascend and never touch.
            at = bytes.end;
        }
        // One after another from the last, so that each counts in the text before them all.
        for (size_t index = replacements.size(); index-- > 0;) {
            RangeList::Replacement& replacement = replacements[index];
            std::vector<Range> inserted =
                random_ranges(random, Range::sized(replacement.bytes.start, replacement.size), 3);
            std::erase_if(inserted, &Range::empty);
            // The model takes the edits from last to first, in offsets of the old text, while the
            // list gets them all in a single call.
            model = replaced(model, replacement.bytes, replacement.size, inserted);
            for (const Range range : inserted)
                replacement.inserted.push_back(range.shifted(growth_before[index]));
        }
        list.replace(replacements);
        ASSERT_NO_FATAL_FAILURE(expect_queries(list, model)) << round;
        EXPECT_EQ(first.to_vector(), first_model) << "a copy is unaffected by later edits";
    }
}

TEST(RangeListTest, EditsOutsideTheRanges) {
    RangeList list(std::vector<Range>{{2, 4}, {6, 8}});
    list.replace({20, 25}, 0, {});
    EXPECT_EQ(list.to_vector(), (std::vector<Range>{{2, 4}, {6, 8}}));
    list.replace({30, 30}, 4, std::vector<Range>{{31, 33}});
    EXPECT_EQ(list.to_vector(), (std::vector<Range>{{2, 4}, {6, 8}, {31, 33}}));
    // Takes out every range at once. The emptied list must have equal begin and end, and accept
    // ranges again below.
    list.replace({0, 40}, 0, {});
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.replace({0, 0}, 5, std::vector<Range>{{1, 2}});
    EXPECT_EQ(list.to_vector(), (std::vector<Range>{{1, 2}}));
}

}  // namespace
}  // namespace quorbin
