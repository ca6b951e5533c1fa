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
        hints.set({{"", 5}, {"", 10, false}, {"", 10}, {"", 15}, {"", 20}});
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
            inside |= edit.range.start < at && at < edit.range.end;
            if (edit.range.end < at ||
                (edit.range.end == at && (edit.range.start < at || inlay.follows_insertion)))
                moved += edit.delta();
        }
        if (!inside)
            kept.push_back({inlay.label, offset_by(inlay.offset, moved), inlay.follows_insertion});
    }
    std::ranges::stable_sort(
        kept, {}, [](const Inlay& inlay) { return std::pair(inlay.offset, inlay.follows_insertion); });
    return kept;
}

TEST(InlayHints, FollowRandomBatchesAsEachHintDoesAlone) {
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
                at = end;
            }
            const uint64_t generation = hints.generation();
            const bool had_hints = !hints.empty();
            hints.adjust_batch(edits);
            inlays = plainly_adjusted(inlays, edits);
            ASSERT_EQ(hints.inlays(), inlays) << round << " " << batch;
            ASSERT_EQ(hints.generation(), generation + (!edits.empty() && had_hints ? 1 : 0));
            const size_t from = some(140);
            std::vector<Inlay> seen;
            std::ranges::copy_if(inlays, std::back_inserter(seen), [&](const Inlay& inlay) {
                return inlay.offset >= from && inlay.offset < from + 10;
            });
            ASSERT_EQ(hints.in({from, from + 10}), seen);
        }
    }
}

TEST(InlayHints, GiveTheirWidthsOnlyWhenThoseChange) {
    InlayHints hints;
    hints.set({{"name", 0}, {"a longer name", 1}, {"name", 2}});
    const auto widths = hints.changed_widths({}, 10, true).value();
    EXPECT_THAT(widths, ElementsAre(testing::Gt(0), testing::Gt(widths[0]), widths[0]));
    EXPECT_FALSE(hints.changed_widths({}, 10, true));
    EXPECT_NEAR(hints.changed_widths({}, 20, true).value()[0], 2 * widths[0], 1);
    EXPECT_EQ(hints.changed_widths({}, 20, false), std::vector<float>());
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

    EXPECT_TRUE(document_colors_from_response(std::vector(10'000, red)));
    EXPECT_FALSE(document_colors_from_response(std::vector(10'001, red)));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
