/*
 * Checks what becomes of a language server's inlay hints, semantic tokens and document colours
 * between the response and the view. Responses place things by line and UTF-16 column, and the
 * tests follow them to byte ranges in a rope. Hints must also move with edits, so a plain model
 * that looks at each hint alone is run beside the real list on random batches. The room that hints
 * take in wrapped lines is handed out as changes, and each request uses up what it returns.
 */
#include "tamsi/base/input/features/document_colors.h"
#include "tamsi/base/input/features/inlay_hints.h"
#include "tamsi/base/input/features/semantic_tokens.h"
#include "tamsi/base/input/language/highlighter.h"

#include <gmock/gmock.h>

#include <random>

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;
using testing::Field;

TEST(InlayHints, ComeOnOneLineWithParametersFirst) {
    const lsp::InlayHint hints[] = {
        {{1, 1}, {"a\r\n", "b"}, lsp::InlayHintKind::Type, true, true},
        {{1, 1}, {"x:"}, lsp::InlayHintKind::Parameter},
    };
    EXPECT_THAT(inlays_from_response(Rope("\néé"), hints),
                ElementsAre(Inlay{"x:", 3, false}, Inlay{" a  b ", 3, true}));
}

TEST(InlayHints, StayWithTheirText) {
    const struct {
        std::vector<EditShift> edits;
        std::vector<size_t> offsets;
    } cases[] = {
        {{{{10, 10}, 2}}, {5, 10, 12, 17, 22}},
        {{{{5, 15}, 0}}, {5, 5, 10}},
        {{{{5, 15}, 3}}, {5, 8, 13}},
        {{{{2, 4}, 0}, {{10, 10}, 3}}, {3, 8, 11, 16, 21}},
    };
    for (const auto& [edits, offsets] : cases) {
        InlayHints hints;
        // The two hints at 10 differ in whether they follow an insertion there: when 2 bytes come
        // in, one stays at 10 and the other goes to 12.
        hints.set({{"", 5}, {"", 10, false}, {"", 10}, {"", 15}, {"", 20}});
        // A batch's ranges all count in the text before it. In the last case, deleting 2 to 4 does
        // not shift the insertion at 10, so the hint at 15 moves by -2 and +3 to 16.
        hints.adjust_batch(edits);
        std::vector<size_t> found;
        std::ranges::transform(hints.inlays(), std::back_inserter(found), &Inlay::offset);
        EXPECT_EQ(found, offsets);
    }
}

/// Each hint found among the edits by itself, and the whole list sorted again after every batch.
std::vector<Inlay> plainly_adjusted(std::vector<Inlay> inlays, std::span<const EditShift> edits) {
    std::vector<Inlay> kept;
    for (const Inlay& inlay : inlays) {
        ptrdiff_t moved = 0;
        bool inside = false;
        for (const EditShift edit : edits) {
            const size_t at = inlay.offset;
            // Both comparisons are strict, so a hint at either end of a replaced range survives:
            // deleting 5 to 15 drops one at 10 and leaves those from 5 and 15 both at 5.
            inside |= edit.range.start < at && at < edit.range.end;
            // An edit that replaces text up to the hint moves it in any case; a pure insertion at
            // the hint moves it only if it follows insertions. An edit that starts at the hint and
            // goes on leaves it in place.
            if (edit.range.end < at ||
                (edit.range.end == at && (edit.range.start < at || inlay.follows_insertion)))
                moved += edit.delta();
        }
        if (!inside)
            kept.push_back({inlay.label, offset_by(inlay.offset, moved), inlay.follows_insertion});
    }
    // A deletion can bring hints together in the wrong order: one at 5 that follows insertions and
    // one at 15 that does not meet at 5, where the latter has to come first.
    std::ranges::stable_sort(
        kept, {}, [](const Inlay& inlay) { return std::pair(inlay.offset, inlay.follows_insertion); });
    return kept;
}

TEST(InlayHints, FollowRandomBatchesAsEachHintDoesAlone) {
    // The fixed seed makes a failing round come back in each run.
    std::mt19937 random(3);
    const auto some = [&](size_t count) { return size_t(random() % count); };
    for (int round = 0; round < 300; ++round) {
        std::vector<Inlay> inlays;
        inlays.reserve(40);
        for (int index = 0; index < 40; ++index)
            inlays.push_back({std::to_string(index), some(120), some(2) == 0});
        std::ranges::stable_sort(
            inlays, {}, [](const Inlay& inlay) { return std::pair(inlay.offset, inlay.follows_insertion); });
        InlayHints hints;
        hints.set(inlays);
        for (int batch = 0; batch < 5; ++batch) {
            std::vector<EditShift> edits;
            // Some meet: one ends where the next starts.
            for (size_t at = some(20); at < 130; at += (edits.back().range.empty() ? 1 : 0) + some(40)) {
                const size_t end = at + (some(3) == 0 ? 0 : some(12));
                edits.push_back({{at, end}, some(3) == 0 ? 0 : some(5)});
                // The loop's step goes on from this end, so the ranges ascend without overlapping.
                // After an empty one it adds at least 1, which keeps two insertions from sharing
                // an offset.
                at = end;
            }
            const uint64_t generation = hints.generation();
            // Read before the batch, which may remove the last hint. The generation goes up once
            // for a batch with edits over a list with hints, even if none of them moved.
            const bool had_hints = !hints.empty();
            hints.adjust_batch(edits);
            inlays = plainly_adjusted(inlays, edits);
            ASSERT_EQ(hints.inlays(), inlays) << round << " " << batch;
            ASSERT_EQ(hints.generation(), generation + (!edits.empty() && had_hints ? 1 : 0));
            const size_t from = some(140);
            std::vector<Inlay> seen;
            // The range is half open: a hint at from + 10 is left out.
            std::ranges::copy_if(inlays, std::back_inserter(seen), [&](const Inlay& inlay) {
                return inlay.offset >= from && inlay.offset < from + 10;
            });
            ASSERT_EQ(hints.in({from, from + 10}), seen);
        }
    }
}

/// After a new list, font or wrapping the room for every inlay, and after edits only for those where the
/// edits wrote: the wrapping moved the room of the others with the text.
TEST(InlayHints, GiveTheirRoomOnlyWhereItChanged) {
    InlayHints hints;
    std::vector<Inlay> inlays;
    for (size_t at = 0; at < 400; at += 4)
        inlays.push_back({at % 8 == 0 ? "name" : "a longer name", at});
    hints.set(inlays);
    // The first request covers the whole text, which a room without bytes stands for, and asking
    // again with nothing changed returns nothing.
    const auto all = hints.changed_room({}, 10, true);
    ASSERT_EQ(all.size(), 1U);
    EXPECT_FALSE(all[0].bytes);
    ASSERT_EQ(all[0].metrics.size(), 100U);
    const float width = all[0].metrics[0].width;
    EXPECT_GT(width, 0);
    EXPECT_GT(all[0].metrics[1].width, width);
    EXPECT_EQ(all[0].metrics[2], (InlineMetric{Range::at(8), width}));
    EXPECT_TRUE(hints.changed_room({}, 10, true).empty());

    // The second edit takes the inlays at 204 and 208, and brings the one at 212 to where the one at 200
    // stays.
    const EditShift edits[] = {{Range::at(41), 1}, {{200, 212}, 0}};
    hints.adjust_batch(edits);
    // Shifts what the first batch wrote: its insertion at 41 is now 43 to 44, with no hint inside,
    // and the hints from 200 and 212, which met at 201, are at 203.
    hints.adjust_batch(std::vector<EditShift>{{Range::at(0), 2}});
    const auto rooms = hints.changed_room({}, 10, true);
    ASSERT_EQ(rooms.size(), 3U);
    EXPECT_EQ(rooms[0].bytes, (Range{0, 2}));
    EXPECT_THAT(rooms[0].metrics, ElementsAre(InlineMetric{Range::at(2), width}));
    EXPECT_EQ(rooms[1].bytes, (Range{43, 44}));
    EXPECT_TRUE(rooms[1].metrics.empty());
    EXPECT_EQ(rooms[2].bytes, Range::at(203));
    EXPECT_EQ(rooms[2].metrics.size(), 2U);

    const auto larger = hints.changed_room({}, 20, true);
    ASSERT_EQ(larger.size(), 1U);
    EXPECT_NEAR(larger[0].metrics.at(0).width, 2 * width, 1);
    // Without wrapping, one whole-text room without metrics clears what was handed out before, and
    // later edits have nothing to add.
    const auto unwrapped = hints.changed_room({}, 20, false);
    ASSERT_EQ(unwrapped.size(), 1U);
    EXPECT_FALSE(unwrapped[0].bytes);
    EXPECT_TRUE(unwrapped[0].metrics.empty());
    hints.adjust_batch(edits);
    EXPECT_TRUE(hints.changed_room({}, 20, false).empty());
}

TEST(SemanticTokens, AreDecodedAndStyledWhereVisible) {
    struct Keywords : HighlightStyleResolver {
        std::optional<HighlightStyle> style(std::string_view name) const override {
            return name == "keyword" ? std::optional(HighlightStyle()) : std::nullopt;
        }
    };
    const lsp::SemanticToken data[] = {{0, 5, 3, 0}, {0, 4, 2, 1}, {1, 0, 1, 7}, {1, 1, 4, 0}};
    const auto tokens = decode_semantic_tokens({{"keyword", "string"}}, data);
    EXPECT_THAT(tokens, ElementsAre(SemanticSpan{{{0, 5}, {0, 8}}, "keyword"},
                                    SemanticSpan{{{0, 9}, {0, 11}}, "string"},
                                    SemanticSpan{{{2, 1}, {2, 5}}, "keyword"}));

    const Rope text("0123456789ab\n\n01234");
    EXPECT_THAT(semantic_token_styles(tokens, text, {6, 19}, Keywords()),
                ElementsAre(Highlight{{5, 8}}, Highlight{{15, 19}}));
    // One token ends where this view starts and the other starts where it ends; touching is not
    // enough.
    EXPECT_THAT(semantic_token_styles(tokens, text, {8, 15}, Keywords()), ElementsAre());
}

TEST(DocumentColors, AreSortedLimitedAndCutToTheView) {
    const lsp::ColorInformation red{{{0, 0}, {1, 1}}, {1, 0, 0, 1}};
    const lsp::ColorInformation grey{{{2, 0}, {2, 1}}, {0.5, 0.5, 0.5, 1}};
    const auto colors = document_colors_from_response({{grey, red}}).value();
    const Rope text("a\nb\nc");
    EXPECT_THAT(document_color_swatches(colors, text, {1, 2}), ElementsAre(ColorSwatch{{0, 3}, colors::red}));
    EXPECT_THAT(document_color_swatches(colors, text, {2, 3}),
                ElementsAre(Field(&ColorSwatch::range, Range{4, 5})));

    // One colour more than 10,000 and the response is refused as a whole, not cut short.
    EXPECT_TRUE(document_colors_from_response(std::vector(10'000, red)));
    EXPECT_FALSE(document_colors_from_response(std::vector(10'001, red)));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
