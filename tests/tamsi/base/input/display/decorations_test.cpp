/*
 * Checks how decorations on byte ranges follow edits, how they are looked up by range, and how
 * highlights, indent guides and ruler marks are laid out. Ranges enter a collection through
 * `create` or `set`, are moved by `adjust_for_edits` and read back by `list` or `intersecting`; a
 * version per collection and `replaced_since` tell a reader what to read again. Small cases spell
 * out the expected ranges, while the random test runs the same edits through the slow
 * `PlainCollection` and compares after each step.
 */
#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/display/display_map.h"
#include "tamsi/base/input/display/edit_map.h"
#include "tamsi/base/input/layout/highlights.h"
#include "tamsi/base/input/layout/indent_guides.h"
#include "tamsi/base/input/layout/overview_ruler.h"

#include <gmock/gmock.h>

#include <optional>
#include <random>

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;

// The usual text for `create` and `set`, which cut ranges to its length; its bytes are ASCII, so
// no offset falls inside a character.
const Rope fifty_bytes(std::string(50, 'x'));

template <typename Items>
std::vector<Range> ranges_of(const Items& found) {
    std::vector<Range> ranges;
    ranges.reserve(found.size());
    for (const auto& item : found) {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(item)>>)
            ranges.push_back(item->range);
        else
            ranges.push_back(item.range);
    }
    return ranges;
}

// Each case moves {5, 10}. Text inserted at either edge stays outside: 3 bytes at 5 give {8, 13},
// at 10 they leave {5, 10}. An edit across one edge brings the whole replacement in: {8, 12}
// replaced by 3 bytes puts the end at 8 + 3 = 11. Several edits add up: one byte removed before it
// and four inserted inside give {4, 13}.
TEST(Decorations, StayOnTheirText) {
    const struct {
        std::vector<EditShift> edits;
        Range moved;
    } cases[] = {
        {{{{5, 5}, 3}}, {8, 13}},
        {{{{10, 10}, 3}}, {5, 10}},
        {{{{3, 7}, 2}}, {3, 8}},
        {{{{8, 12}, 3}}, {5, 11}},
        {{{{3, 12}, 0}}, {3, 3}},
        {{{{0, 1}, 0}, {{7, 7}, 4}, {{20, 30}, 0}}, {4, 13}},
        // Replaced whole, it is the new text; replaced with more around it, nothing of its text is left, as
        // when the whole text is replaced.
        {{{{5, 10}, 1}}, {5, 6}},
        {{{{3, 12}, 3}}, {3, 3}},
        {{{{5, 12}, 4}}, {5, 5}},
        {{{{0, 50}, 70}}, {0, 0}},
    };
    const Range everything{0, 99};
    for (const auto& [edits, moved] : cases) {
        Decorations decorations;
        decorations.text.create({{{5, 10}}}, fifty_bytes);
        decorations.gutter.create({{{5, 10}}}, fifty_bytes);
        decorations.adjust_for_edits(edits);
        // The gutter keeps a decoration that has become empty, such as {3, 3}, while the text
        // collection drops it, so its lookup then finds nothing.
        EXPECT_THAT(ranges_of(decorations.gutter.intersecting({&everything, 1})), ElementsAre(moved));
        EXPECT_EQ(ranges_of(decorations.text.intersecting({&everything, 1})),
                  moved.empty() ? std::vector<Range>() : std::vector{moved});
    }
}

TEST(Decorations, CountTheChangesOfEachCollection) {
    const struct {
        EditShift edit;
        bool changes;
    } cases[] = {
        {{{40, 40}, 3}, false}, {{{20, 22}, 2}, false}, {{{6, 7}, 1}, false},
        {{{0, 0}, 2}, true},    {{{6, 7}, 0}, true},    {{{9, 12}, 0}, true},
    };
    for (const auto& [edit, changes] : cases) {
        Decorations decorations;
        const auto id = decorations.text.create({{{5, 10}}}, fifty_bytes);
        const auto other = decorations.text.create({{{30, 35}}}, fifty_bytes);
        const auto version = decorations.text.version(id);
        const auto others = decorations.text.version(other);
        decorations.adjust_for_edits({&edit, 1});
        // An edit changes the version only if a range of that collection moves. Replacing {6, 7}
        // by one byte falls inside {5, 10} but leaves both ends in place, so nothing changes;
        // deleting it draws the end in to 9.
        EXPECT_EQ(decorations.text.version(id) != version, changes) << edit.range.start;
        EXPECT_EQ(decorations.text.version(other) != others, edit.delta() != 0 && edit.range.start < 35)
            << edit.range.start;
    }
    Decorations decorations;
    const auto id = decorations.text.create({}, fifty_bytes);
    const auto version = decorations.text.version(id);
    EXPECT_FALSE(decorations.text.set(id, {}, fifty_bytes));
    EXPECT_EQ(decorations.text.version(id), version);
    EXPECT_TRUE(decorations.text.set(id, {{{1, 2}}}, fifty_bytes));
    EXPECT_GT(decorations.text.version(id), version);
    decorations.text.dispose(id);
    EXPECT_EQ(decorations.text.version(id), std::nullopt);
}

TEST(Decorations, TellWhereTheListsSetSinceAVersionDiffer) {
    // Known and none, known and some, or no longer known.
    using Replaced = std::optional<std::optional<Range>>;
    const Hsla red{0, 1, 0.5, 1};
    const std::vector<GutterDecoration> first{{{5, 10}}, {{12, 12}}, {{20, 25}, red}, {{30, 40}}};
    DecorationCollections<GutterDecoration> gutters;
    const auto id = gutters.create(first, fifty_bytes);
    const uint64_t created = *gutters.version(id);
    const uint64_t revision = gutters.revision();
    // `std::in_place` builds a known version with nothing replaced; passing `std::nullopt` would
    // instead mean a version no longer known.
    EXPECT_EQ(gutters.replaced_since(id, created), Replaced(std::in_place));

    // The same list again changes nothing; one that differs in its colour or its place does, there.
    EXPECT_FALSE(gutters.set(id, first, fifty_bytes));
    EXPECT_EQ(gutters.revision(), revision);
    auto second = first;
    second[2].color.reset();
    EXPECT_TRUE(gutters.set(id, second, fifty_bytes));
    EXPECT_EQ(gutters.replaced_since(id, created), Replaced(Range{20, 25}));
    const uint64_t recoloured = *gutters.version(id);
    second[1].range = Range::at(14);
    EXPECT_TRUE(gutters.set(id, second, fifty_bytes));
    // A moved decoration counts at its old and its new place, 12 and 14. Several sets are joined
    // into one range, so since `created` it runs from 12 to 25 and takes in the unchanged text
    // between.
    EXPECT_EQ(gutters.replaced_since(id, recoloured), Replaced(Range{12, 14}));
    EXPECT_EQ(gutters.replaced_since(id, created), Replaced(Range{12, 25}));

    // Edits move what was replaced with the text; a list out of order replaces the whole text.
    const EditShift insertion{{0, 0}, 3};
    gutters.adjust_for_edits(EditMap({&insertion, 1}), 0);
    EXPECT_EQ(gutters.replaced_since(id, created), Replaced(Range{15, 28}));
    const uint64_t moved = *gutters.version(id);
    EXPECT_TRUE(gutters.set(id, {{{30, 31}}, {{2, 3}}}, Rope(std::string(53, 'x'))));
    EXPECT_EQ(gutters.replaced_since(id, moved), Replaced(Range{0, 53}));

    // Only the last few lists are remembered.
    for (size_t at = 0; at < 10; ++at)
        gutters.set(id, {{Range::at(at)}}, fifty_bytes);
    // Eleven lists, the loop's ten and the one before it, have been set since `moved`, which is
    // too many; a version three back is still known. An id without a collection gets the same
    // answer as a forgotten version.
    EXPECT_EQ(gutters.replaced_since(id, moved), std::nullopt);
    EXPECT_TRUE(gutters.replaced_since(id, *gutters.version(id) - 3));
    EXPECT_EQ(gutters.replaced_since(id + 1, 0), std::nullopt);
}

// What counts is where a decoration starts: old ones starting in the region go, and new ones
// starting outside it are ignored, as {30, 33} is for the region {13, 19}. The replaced range
// spans both old and new: for {8, 28} it runs from the old start 10 to the new end 26.
TEST(Decorations, SetWithinARegionReplaceOnlyThoseThatStartThere) {
    const std::vector<TextDecoration> first{{{2, 4}}, {{10, 12}}, {{20, 25}}, {{30, 31}}, {{40, 45}}};
    const struct {
        Range region;
        std::vector<TextDecoration> within;
        std::vector<Range> after;
        std::optional<Range> replaced;
    } cases[] = {
        // In the middle, at the start, at the end, with none left or none before, and one outside.
        {{8, 28},
         {{{11, 13}}, {{22, 23}}, {{24, 26}}},
         {{2, 4}, {11, 13}, {22, 23}, {24, 26}, {30, 31}, {40, 45}},
         Range{10, 26}},
        {{0, 5}, {}, {{10, 12}, {20, 25}, {30, 31}, {40, 45}}, Range{2, 4}},
        {{35, 50}, {{{36, 37}}}, {{2, 4}, {10, 12}, {20, 25}, {30, 31}, {36, 37}}, Range{36, 45}},
        {{0, 50}, {{{1, 2}}}, {{1, 2}}, Range{1, 45}},
        {{13, 19},
         {{{14, 15}}, {{30, 33}}},
         {{2, 4}, {10, 12}, {14, 15}, {20, 25}, {30, 31}, {40, 45}},
         Range{14, 15}},
        // The same as they stand changes nothing.
        {{9, 26}, {{{10, 12}}, {{20, 25}}}, {{2, 4}, {10, 12}, {20, 25}, {30, 31}, {40, 45}}, std::nullopt},
    };
    for (const auto& [region, within, after, replaced] : cases) {
        DecorationCollections<TextDecoration> texts;
        const auto id = texts.create(first, fifty_bytes);
        const uint64_t version = *texts.version(id);
        EXPECT_EQ(texts.set_within(id, region, within, fifty_bytes), replaced.has_value()) << region.start;
        EXPECT_EQ(ranges_of(texts.list(id)), after) << region.start;
        const Range everything{0, 50};
        EXPECT_EQ(ranges_of(texts.intersecting({&everything, 1})), after) << region.start;
        if (replaced)
            EXPECT_EQ(texts.replaced_since(id, version), std::optional(replaced)) << region.start;
        else
            EXPECT_EQ(texts.version(id), version) << region.start;
    }
}

// Inserting 3 bytes at 6 turns {20, 25} and {10, 12} into {23, 28} and {13, 15}, and queries are
// answered at the new places. Deleting {4, 6} leaves {2, 4} alone, as it only touches its end.
TEST(Decorations, MovedPastAnEditAreStillFoundWhereTheyWent) {
    const Range places[] = {{2, 4}, {20, 25}, {10, 12}, {30, 31}};
    const struct {
        EditShift edit;
        Range query;
        std::vector<Range> found;
    } cases[] = {
        // Found in the order they were given.
        {{{6, 6}, 3}, {12, 24}, {{23, 28}, {13, 15}}},
        // Only the latest end that the index keeps for the moved ranges finds this one.
        {{{6, 6}, 3}, {14, 15}, {{13, 15}}},
        {{{5, 8}, 0}, {8, 18}, {{17, 22}, {7, 9}}},
        {{{4, 6}, 0}, {3, 9}, {{2, 4}, {8, 10}}},
    };
    for (const auto& [edit, query, found] : cases) {
        Decorations decorations;
        std::vector<RangeDecoration> list;
        for (const Range place : places)
            list.push_back({place});
        decorations.range.create(std::move(list), fifty_bytes);
        decorations.adjust_for_edits({&edit, 1});
        EXPECT_EQ(ranges_of(decorations.range.intersecting({&query, 1})), found) << query.start;
    }
}

TEST(Decorations, AreCutToTheTextAndFoundByRange) {
    Decorations decorations;
    // A reversed range, an empty one and one past the text are dropped, and {40, 60} is cut to
    // {40, 50}. Both queries cover {8, 9}, yet it is reported once, and the results keep the order
    // of the list.
    decorations.range.create({{{4, 2}}, {{3, 3}}, {{100, 110}}, {{40, 60}}, {{8, 9}}}, fifty_bytes);
    const Range overlapping[] = {{0, 10}, {5, 45}};
    EXPECT_THAT(ranges_of(decorations.range.intersecting(overlapping)),
                ElementsAre(Range{40, 50}, Range{8, 9}));

    decorations.gutter.create({{{5, 10}}, {{19, 25}}, {{20, 30}}, {{10, 10}}, {{20, 20}}}, fifty_bytes);
    // Queries are half open: {5, 10} ends where this one begins and {20, 30} begins where it ends,
    // so neither is found. An empty decoration is found at the query's start, 10, but not at its
    // end, 20.
    const Range middle{10, 20};
    EXPECT_THAT(ranges_of(decorations.gutter.intersecting({&middle, 1})),
                ElementsAre(Range{19, 25}, Range{10, 10}));

    // Offsets 1 and 3 fall inside the two-byte letters, so the range widens outwards to whole
    // characters.
    EXPECT_EQ(decorations.text.list(decorations.text.create({{{1, 3}}}, Rope("éé"))).front().range,
              (Range{0, 4}));
}

/// Keeps each collection as a plain list, moving every decoration through every edit.
template <typename Decoration>
struct PlainCollection {
    DecorationCollectionId id = 0;
    std::vector<Decoration> decorations;
    std::optional<uint64_t> version;
    /// The decorations as a reader saw them at a version, moved through the edits since, and how many lists
    /// were set after it.
    std::vector<Decoration> seen;
    uint64_t seen_version = 0;
    size_t sets_since_seen = 0;

    /// Returns whether any decoration changed.
    bool adjust(const EditMap& edits, bool keeps_points) {
        adjust(seen, edits, keeps_points);
        return adjust(decorations, edits, keeps_points);
    }

    static bool adjust(std::vector<Decoration>& decorations, const EditMap& edits, bool keeps_points) {
        bool changed = false;
        for (Decoration& decoration : decorations) {
            // Empty ranges move as single points, others by both edges. The comparison comes
            // before empty ranges are erased, so one that collapses still counts as a change.
            const Range before = decoration.range;
            decoration.range = before.empty() ? Range::at(edits.adjust_point_for_edits(before.start))
                                              : edits.adjust_range_for_edits(before);
            changed = changed || decoration.range != before;
        }
        if (!keeps_points)
            std::erase_if(decorations, [](const Decoration& decoration) { return decoration.range.empty(); });
        return changed;
    }

    /// The decorations of `list` that do not meet `replaced`, in the order of their ranges.
    static std::vector<Range> outside(const std::vector<Decoration>& list, std::optional<Range> replaced) {
        std::vector<Range> ranges;
        for (const Decoration& decoration : list) {
            const Range range = decoration.range;
            // A range that merely touches `replaced` counts as meeting it. With nothing replaced
            // all ranges are kept, so both lists then have to hold the same ones.
            if (!replaced || range.end < replaced->start || range.start > replaced->end)
                ranges.push_back(range);
        }
        std::ranges::sort(ranges, {}, [](Range range) { return std::pair(range.start, range.end); });
        return ranges;
    }

    // Scans the whole list in its own order. An empty query finds nothing, and an empty range
    // counts when it lies at the query's start.
    std::vector<Range> found(Range query) const {
        std::vector<Range> ranges;
        for (const Decoration& decoration : decorations) {
            const Range range = decoration.range;
            if (!query.empty() && (range.overlaps(query) || range == Range::at(query.start)))
                ranges.push_back(range);
        }
        return ranges;
    }
};

TEST(Decorations, FollowRandomEditsAsAPlainListDoes) {
    std::mt19937 random(11);
    // Gives numbers under `bound`, so callers pass `length + 1` to reach the end of the text. Zero
    // is answered without the modulo, which would divide by zero.
    const auto below = [&](size_t bound) { return bound == 0 ? 0 : size_t(random() % bound); };
    for (int round = 0; round < 30; ++round) {
        size_t length = 40 + below(300);
        const Rope text(std::string(length, 'x'));
        Decorations decorations;
        const auto some = [&]<typename Decoration>(Decoration) {
            std::vector<Decoration> list(below(60));
            for (Decoration& decoration : list) {
                // Clustered, so that many overlap, some are empty and some share a start.
                const size_t start = below(4) == 0 ? length / 2 : below(length + 1);
                decoration.range = Range::sized(start, below(3) == 0 ? 0 : below(40)).clamped_to({0, length});
            }
            return list;
        };
        std::vector<PlainCollection<TextDecoration>> texts;
        std::vector<PlainCollection<GutterDecoration>> gutters;
        for (int i = 0; i < 2; ++i) {
            auto& plain_text = texts.emplace_back();
            plain_text.decorations = some(TextDecoration{});
            // Text collections hold no empty ranges, so the plain list must shed them before the
            // two are compared; the gutter's stay.
            std::erase_if(plain_text.decorations, [](const auto& d) { return d.range.empty(); });
            plain_text.id = decorations.text.create(plain_text.decorations, text);
            auto& plain_gutter = gutters.emplace_back();
            plain_gutter.decorations = some(GutterDecoration{});
            plain_gutter.id = decorations.gutter.create(plain_gutter.decorations, text);
        }
        for (auto& plain : texts) {
            plain.version = decorations.text.version(plain.id);
            plain.seen = plain.decorations;
            plain.seen_version = *plain.version;
        }
        for (auto& plain : gutters)
            plain.version = decorations.gutter.version(plain.id);

        for (int step = 0; step < 40; ++step) {
            // One to three edits in order: insertions, deletions and replacements.
            std::vector<EditShift> edits;
            size_t from = 0;
            const size_t count = 1 + below(3);
            // Edits are given in offsets of the text before any of them, so `from` advances by
            // what is removed and not by what is added. After an insertion at the very end it is
            // `length + 1`, and the loop must stop there, as no further edit fits.
            for (size_t i = 0; i < count && from <= length; ++i) {
                const size_t start =
                    from + below(std::min<size_t>(length - from + 1, i == 0 ? length + 1 : 30));
                const size_t removed = below(3) == 0 ? 0 : below(std::min<size_t>(length - start + 1, 25));
                // An edit that removes nothing must add something, or it would do nothing.
                const size_t added = removed == 0 || below(2) == 0 ? 1 + below(6) : below(6);
                edits.push_back({Range::sized(start, removed), added});
                // An insertion steps one byte on, so that the next edit cannot start at the same
                // offset; after a removal the next may start right at its end.
                from = start + removed + (removed == 0 ? 1 : 0);
            }
            const EditMap map(edits);
            // In every other round a copy shares the lists, so that the edits copy what they change rather
            // than change it in place, and leave the copy as it was.
            std::optional<Decorations> held;
            std::vector<std::vector<Range>> held_lists;
            if (round % 2 == 1) {
                held = decorations;
                for (const auto& plain : texts)
                    held_lists.push_back(ranges_of(plain.decorations));
            }
            decorations.adjust_for_edits(edits);
            for (size_t i = 0; i < held_lists.size(); ++i)
                ASSERT_EQ(ranges_of(held->text.list(texts[i].id)), held_lists[i]);
            for (const EditShift& edit : edits)
                length = length - edit.range.size() + edit.new_length;

            const Range query = Range::sized(below(length + 1), below(50));
            const auto check = [&]<typename Decoration>(auto& plains,
                                                        const DecorationCollections<Decoration>& real,
                                                        bool keeps_points) {
                std::vector<Range> expected;
                for (auto& plain : plains) {
                    const bool changed = plain.adjust(map, keeps_points);
                    ASSERT_EQ(ranges_of(real.list(plain.id)), ranges_of(plain.decorations))
                        << "round " << round << ", step " << step;
                    // The version must change exactly when the plain list does, so a needless new
                    // version fails as well as a missed one.
                    EXPECT_EQ(real.version(plain.id) != plain.version, changed);
                    plain.version = real.version(plain.id);
                    ASSERT_EQ(ranges_of(real.intersecting_in(plain.id, {&query, 1})), plain.found(query));
                    // A lookup across collections gives the hits of one collection after the
                    // other, in the order of creation.
                    std::ranges::copy(plain.found(query), std::back_inserter(expected));
                }
                ASSERT_EQ(ranges_of(real.intersecting({&query, 1})), expected)
                    << "round " << round << ", step " << step << ", query " << query;
            };
            check(texts, decorations.text, false);
            check(gutters, decorations.gutter, true);

            // Now and then a list set again: most often the last one in the order of its starts with a few
            // taken out and put in, which keeps its two ends, and otherwise in any order.
            if (step % 4 == 3) {
                for (auto& plain : texts) {
                    auto list = plain.decorations;
                    const bool in_order = below(4) != 0;
                    if (in_order)
                        std::ranges::stable_sort(list, {}, [](const auto& d) { return d.range.start; });
                    // Takes out up to three neighbours and then appends up to three new ranges,
                    // which is why an ordered list has to be sorted a second time.
                    const size_t first = below(list.size() + 1);
                    list.erase(list.begin() + ptrdiff_t(first),
                               list.begin() + ptrdiff_t(std::min(list.size(), first + below(4))));
                    const auto added = some(TextDecoration{});
                    list.insert(list.end(), added.begin(),
                                added.begin() + ptrdiff_t(std::min<size_t>(added.size(), below(4))));
                    if (in_order)
                        std::ranges::stable_sort(list, {}, [](const auto& d) { return d.range.start; });
                    const bool changed = decorations.text.set(plain.id, list, Rope(std::string(length, 'x')));
                    std::erase_if(list, [](const auto& d) { return d.range.empty(); });
                    EXPECT_EQ(decorations.text.version(plain.id) != plain.version, changed);
                    // Checked in one direction only: a list that differs must count as a change.
                    if (list != plain.decorations)
                        EXPECT_TRUE(changed);
                    plain.version = decorations.text.version(plain.id);
                    plain.sets_since_seen += changed ? 1 : 0;
                    plain.decorations = std::move(list);
                }
            }

            // A reader that saw the list some steps ago reads again only what the lists set since replaced.
            for (auto& plain : texts) {
                const auto replaced = decorations.text.replaced_since(plain.id, plain.seen_version);
                // Up to 8 changed lists since the reader's version must be remembered. Beyond that
                // either answer is allowed, and without a range the reader starts afresh below.
                if (plain.sets_since_seen <= 8)
                    ASSERT_TRUE(replaced) << "round " << round << ", step " << step;
                if (replaced)
                    ASSERT_EQ(plain.outside(plain.seen, *replaced),
                              plain.outside(plain.decorations, *replaced))
                        << "round " << round << ", step " << step;
                if (!replaced || below(5) == 0) {
                    plain.seen = plain.decorations;
                    plain.seen_version = *plain.version;
                    plain.sets_since_seen = 0;
                }
            }
        }
    }
}

TEST(Diagnostics, ALongOneIsFoundBeyondTheShortOnesInsideIt) {
    DiagnosticSet set;
    set.reset(fifty_bytes);
    std::vector<Diagnostic> diagnostics{{.range = {{0, 1}, {0, 45}}}};
    // The 39 short ranges start at 40 down to 2, and none reaches past 41. A search from 43 must
    // therefore look beyond the nearest starts to find {1, 45}.
    for (uint32_t start = 40; start > 1; --start)
        diagnostics.push_back({.range = {{0, start}, {0, start + 1}}});
    set.extend(diagnostics);
    EXPECT_THAT(ranges_of(set.range({43, 50})), ElementsAre(Range{1, 45}));
    EXPECT_EQ(set.for_offset(45)->range, (Range{1, 45}));
    EXPECT_EQ(set.for_offset(46), nullptr);
}

TEST(Highlights, LaterStylesAreLaidOverEarlierOnes) {
    const HighlightStyle red{.color = colors::red};
    const HighlightStyle bold_blue{.color = colors::blue, .font_weight = FontWeight::Bold};
    const HighlightStyle bold_red{.color = colors::red, .font_weight = FontWeight::Bold};
    // The empty highlight at 9 leaves no trace. Where {4, 8} covers {0, 6}, red sets no weight, so
    // bold stays and only the colour changes.
    const Highlight above[] = {{{4, 8}, red}, {{9, 9}, red}};
    EXPECT_THAT(
        combine_highlights({{{0, 6}, bold_blue}}, above),
        ElementsAre(Highlight{{0, 4}, bold_blue}, Highlight{{4, 6}, bold_red}, Highlight{{6, 8}, red}));
}

TEST(IndentGuides, RunThroughBlankLinesAndMarkTheBlockOfTheCaret) {
    // Each row's indentation, with `{}` for a blank line. `shown` writes the count of guides per
    // row and, after a star, the index of the highlighted one: `2*1` is two guides with the second
    // marked.
    const Indentation indents[] = {0, 4, {}, 4, 8, {}, 0};
    const auto shown = [&](std::optional<size_t> caret) {
        std::string text;
        for (const RowGuides row : row_guides(indents, {}, {}, 4, caret))
            text += std::to_string(row.count) +
                    (row.highlighted ? "*" + std::to_string(*row.highlighted) : "") + " ";
        return text;
    };
    EXPECT_EQ(shown({}), "0 1 1 1 2 1 0 ");
    // Row 3 opens the block of row 4, so the guide inside it is marked. Row 6 closes the block of
    // rows 1 to 5, which marks guide 0 through all of them, blank ones included; a caret on the
    // blank row 2 lies in that same block.
    EXPECT_EQ(shown(3), "0 1 1 1 2*1 1 0 ");
    EXPECT_EQ(shown(6), "0 1*0 1*0 1*0 2*0 1*0 0 ");
    EXPECT_EQ(shown(2), shown(6));
}

TEST(OverviewRuler, MarksAreTallEnoughToSeeAndMerge) {
    const Rope text(std::string(999, '\n'));
    DisplayMap map;
    map.on_text_changed_batch({Rope(), text, {{{}, text.size()}}});
    DecorationCollections<OverviewRulerDecoration> marks;
    marks.create({{{500, 501}}, {{510, 511}}, {{0, 1}, {}, OverviewRulerLane::Right}}, text);

    const auto quads =
        OverviewRulerRows().layout_overview_ruler(marks, map, {{{100, 0}, {15, 500}}, 20'000, 0, 20});
    ASSERT_EQ(quads.size(), 2);
    EXPECT_EQ(quads[0].bounds, (Bounds{{110, 0}, {5, 6}}));
    EXPECT_EQ(quads[1].bounds, (Bounds{{100, 247.25}, {15, 11}}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
