/*
 * Checks a tree of items with running totals against a plain vector that gets the same edits.
 * Random splices, slices and appends change both, then items_of compares the contents and
 * expect_same_seeks compares searches by row with a linear count. Snapshots taken before an edit
 * must still read as they did. The generators have fixed seeds, so a failing step comes back on
 * the next run. A counter in Totals also bounds the work that one splice may do.
 */
#include "support/sum_tree.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace quorbin {
namespace {

struct Totals {
    size_t rows = 0;
    size_t tallest = 0;
    // A sum added in the wrong order may still get rows and tallest right, but not this. It also
    // makes a default Totals neutral on the left alone: adding one on the right sets last to 0.
    size_t last = 0;  // Depends on the order of adding.

    // Shared by all totals, so a test sets it to 0 just before the work it measures.
    static inline size_t additions = 0;

    Totals& operator+=(const Totals& other) {
        ++additions;
        *this = {rows + other.rows, std::max(tallest, other.tallest), other.last};
        return *this;
    }
    bool operator==(const Totals&) const = default;
};

struct Line {
    size_t rows;

    Totals summary() const { return {rows, rows, rows}; }
    bool operator==(const Line&) const = default;
};

using Lines = std::vector<Line>;

Lines items_of(const SumTree<Line>& tree) {
    Lines lines;
    for (const Line& line : tree)
        lines.push_back(line);
    return lines;
}

// The loop finds the item that holds the row, counting from 0, and passes over items that end at
// or before it. With rows 3, 0, 4 and row 3 it skips the first two and stops at index 2, with 3
// rows before it. A row at or past the total gives the index one past the end, a false cursor and
// a null item.
void expect_same_seeks(const SumTree<Line>& tree, const Lines& lines, size_t row) {
    Totals before;
    size_t index = 0;
    while (index < lines.size() && before.rows + lines[index].rows <= row)
        before += lines[index++].summary();
    const auto cursor = tree.seek(&Totals::rows, row);
    EXPECT_EQ(cursor.index(), index);
    EXPECT_EQ(cursor.before(), before);
    EXPECT_EQ(static_cast<bool>(cursor), index < lines.size());
    EXPECT_EQ(tree.seek([&](const Totals& sum) { return sum.rows > row; }).index(), index);
    const auto place = tree.place(&Totals::rows, row);
    EXPECT_EQ(place.before, before);
    EXPECT_EQ(place.item, cursor ? &*cursor : nullptr);
    // A small tree is one leaf, which shows its items without a walk.
    if (const auto leaf = tree.only_leaf(); !leaf.empty() || tree.size() <= 8)
        EXPECT_EQ(Lines(leaf.begin(), leaf.end()), lines);

    const auto tall =
        std::find_if(lines.begin() + index, lines.end(), [](Line line) { return line.rows > 97; });
    // The predicate may be asked about a run of many items at once, which works because the
    // tallest of a run exceeds 97 exactly when one of its lines does.
    EXPECT_EQ(tree.find(index, [](const Totals& run) { return run.tallest > 97; }).index(),
              size_t(tall - lines.begin()));
}

TEST(SumTree, AgreesWithAVectorThroughRandomSplices) {
    std::mt19937 random;
    Lines lines;
    SumTree<Line> tree;
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        const size_t scale = step % 7 == 0 ? 3'000 : step % 2 == 0 ? 40 : 3;
        // The start is at most the size, but the end may lie beyond it. The tree gets the range as
        // it is and has to cut it short itself, while the vector below needs the end clamped by
        // hand.
        const Range range = Range::sized(random() % (lines.size() + 1), random() % scale);
        Lines inserted(random() % 3 == 0 ? 0 : random() % scale);
        std::ranges::generate(inserted, [&] { return Line{random() % 100}; });

        const SumTree<Line> snapshot = tree;
        if (random() % 2 == 0) {
            tree.splice(range, inserted);
        } else {
            // The same edit made from parts: what lies before the range, the new items, then what
            // lies after. A range that ends past the last item leaves the third part empty.
            tree = snapshot.slice({0, range.start});
            tree.append(SumTree(inserted));
            tree.append(snapshot.slice({range.end, SIZE_MAX}));
        }
        // Runs after the tree has changed but before the vector does, so lines still holds what
        // the snapshot must show.
        ASSERT_TRUE(items_of(snapshot) == lines);

        const auto gap =
            lines.erase(lines.begin() + range.start, lines.begin() + std::min(range.end, lines.size()));
        lines.insert(gap, inserted.begin(), inserted.end());
        ASSERT_EQ(tree.size(), lines.size());
        // The extra 50 lets rows past the end come up, and keeps the divisor above 0 when the tree
        // is empty.
        expect_same_seeks(tree, lines, random() % (tree.summary().rows + 50));
    }
}

// Splices that touch, that each insert between two leaves or at the end, that take whole nodes away or that
// reach over several, made at once, must leave what they leave made one by one from the last.
TEST(SumTree, MakesManySplicesAtOnceAsItMakesThemOneByOne) {
    std::mt19937 random(5);
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        Lines lines(random() % 3 == 0 ? random() % 20 : random() % 5'000);
        std::ranges::generate(lines, [&] { return Line{random() % 100}; });
        const SumTree<Line> tree(lines);
        const size_t scale = round % 5 == 0 ? 600 : round % 2 == 0 ? 30 : 3;
        // Splices that put as many items as they take go in place, into a tree that a copy shares or not.
        const bool keeps_places = round % 4 == 3;
        std::vector<SumTree<Line>::Splice> splices;
        // The indexes rise and never overlap, and all refer to the tree before any splice. A step
        // of 0 makes a splice start where the last one ended; if that one was empty too, both
        // insert at the same index and their items must keep the order of the splices.
        for (size_t at = random() % (scale + 1); at <= lines.size(); at += random() % (2 * scale + 1)) {
            const Range indexes =
                Range::sized(at, random() % 3 == 0 ? 0 : random() % scale).clamped_to({0, lines.size()});
            Lines inserted(keeps_places ? indexes.size() : random() % 3 == 0 ? 0 : random() % (scale + 1));
            std::ranges::generate(inserted, [&] { return Line{random() % 100}; });
            splices.push_back({indexes, inserted});
            at = indexes.end;
        }

        // Going from the last splice to the first keeps the earlier indexes true. Made from the
        // front, a splice that puts one item for the two at 2 and 3 would move the item at 10 to 9
        // before its own splice came.
        SumTree<Line> one_by_one = tree;
        for (auto splice = splices.rbegin(); splice != splices.rend(); ++splice)
            one_by_one.splice(splice->indexes, splice->items);
        // In rounds 7, 15 and so on the tree is built afresh and shares nodes with no other; in
        // rounds 3, 11 and so on it is a copy of one still in use.
        SumTree<Line> at_once = keeps_places && round % 8 == 7 ? SumTree<Line>(lines) : tree;
        at_once.splice(splices);
        ASSERT_EQ(items_of(at_once), items_of(one_by_one)) << round;
        ASSERT_EQ(items_of(tree), lines);
        Lines expected = items_of(one_by_one);
        for (int seek = 0; seek < 5; ++seek)
            expect_same_seeks(at_once, expected, random() % (at_once.summary().rows + 50));
        // The nodes it made hold up under further edits.
        const Range range =
            Range::sized(random() % (expected.size() + 1), 40).clamped_to({0, expected.size()});
        at_once.splice(range, Lines(30, Line{7}));
        expected.erase(expected.begin() + range.start, expected.begin() + range.end);
        expected.insert(expected.begin() + range.start, 30, Line{7});
        ASSERT_EQ(items_of(at_once), expected) << round;
        expect_same_seeks(at_once, expected, random() % (at_once.summary().rows + 50));
    }
    SumTree<Line> empty;
    // Ranges past the end insert at the end, so {5, 9} on an empty tree puts its 3 after the 1 and
    // 2.
    empty.splice(std::vector<SumTree<Line>::Splice>{{{0, 0}, {{1}, {2}}}, {{5, 9}, {{3}}}});
    EXPECT_EQ(items_of(empty), (Lines{{1}, {2}, {3}}));
}

TEST(SumTree, ReplacesAnItemInPlaceOnlyWhereNoCopySharesItsNodes) {
    enum class Held { Nothing, Copy, Cursor };
    for (const Held held : {Held::Nothing, Held::Copy, Held::Cursor}) {
        Lines lines(3'000);
        for (size_t index = 0; index < lines.size(); ++index)
            lines[index].rows = index % 7;
        SumTree<Line> tree(lines);
        for (const size_t index : {0, 1'234, 2'999}) {
            const Lines before = lines;
            const SumTree<Line> copy = held == Held::Copy ? tree : SumTree<Line>();
            // The cursor comes from a temporary copy that is gone at the end of this statement, so
            // from then on the cursor alone has to keep the old nodes.
            const auto cursor = (held == Held::Cursor ? tree : SumTree<Line>()).begin();
            const Line* const item = &tree[index];
            tree.replace(index, {50});
            lines[index] = {50};
            ASSERT_EQ(items_of(tree), lines);
            // Rows average 3 an item, so this row falls within the changed one. For index 1,234
            // the items before it hold 3,697 rows, and row 3,702 lies among its 50.
            expect_same_seeks(tree, lines, 3 * index);
            EXPECT_EQ(tree.summary().tallest, 50u);
            // Alone, the tree changed its own item; shared, it left the copy and the cursor as they were.
            EXPECT_EQ(&tree[index] == item, held == Held::Nothing);
            if (held == Held::Copy)
                EXPECT_EQ(items_of(copy), before);
            // Index 0 is the telling case: the tree now reads 50 there, and the cursor must still
            // read 0.
            if (held == Held::Cursor)
                EXPECT_EQ(cursor->rows, before[0].rows);
            // Puts the old value back, so that the next index again has the one item of 50 rows;
            // the others have at most 6.
            tree.replace(index, before[index]);
            lines[index] = before[index];
        }
    }
}

TEST(SumTree, StaysShallowWhenBuiltOneItemAtATime) {
    SumTree<Line> tree;
    // Each turn adds an item at both ends, 4,000 in all, by appending the whole tree to a tree of
    // one item. Were each turn to add a level, the depth would grow with the count.
    for (size_t count = 0; count < 2'000; ++count) {
        SumTree<Line> longer(Lines{{1}});
        longer.append(tree);
        longer.push_back({1});
        tree = longer;
    }
    for (const size_t index : {0, 2'000, 3'999}) {
        Totals::additions = 0;
        tree.splice(Range::sized(index, 1), {{2}});
        EXPECT_EQ(tree[index].rows, 2u);
        // Far fewer than the 4,000 items, so a splice that summed them all again would fail here.
        EXPECT_LT(Totals::additions, 130u);
    }
}

}  // namespace
}  // namespace quorbin
