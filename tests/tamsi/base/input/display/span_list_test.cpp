/*
 * Drives a SpanList and a plain vector through the same random splices and edits, and requires
 * equal contents and equal query results after each step. The vector is handled in the most direct
 * way, so it serves as the expected answer. The seed is fixed, so the round and step in a failure
 * message can be reached again with the same build.
 */
#include "tamsi/base/input/display/edit_map.h"
#include "tamsi/base/input/display/line_wrapping.h"
#include "tamsi/base/input/display/span_list.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::tamsi::base::input {
namespace {

/// What the wrapper does with boxes: one that an edit cuts goes, the others move with the text.
std::optional<Range> follow_box(const EditMap& edits, Range range) {
    return edits.cuts(range) ? std::nullopt : std::optional(edits.adjust_range_for_edits(range));
}

std::vector<InlineMetric> some_boxes(std::mt19937& random, size_t length) {
    std::vector<InlineMetric> boxes;
    // Each box starts at or after the end of the one before and stops at `length`, so the list is
    // ordered and free of overlaps.
    for (size_t at = random() % 20; at < length; at += random() % 30) {
        // Some are empty, and some share a start with the one after them.
        const size_t size = random() % 3 == 0 ? 0 : std::min(length - at, 1 + size_t(random() % 12));
        boxes.push_back({Range::sized(at, size), float(random() % 50)});
        at += size;
    }
    return boxes;
}

TEST(SpanList, FollowsEditsAndFindsAsAPlainListDoes) {
    std::mt19937 random(5);
    const auto below = [&](size_t bound) { return bound == 0 ? 0 : size_t(random() % bound); };
    for (int round = 0; round < 40; ++round) {
        size_t length = 50 + below(2000);
        std::vector<InlineMetric> plain = some_boxes(random, length);
        SpanList<InlineMetric> boxes(plain);
        for (int step = 0; step < 60; ++step) {
            if (below(8) == 0) {
                // A stretch of them set anew.
                const size_t first = below(plain.size() + 1);
                // Takes zero to five boxes and never reaches past the last. With zero, the splice
                // only inserts.
                const Range indexes{first, first + below(std::min<size_t>(plain.size() - first + 1, 6))};
                // The new boxes must fit between the neighbours that stay, or the order would
                // break. With boxes 0..5, 8..12 and 20..25 and indexes 1..2, they are made for a
                // length of 15 and then moved by 5 into 5..20.
                const size_t from = indexes.start == 0 ? 0 : plain[indexes.start - 1].range.end;
                const size_t to = indexes.end < plain.size() ? plain[indexes.end].range.start : length;
                std::vector<InlineMetric> spans = some_boxes(random, to - from);
                for (InlineMetric& box : spans)
                    box.range = box.range + from;
                boxes.splice(indexes, spans);
                plain.erase(plain.begin() + ptrdiff_t(indexes.start), plain.begin() + ptrdiff_t(indexes.end));
                plain.insert(plain.begin() + ptrdiff_t(indexes.start), spans.begin(), spans.end());
            } else {
                // One to four edits in order: insertions, deletions and replacements, some far apart.
                std::vector<EditShift> edits;
                const size_t count = 1 + below(4);
                // All the ranges count in the text before any of the edits. `from` moves past the
                // removed bytes and at least one more, so the edits are ascending and never
                // adjoin. The loop ends early when the text runs out.
                for (size_t from = below(length + 1); from <= length && edits.size() < count;) {
                    const size_t removed = below(3) == 0 ? 0 : below(std::min<size_t>(length - from + 1, 20));
                    // An edit that removes nothing inserts at least one byte, so none is without
                    // effect.
                    edits.push_back({Range::sized(from, removed), removed == 0 ? 1 + below(5) : below(5)});
                    from += removed + 1 + (below(4) == 0 ? below(500) : below(20));
                }
                const EditMap map(edits);
                const size_t dropped =
                    boxes.adjust_for_edits(map, [&](Range range) { return follow_box(map, range); });
                const size_t kept = plain.size();
                // Cut boxes have to go before the rest are moved, since `cuts` compares with
                // ranges in the old text.
                std::erase_if(plain, [&](const InlineMetric& box) { return !follow_box(map, box.range); });
                for (InlineMetric& box : plain)
                    box.range = map.adjust_range_for_edits(box.range);
                ASSERT_EQ(dropped, kept - plain.size()) << "round " << round << ", step " << step;
                // Later steps draw their positions from `length`, so it has to follow the net
                // growth of the text.
                length = offset_by(length, map.delta());
            }
            ASSERT_EQ(boxes.list(), plain) << "round " << round << ", step " << step;

            // The query may be empty, and it may reach past the end of the text.
            const Range query = Range::sized(below(length + 1), below(3) == 0 ? 0 : below(60));
            std::vector<InlineMetric> overlapping;
            std::vector<InlineMetric> touching;
            for (const InlineMetric& box : plain) {
                // Both comparisons are strict: a box 3..5 does not overlap a query 5..8, while an
                // empty box at 4 does overlap 2..6.
                if (box.range.end > query.start && box.range.start < query.end)
                    overlapping.push_back(box);
                if (box.range.touches(query))
                    touching.push_back(box);
            }
            ASSERT_EQ(boxes.overlapping(query), overlapping) << "round " << round << ", query " << query;
            ASSERT_EQ(boxes.touching(query), touching) << "round " << round << ", query " << query;
        }
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
