#include "tamsi/base/selection/selectable_test.h"
#include "tamsi/base/text/inline/flow_layout.h"

namespace quorbin::tamsi::base::text {
namespace {

MeasuredFlow flow_of(std::vector<MeasureItem> items) {
    MeasuredFlow flow{std::move(items)};
    flow.style.refine(grid_text());
    return flow;
}

/// `text` with a bar between its lines.
std::string broken(std::string text, float width, Range code = {}) {
    const InlineHighlight box{.font_family = "monospace", .code_box = std::make_shared<Style>()};
    const auto flow = flow_of({MeasuredText{text, combine_highlights(HighlightRuns{{code, box}})}});
    std::string shown;
    for (const FlowLine& line : layout_measured_flow(flow, width).lines)
        shown.append("|").append(slice(text, line.range));
    return shown.substr(1);
}

TEST(LineBreaking, EndsLinesWhereAReaderExpects) {
    const struct {
        const char* text;
        float width;
        const char* lines;
        Range code;
    } cases[] = {
        {"a\n\nb\n", 100, "a||b|"},
        {"one two   three", 70, "one two   |three"},
        {"one two.  three", 70, "one two.  |three"},
        {"one two). three", 70, "one two). |three"},
        {"one two)). six", 70, "one |two)). |six"},
        {"one two.x", 70, "one |two.x"},
        {"abcdefgh i", 30, "abc|def|gh |i"},
        {"ab c", 0, "a|b |c"},
        {"e\u0301e\u0301", -5, "e\u0301|e\u0301"},
        {"漢字漢字", 40, "漢字|漢字"},
        {"aa b c d", 60, "aa |b c d", {3, 8}},
        {"aaa bbb", 70, "aaa |bbb", {4, 7}},
        {"aaa bbb ccc", 78, "aaa bbb |ccc", {0, 11}},
        {"aaaaaaaa", 45, "aaa|aaa|aa", {0, 8}},
        {"ab \\cd{e}", 50, "ab |\\cd{|e}", {3, 9}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(broken(each.text, each.width, each.code), each.lines);
}

TEST(LineBreaking, AHyphenStaysWithTheObjectBeforeIt) {
    // "a ", an object as wide as three letters, "-type b": the line may not end between the object and
    // its hyphen, so the object moves down with it.
    const MeasuredObject object{{30, 10}, 10};
    const auto layout =
        layout_measured_flow(flow_of({MeasuredText{"a "}, object, MeasuredText{"-type b"}}), 55);
    ASSERT_GE(layout.lines.size(), 2);
    EXPECT_EQ(layout.lines[0].range.end, 2);
    EXPECT_EQ(layout.lines[1].fragments.at(0).bounds.size, (Size{30, 10}));
}

TEST(LineBreaking, WrapsRightToLeftText) {
    const auto layout = layout_measured_flow(flow_of({MeasuredText{"שלום עולם שלום עולם שלום עולם"}}), 100);
    EXPECT_GE(layout.lines.size(), 3);
    EXPECT_LE(layout.size.width, 100);
}

TEST(LineBreaking, TheFirstLineLeavesItsIndentFree) {
    const struct {
        const char* text;
        std::optional<float> width;
        float indent;
        const char* lines;
        /// Where the first fragment of each of the first two lines starts.
        float first_x;
        float second_x;
    } cases[] = {
        // Only the first line is shorter; the rest wrap under the flow's edge.
        {"aaa bbb ccc", 80, 40, "aaa |bbb ccc", 40, 0},
        {"aaa bbb ccc", 80, 0, "aaa bbb |ccc", 0, 0},
        // The first line cannot hold a word: it stays empty, and the text starts below.
        {"aaa bbb ccc", 80, 90, "|aaa bbb |ccc", 90, 0},
        // Only the flow's first paragraph is indented; a flow without a width is indented too.
        {"ab\ncd", 80, 40, "ab|cd", 40, 0},
        {"ab\ncd", std::nullopt, 40, "ab|cd", 40, 0},
    };
    for (const auto& each : cases) {
        const std::string text = each.text;
        MeasuredFlow flow = flow_of({MeasuredText{text}});
        flow.first_line_indent = each.indent;
        const InlineFlowLayout layout = layout_measured_flow(flow, each.width);
        std::string shown;
        for (const FlowLine& line : layout.lines)
            shown.append("|").append(slice(text, line.range));
        EXPECT_EQ(shown.substr(1), each.lines) << each.text << " " << each.indent;
        ASSERT_GE(layout.lines.size(), 2) << each.text;
        const auto x_of = [](const FlowLine& line) {
            return line.fragments.empty() ? line.bounds.width() : line.fragments.front().bounds.left();
        };
        EXPECT_EQ(x_of(layout.lines[0]), each.first_x) << each.text << " " << each.indent;
        EXPECT_EQ(x_of(layout.lines[1]), each.second_x) << each.text << " " << each.indent;
    }
}

TEST(FlowLayout, AnEmptyFlowHasALineOnlyWhereItLeavesRoomForAHeading) {
    MeasuredFlow flow = flow_of({MeasuredText{""}});
    EXPECT_TRUE(layout_measured_flow(flow, 80).lines.empty());
    flow.first_line_indent = 40;
    for (const std::optional<float> width : {std::optional<float>(80), std::optional<float>()}) {
        const InlineFlowLayout layout = layout_measured_flow(flow, width);
        ASSERT_EQ(layout.lines.size(), 1);
        EXPECT_TRUE(layout.lines.front().range.empty());
        EXPECT_GT(layout.size.height, 0);
        EXPECT_EQ(layout.size.width, 40);
    }
}

TEST(FlowLayout, PlainLinesAreAsHighAsTheSnappedLineHeight) {
    MeasuredFlow flow{{MeasuredText{"a\nb"}}, {.font_size = 13_px, .line_height = relative(1.5)}};
    EXPECT_EQ(layout_measured_flow(flow, {}).size.height, 38);
    flow.scale_factor = 2;
    EXPECT_EQ(layout_measured_flow(flow, {}).size.height, 39);
    flow.style.line_height = 8_px;
    EXPECT_EQ(layout_measured_flow(flow, {}).size.height, 16);
}

TEST(FlowLayout, TextOfEverySizeIsPaintedOnOneBaseline) {
    for (float size = 11; size < 20; size += 0.25F) {
        const MeasuredText text{"ab",
                                HighlightRuns{{{1, 2}, {.font_family = "monospace", .size_factor = 0.875F}}}};
        const FlowLine line = layout_measured_flow({{text}, {.font_size = px(size)}}, {}).lines[0];
        for (const PositionedFragment& fragment : line.fragments) {
            const GlyphLayout& glyphs = *fragment.text->lines->front().layout->unwrapped;
            const float drop =
                FontMetrics{glyphs.ascent, glyphs.descent}.baseline(fragment.text->line_height);
            EXPECT_EQ(snap_to_device(fragment.text->bounds.top(), 1) + snap_to_device(drop, 1),
                      snap_to_device(line.baseline, 1))
                << size;
        }
    }
}

TEST(FlowLayout, OnlySpacesAtTheEndOfALineHaveNoWidth) {
    const MeasuredObject object{{30, 10}, 10};
    EXPECT_NEAR(
        layout_measured_flow(flow_of({MeasuredText{"a "}, object, MeasuredText{"b  "}}), {}).size.width, 60,
        0.01);
}

TEST(FlowLayout, ShrinksImagesAndTextObjectsButNotElements) {
    const auto layout =
        layout_measured_flow(flow_of({MeasuredObject{{300, 30}, 30, true}, MeasuredObject{{300, 30}, 30},
                                      MeasuredImage{{400, 100}}}),
                             200);
    ASSERT_EQ(layout.lines.size(), 3);
    EXPECT_EQ(layout.lines[0].fragments[0].bounds.size, (Size{200, 20}));
    EXPECT_EQ(layout.lines[1].fragments[0].bounds.size, (Size{300, 30}));
    EXPECT_EQ(layout.lines[2].fragments[0].bounds.size, (Size{200, 50}));
}

TEST(FlowLayout, ATallImageMovesTheBaselineByItsAlignment) {
    const float plain = layout_measured_flow(flow_of({MeasuredText{"a"}}), {}).lines[0].baseline;
    using enum VerticalAlign;
    for (const auto [align, baseline] :
         {std::pair(Baseline, 60.0F), {Top, plain}, {Middle, plain + 20}, {AbsBottom, plain + 40}}) {
        const FlowLine line =
            layout_measured_flow(flow_of({MeasuredText{"a"}, MeasuredImage{{10, 60}, align}}), {}).lines[0];
        EXPECT_NEAR(line.baseline, baseline, 0.01);
        EXPECT_NEAR(line.fragments[1].bounds.top(), 0, 0.01);
    }
}

TEST(FlowLayoutCache, KeepsSixWidthsWhileTheFlowIsEqual) {
    const auto flow = [](float width) {
        return flow_of({MeasuredText{"a"}, MeasuredObject{{width, 10}, 10}});
    };
    FlowLayoutCache cache;
    cache.set_flow(flow(10));
    const auto first = cache.layout(1);
    const auto second = cache.layout(2);
    cache.set_flow(flow(10));
    for (const float width : {3, 4, 5, 6, 1, 7})
        cache.layout(width);
    EXPECT_EQ(cache.layout(1), first);
    EXPECT_NE(cache.layout(2), second);
    cache.set_flow(flow(11));
    EXPECT_NE(cache.layout(1), first);
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
