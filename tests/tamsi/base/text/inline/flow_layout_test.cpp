/*
 * Checks how flows of text, objects and images are broken into lines and placed, and how a cache
 * reuses that work after an edit. The layout tests call layout_measured_flow directly; flow_of
 * gives their text a style in which a Latin letter is 10 wide, so a width reads as a count of
 * letters. The cache tests use the same function as the reference: a flow is set, laid out, edited
 * and set again, and the result must equal a fresh layout, compared through described. Reuse shows
 * in shared handles or in the count of lines shaped.
 */
#include "tamsi/base/selection/selectable_test.h"
#include "tamsi/base/text/inline/flow_layout.h"

#include <fmt/format.h>

#include <random>

namespace quorbin::tamsi::base::text {
namespace {

MeasuredFlow flow_of(std::vector<MeasureItem> items) {
    MeasuredFlow flow{std::move(items)};
    flow.style.refine(grid_text());
    return flow;
}

/// `text` with a bar between its lines.
std::string broken(std::string text, float width, Range code = {}) {
    // The code look covers the given range, which is empty by default and then touches no text.
    const InlineHighlight box{.font_family = "monospace", .code_box = std::make_shared<Style>()};
    const auto flow = flow_of({MeasuredText{text, combine_highlights(HighlightRuns{{code, box}})}});
    std::string shown;
    for (const FlowLine& line : layout_measured_flow(flow, width).lines)
        shown.append("|").append(slice(text, line.range));
    // Each line adds a bar before its text, so the first character is a bar to drop, and an empty
    // line shows as two bars together. The flow must give at least one line, as substr throws past
    // the end of an empty string.
    return shown.substr(1);
}

TEST(LineBreaking, EndsLinesWhereAReaderExpects) {
    // Spaces may hang past the edge, and so may up to two closing marks: "one two)." is 90 wide
    // and stays on a line of 70, but with a third mark the word moves down. At width 0 or below a
    // line still takes one letter with its accents, so that the breaking ends. Code that fits on a
    // line of its own moves there whole, and it needs more room than its letters: "aaa bbb" is 70
    // wide, yet as partly code it breaks at 70.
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
    // The text and the object take 20 + 30 = 50 of the 55, so the object alone would fit; with the
    // hyphen it would be 60.
    const auto layout =
        layout_measured_flow(flow_of({MeasuredText{"a "}, object, MeasuredText{"-type b"}}), 55);
    // Guards the indexing below, which would read past the end if the flow stayed on one line.
    ASSERT_GE(layout.lines.size(), 2);
    EXPECT_EQ(layout.lines[0].range.end, 2);
    ASSERT_FALSE(layout.lines[1].fragments.empty());
    EXPECT_EQ(layout.lines[1].fragments[0].bounds.size, (Size{30, 10}));
}

TEST(LineBreaking, WrapsRightToLeftText) {
    // The width limit must hold for text that runs from right to left too, including where the
    // trailing space of a line lies on its left side.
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
        // The indent is a property of the flow and not of an item, so it takes room from the first
        // line without adding to the text ranges.
        flow.first_line_indent = each.indent;
        const InlineFlowLayout layout = layout_measured_flow(flow, each.width);
        std::string shown;
        for (const FlowLine& line : layout.lines)
            shown.append("|").append(slice(text, line.range));
        EXPECT_EQ(shown.substr(1), each.lines) << each.text << " " << each.indent;
        ASSERT_GE(layout.lines.size(), 2) << each.text;
        // A line left empty by its indent has no fragment to ask, and there the width of its
        // bounds tells the indent: 90 in the case where no word fits beside it.
        const auto x_of = [](const FlowLine& line) {
            return line.fragments.empty() ? line.bounds.width() : line.fragments.front().bounds.left();
        };
        EXPECT_EQ(x_of(layout.lines[0]), each.first_x) << each.text << " " << each.indent;
        EXPECT_EQ(x_of(layout.lines[1]), each.second_x) << each.text << " " << each.indent;
    }
}

TEST(FlowLayout, AnEmptyFlowHasALineOnlyWhereItLeavesRoomForAHeading) {
    MeasuredFlow flow = flow_of({MeasuredText{""}});
    // Without an indent an empty flow has no line at all; with one it has a single empty line that
    // is as wide as the indent and has a height, whether or not a width is given.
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
    // 13 times 1.5 is 19.5, which is snapped to 19 at scale 1, so two lines take 38. At scale 2 a
    // half is a whole device pixel, and the two lines take the full 39.
    EXPECT_EQ(layout_measured_flow(flow, {}).size.height, 38);
    flow.scale_factor = 2;
    EXPECT_EQ(layout_measured_flow(flow, {}).size.height, 39);
    // An absolute height below the font size is taken as it is: two lines of 8.
    flow.style.line_height = 8_px;
    EXPECT_EQ(layout_measured_flow(flow, {}).size.height, 16);
}

TEST(FlowLayout, TextOfEverySizeIsPaintedOnOneBaseline) {
    // The step of 0.25 is exact in binary, so the loop runs through 36 sizes without drift, up to
    // 19.75.
    for (float size = 11; size < 20; size += 0.25F) {
        // "a" and "b" differ in face and size, so they become two fragments with different ascents
        // on one line.
        const MeasuredText text{"ab",
                                HighlightRuns{{{1, 2}, {.font_family = "monospace", .size_factor = 0.875F}}}};
        const FlowLine line = layout_measured_flow({{text}, {.font_size = px(size)}}, {}).lines[0];
        for (const PositionedFragment& fragment : line.fragments) {
            const GlyphLayout& glyphs = *fragment.text->lines->front().layout->unwrapped;
            // The distance from the top of the fragment's line box down to its baseline, worked
            // out from the metrics of its own glyphs.
            const float drop =
                FontMetrics{glyphs.ascent, glyphs.descent}.baseline(fragment.text->line_height);
            // Top and drop are rounded one by one and then added. Rounding their sum instead would
            // hide a fragment that lands a pixel off the line's baseline.
            EXPECT_EQ(snap_to_device(fragment.text->bounds.top(), 1) + snap_to_device(drop, 1),
                      snap_to_device(line.baseline, 1))
                << size;
        }
    }
}

TEST(FlowLayout, OnlySpacesAtTheEndOfALineHaveNoWidth) {
    const MeasuredObject object{{30, 10}, 10};
    // The space before the object counts and the two after "b" don't: 10 + 10 + 30 + 10 = 60.
    EXPECT_NEAR(
        layout_measured_flow(flow_of({MeasuredText{"a "}, object, MeasuredText{"b  "}}), {}).size.width, 60,
        0.01);
}

TEST(FlowLayout, ShrinksImagesAndTextObjectsButNotElements) {
    // The first object carries the flag that lets it shrink, and the second does not. Shrinking
    // keeps the proportions: 300 by 30 becomes 200 by 20, and the image of 400 by 100 becomes 200
    // by 50, while the unflagged object stays 300 wide and runs past the edge.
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
    // The baseline of a line with text alone, against which the alignments are measured.
    const float plain = layout_measured_flow(flow_of({MeasuredText{"a"}}), {}).lines[0].baseline;
    using enum VerticalAlign;
    // The image is 60 high and the expected values fit a text line of 20. Standing on the
    // baseline, the image pushes it down to 60; aligned at the top it leaves the baseline alone;
    // in the middle it moves it by (60 - 20) / 2 = 20, and at the bottom by 60 - 20 = 40.
    for (const auto [align, baseline] :
         {std::pair(Baseline, 60.0F), {Top, plain}, {Middle, plain + 20}, {AbsBottom, plain + 40}}) {
        const FlowLine line =
            layout_measured_flow(flow_of({MeasuredText{"a"}, MeasuredImage{{10, 60}, align}}), {}).lines[0];
        EXPECT_NEAR(line.baseline, baseline, 0.01);
        // Being taller than the text, the image starts at the top of the line under each of these
        // alignments.
        EXPECT_NEAR(line.fragments[1].bounds.top(), 0, 0.01);
    }
}

TEST(FlowItems, CutsAnyStretchIntoPiecesOfOneItemAndOneSize) {
    const InlineHighlight small{.size_factor = 0.5F};
    const InlineHighlight raised{.baseline_shift = 0.5F};
    // The items take 4, 1, 0, 2, 1 and 4 places of the flow: an object or image counts as one, and
    // the empty text as none.
    const FlowItems items(
        MeasuredFlow{{MeasuredText{"abcd", HighlightRuns{{{1, 3}, small}}}, MeasuredObject{{10, 10}, 10},
                      MeasuredText{""}, MeasuredText{"ef"}, MeasuredImage{{5, 5}},
                      MeasuredText{"ghij", HighlightRuns{{{0, 1}, small}, {{2, 4}, raised}}}},
                     {.font_size = px(16)}},
        std::nullopt);
    const auto pieces = [&](Range stretch) {
        std::string shown;
        // The stretch is given in places of the whole flow, but a piece's range counts from the
        // start of its own item.
        items.for_each_piece(stretch, [&](const FlowItems::Piece& piece) {
            shown +=
                fmt::format("{}:{}-{}@{} ", piece.index, piece.range.start, piece.range.end, piece.font_size);
        });
        return shown;
    };
    EXPECT_EQ(items.length(), 12);
    // One entry more than there are items: the last is the length of the flow. The empty item 2
    // starts at 5, as does the item after it.
    EXPECT_EQ(std::vector(items.item_starts().begin(), items.item_starts().end()),
              (std::vector<size_t>{0, 4, 5, 5, 7, 8, 12}));
    // A piece ends where the item or its look changes. Item 5 is cut at 2 although the size stays
    // 16, because the shift of the baseline differs. A stretch of 9-11 starts one place into item
    // 5, which begins at 8, and so gives 1-2 and 2-3. Item 2 is empty and gives no piece.
    const struct {
        Range stretch;
        const char* pieces;
    } cases[] = {
        {{0, 12}, "0:0-1@16 0:1-3@8 0:3-4@16 1:0-1@16 3:0-2@16 4:0-1@16 5:0-1@8 5:1-2@16 5:2-4@16 "},
        {{2, 6}, "0:2-3@8 0:3-4@16 1:0-1@16 3:0-1@16 "},
        {{9, 11}, "5:1-2@16 5:2-3@16 "},
        {{1, 2}, "0:1-2@8 "},
        {{4, 5}, "1:0-1@16 "},
    };
    for (const auto& [stretch, expected] : cases)
        EXPECT_EQ(pieces(stretch), expected) << stretch.start << "-" << stretch.end;
}

TEST(FlowLayoutCache, KeepsSixWidthsWhileTheFlowIsEqual) {
    const auto flow = [](float width) {
        return flow_of({MeasuredText{"a"}, MeasuredObject{{width, 10}, 10}});
    };
    FlowLayoutCache cache;
    cache.set_flow(flow(10));
    const auto first = cache.layout(1);
    const auto second = cache.layout(2);
    // An equal flow, although built anew, must not clear the layouts kept so far.
    cache.set_flow(flow(10));
    // Widths 1 to 6 fill the cache. Asking for 1 again marks it as used, so 7 pushes out 2, the
    // one unused for longest; without that second request 1 would have gone instead.
    for (const float width : {3, 4, 5, 6, 1, 7})
        cache.layout(width);
    // The handles are compared: the same one means kept, another one means laid out again.
    EXPECT_EQ(cache.layout(1), first);
    EXPECT_NE(cache.layout(2), second);
    cache.set_flow(flow(11));
    EXPECT_NE(cache.layout(1), first);
}

/// Everything that a layout shows, floats to the last bit.
std::string described(const InlineFlowLayout& layout) {
    const auto bounds = [](Bounds b) {
        // Hexadecimal floats are written without rounding, so two strings are equal only where the
        // numbers are; decimal output could hide a difference in the last bits.
        return fmt::format("{:a},{:a} {:a}x{:a}", b.left(), b.top(), b.width(), b.height());
    };
    std::string shown = fmt::format("size {:a}x{:a}\n", layout.size.width, layout.size.height);
    for (const FlowLine& line : layout.lines) {
        shown += fmt::format("line {}-{} {} {:a} {}\n", line.range.start, line.range.end, bounds(line.bounds),
                             line.baseline, static_cast<int>(line.direction));
        for (const PositionedFragment& fragment : line.fragments) {
            // The item number is part of the description, so a fragment reused after items were
            // inserted or removed must carry its new number.
            shown += fmt::format("  {} {}-{} {} {}", fragment.item, fragment.range.start, fragment.range.end,
                                 bounds(fragment.bounds), fragment.right_to_left);
            // Objects and images have no text, and most text no code box, so both parts are
            // written only where they exist. Sharing of fragments does not show here and is
            // checked apart.
            if (fragment.text) {
                shown += fmt::format(" '{}' {} {:a}", fragment.text->text.view(),
                                     bounds(fragment.text->bounds), fragment.text->line_height);
                for (const WrappedLine& wrapped : *fragment.text->lines)
                    shown += fmt::format(" {:a}", wrapped.layout->unwrapped->width);
            }
            if (fragment.code_box)
                shown += " box " + bounds(fragment.code_box->bounds);
            shown += "\n";
        }
    }
    return shown;
}

/// A long paragraph of words, formulas, references shown as source and code, edited as a writer would.
class EditedParagraph {
public:
    // The generator is declared after the items, but it is ready by the time the body draws the
    // first of them.
    explicit EditedParagraph(unsigned seed) : random_(seed) {
        for (int item = 0; item < 40; ++item)
            items_.push_back(random_item());
    }

    // Builds the flow anew at each call, so the flows before and after an edit can be compared or
    // kept side by side.
    MeasuredFlow flow() const {
        MeasuredFlow flow{{}, {.font_size = 15_px, .line_height = relative(1.4F)}};
        for (const Item& item : items_) {
            if (!item.text) {
                flow.items.emplace_back(item.object);
                continue;
            }
            HighlightRuns runs;
            for (const auto& [range, look] : item.runs) {
                // Deleting text can leave a look reaching past its end. Such a look is left out
                // here but stays with the item, and it returns once the text is long enough again.
                if (range.end <= item.text->size())
                    runs.push_back({range, look});
            }
            flow.items.emplace_back(MeasuredText{*item.text, std::move(runs)});
        }
        return flow;
    }

    /// Types, deletes, or changes a look, somewhere.
    void edit() {
        // Half of the eight choices edit text. An edit may find the wrong kind of item and change
        // nothing, so callers can't take it for granted that the flow differs afterwards.
        Item& item = items_[pick(items_.size())];
        switch (pick(8)) {
        case 0: items_.insert(items_.begin() + pick(items_.size() + 1), random_item()); return;
        case 1:
            // Keeps at least two items, so that there is one to pick at the next edit.
            if (items_.size() > 2)
                items_.erase(items_.begin() + pick(items_.size()));
            return;
        case 2:
            // Takes the last look away or, where there is none, adds one from the second byte on.
            // With more than 4 bytes of text the end is at least 3, so the look is never empty.
            if (item.text && !item.runs.empty())
                item.runs.pop_back();
            else if (item.text && item.text->size() > 4)
                item.runs.push_back({{1, std::min<size_t>(item.text->size(), 3 + pick(40))}, random_look()});
            return;
        case 3:
            if (!item.text)
                item.object.size.width = 5 + static_cast<float>(pick(300));
            return;
        default:
            if (!item.text)
                return;
            // The end of the text is a valid place to type at, so the count is one more than the
            // size; deleting and writing over need a byte after the place and check for it. Places
            // are bytes, so an edit can also fall inside a Hebrew letter or a dash.
            const size_t at = pick(item.text->size() + 1);
            if (pick(3) == 0 && at < item.text->size()) {
                item.text->erase(at, 1 + pick(std::min<size_t>(8, item.text->size() - at)));
            } else if (pick(4) == 0 && at < item.text->size()) {
                // A word or a run of them written over, as far as a line or two.
                item.text->replace(at, 1 + pick(std::min<size_t>(60, item.text->size() - at)),
                                   pick(2) == 0 ? "replaced" : "a b c d e f");
            } else {
                static constexpr std::string_view typed[] = {"a",     "e",  " ",  ".", ")",
                                                             "word ", "\n", "  ", "x,"};
                item.text->insert(at, typed[pick(std::size(typed))]);
            }
        }
    }

private:
    // An item with a text is a text item, even if the text is empty; without one the object is
    // used, and the looks have no effect.
    struct Item {
        std::optional<std::string> text;
        RangedList<InlineHighlight> runs;
        MeasuredObject object;
    };

    size_t pick(size_t count) {
        // Gives a number from 0 to count - 1, and 0 for a count of 0. In that last case the result
        // is no valid index, so a caller that indexes with it needs a list that is not empty.
        return std::uniform_int_distribution<size_t>(0, std::max<size_t>(count, 1) - 1)(random_);
    }

    // The looks differ in what they change: the face, the size, a padded box that takes room of
    // its own, or the slant alone.
    InlineHighlight random_look() {
        switch (pick(4)) {
        case 0: return {.font_family = "monospace"};
        case 1: return {.size_factor = 0.8F};
        case 2: return {.font_family = "monospace", .code_box = std::make_shared<Style>(Style().px(3_px))};
        default: return {.style = {.font_style = FontStyle::Italic}};
        }
    }

    Item random_item() {
        // One item in four is an object. One in six of those may be up to 704 wide, wider than any
        // line in these tests, so objects that shrink and objects that stick out both occur; the
        // last field, true in half of them, tells which.
        if (pick(4) == 0)
            return {
                .object = {{5 + static_cast<float>(pick(pick(6) == 0 ? 700 : 90)), 18}, 13, pick(2) == 0}};
        // The words bring closing and opening marks, a dash, a backslash and Hebrew, so that
        // breaks at punctuation and changes of direction come up beside plain words.
        static constexpr std::string_view words[] = {
            "the", "compact",   "set",        "is",  "closed,", "(see",  "below).", "Hence",
            "f",   "converges", "uniformly;", "and", "—",       "\\ref", "שלום",    "עולם,"};
        // An empty string and not a missing one, as the words are appended to it.
        Item item{std::string()};
        // From 1 to 14 words, each followed by a space and now and then by two.
        for (size_t count = 1 + pick(14); count > 0; --count)
            item.text->append(words[pick(std::size(words))]).append(pick(9) == 0 ? "  " : " ");
        if (pick(3) == 0)
            item.runs.push_back({{0, std::min<size_t>(item.text->size(), 1 + pick(30))}, random_look()});
        return item;
    }

    std::vector<Item> items_;
    std::mt19937 random_;
};

TEST(FlowLayoutCache, LaysOutAnEditedFlowAsAFreshLayoutWould) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        EditedParagraph paragraph(seed);
        FlowLayoutCache cache;
        // The widths spread from 213 to 476, so an edit meets narrow and wide lines.
        const float width = 180 + static_cast<float>(seed * 37 % 300);
        cache.set_flow(paragraph.flow());
        // Fills the cache with both layouts before the first edit, so that the edit has lines to
        // take over.
        cache.layout(width);
        cache.layout(std::nullopt);
        for (int edit = 0; edit < 150; ++edit) {
            paragraph.edit();
            const MeasuredFlow flow = paragraph.flow();
            cache.set_flow(flow);
            // The first difference ends the test, since later layouts build on the kept one and
            // would differ for the same reason.
            ASSERT_EQ(described(*cache.layout(width)), described(layout_measured_flow(flow, width)))
                << "seed " << seed << ", edit " << edit;
            // The layout without a width is kept beside the other and has its own lines to carry
            // over, so it is checked after each edit as well.
            ASSERT_EQ(described(*cache.layout(std::nullopt)),
                      described(layout_measured_flow(flow, std::nullopt)))
                << "seed " << seed << ", edit " << edit;
        }
    }
}

/// What `FlowMeasure` makes of `flow`'s items beside `last`.
std::optional<MeasuredFlow> measured_beside(const MeasuredFlow& last, const MeasuredFlow& flow) {
    MeasuredFlow header = flow;
    // The header carries the style, the indent, the label and whatever else is not an item; the
    // items then follow one by one.
    header.items.clear();
    FlowMeasure measure(last, std::move(header), flow.items.size());
    for (const MeasureItem& item : flow.items)
        measure.add(item);
    // Finishing uses the measure up, so it comes after the last item has been added.
    return std::move(measure).finish();
}

// A flow measured beside the last one is that one, told by none, where the two are equal, and otherwise the
// flow itself, whether they part at the first item, the last, past the end of either, or in their looks.
TEST(FlowMeasure, GivesTheFlowUnlessItIsTheLast) {
    const MeasureItem word = MeasuredText{"word "};
    const MeasureItem other = MeasuredText{"other "};
    const MeasureItem object = MeasuredObject{{20, 10}, 8};
    const MeasuredFlow last = flow_of({word, object, word});
    // The next three have the same items as the last flow, so the difference lies in the header
    // alone.
    MeasuredFlow indented = last;
    indented.first_line_indent = 12;
    MeasuredFlow larger = last;
    larger.style.font_size = 20_px;
    MeasuredFlow labelled = last;
    labelled.label = FlowLabel{1, 30};
    const MeasuredFlow cases[] = {flow_of({other, object, word}),
                                  flow_of({word, object, other}),
                                  flow_of({word, object}),
                                  flow_of({word, object, word, word}),
                                  flow_of({}),
                                  indented,
                                  larger,
                                  labelled};
    EXPECT_FALSE(measured_beside(last, last));
    // Two flows without items are equal too and give nothing, although no item was there to
    // compare.
    EXPECT_FALSE(measured_beside(MeasuredFlow(), MeasuredFlow()));
    for (const MeasuredFlow& flow : cases) {
        const std::optional<MeasuredFlow> measured = measured_beside(last, flow);
        ASSERT_TRUE(measured);
        EXPECT_TRUE(*measured == flow) << described(layout_measured_flow(flow, 200));
    }
    // From an empty last flow every item is new. If nothing came back, the default flow would
    // stand in for it and the comparison would fail instead of throwing.
    EXPECT_TRUE(measured_beside(flow_of({}), last).value_or(MeasuredFlow()) == last);
}

// Edits of all kinds, and frames where nothing changed, measured beside the flow that the cache keeps, as
// the flows of a page are at each frame: the cache lays out what a fresh measure and layout give.
TEST(FlowMeasure, KeepsTheCachesFlowOnlyWhileNothingChanged) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        EditedParagraph paragraph(seed);
        FlowLayoutCache cache;
        const float width = 200 + static_cast<float>(seed * 53 % 250);
        for (int edit = 0; edit < 120; ++edit) {
            // One frame in three leaves the paragraph alone. The first is such a frame, but the
            // cache is still empty then, so the flow counts as new.
            if (edit % 3 != 0)
                paragraph.edit();
            const MeasuredFlow flow = paragraph.flow();
            // Must be asked before set_flow below, after which the two would be equal in any case.
            const bool same = flow == cache.flow();
            std::optional<MeasuredFlow> measured = measured_beside(cache.flow(), flow);
            ASSERT_EQ(measured.has_value(), !same) << "seed " << seed << ", edit " << edit;
            // With no result the cache keeps its own flow, and the check below shows that its
            // layout still fits the paragraph.
            if (measured) {
                ASSERT_EQ(*measured, flow) << "seed " << seed << ", edit " << edit;
                cache.set_flow(std::move(*measured));
            }
            ASSERT_EQ(described(*cache.layout(width)), described(layout_measured_flow(flow, width)))
                << "seed " << seed << ", edit " << edit;
        }
    }
}

TEST(FlowLayoutCache, KeepsTheLinesThatAnEditLeavesAlone) {
    std::string text;
    for (int line = 0; line < 60; ++line)
        text += "each word here is a word that wraps ";
    FlowLayoutCache cache;
    cache.set_flow(flow_of({MeasuredText{text}}));
    const auto before = cache.layout(300);
    // Enough lines that the first and the last lie far from the edit.
    ASSERT_GT(before->lines.size(), 40);
    // The sentence is 36 bytes long, so the middle of the text is byte 1080, the start of the 31st
    // sentence, whose first word becomes "xeach".
    text.insert(text.size() / 2, "x");
    cache.set_flow(flow_of({MeasuredText{text}}));
    const auto after = cache.layout(300);
    EXPECT_EQ(described(*after), described(layout_measured_flow(flow_of({MeasuredText{text}}), 300)));
    // Compares handles to the shaped lines: equal handles mean that the text was not shaped again,
    // which equal content would not show. The lines must begin with text, as the first fragment is
    // asked for it.
    const auto lines_of = [](const FlowLine& line) { return line.fragments.front().text->lines; };
    EXPECT_EQ(lines_of(after->lines.front()), lines_of(before->lines.front()));
    EXPECT_EQ(lines_of(after->lines.back()), lines_of(before->lines.back()));
    EXPECT_NE(lines_of(after->lines[after->lines.size() / 2]),
              lines_of(before->lines[before->lines.size() / 2]));
}

TEST(FlowLayoutCache, SharesTheFragmentsOfTheLinesAnEditMovesWhole) {
    // Runs of words parted by objects, as a paragraph of prose and formulas is; each object is nearly as
    // wide as a line, so that lines break where they did again past an edit that moves a word down.
    std::vector<MeasureItem> items;
    // Texts lie at even places and objects at odd ones, so item 30 below is a text in the middle.
    for (int run = 0; run < 30; ++run) {
        items.emplace_back(MeasuredText{"each word here is a word that wraps "});
        items.emplace_back(MeasuredObject{{280, 12}, 10});
    }
    const auto typed = [&](size_t item, size_t at, std::string_view letters) {
        // Works on a copy, so that the cases don't see each other's edits. The item must be a
        // text, or std::get throws.
        std::vector<MeasureItem> edited = items;
        auto& text = std::get<MeasuredText>(edited[item]);
        std::string changed = text.text.str();
        text.text = SharedString(changed.insert(at, letters));
        return flow_of(std::move(edited));
    };
    // Counts the lines, starting with "from", whose fragments are shared with some line of the
    // earlier layout, at whatever place it stood there.
    const auto shared_after = [](const InlineFlowLayout& after, const InlineFlowLayout& before, size_t from) {
        size_t shared = 0;
        for (size_t line = 0; line < after.lines.size(); ++line) {
            const auto same = std::ranges::find_if(before.lines, [&](const FlowLine& each) {
                return each.fragments.shares(after.lines[line].fragments);
            });
            // The condition counts as 0 or 1, so lines before "from" add nothing.
            shared += line >= from && same != before.lines.end();
        }
        return shared;
    };
    const struct {
        const char* what;
        std::vector<MeasureItem> after;
    } cases[] = {
        {"a letter typed in a run", typed(30, 5, "x").items},
        {"a word typed in a run", typed(30, 5, "xx ").items},
        {"an object inserted",
         [&] {
             std::vector<MeasureItem> edited = items;
             // Place 31 is right after the text that the other cases edit, and the items behind it
             // move up by one.
             edited.insert(edited.begin() + 31, MeasuredObject{{280, 12}, 10});
             return edited;
         }()},
    };
    for (const auto& each : cases) {
        FlowLayoutCache cache;
        cache.set_flow(flow_of(items));
        const auto before = cache.layout(300);
        const MeasuredFlow after_flow = flow_of(each.after);
        cache.set_flow(after_flow);
        const auto after = cache.layout(300);
        EXPECT_EQ(described(*after), described(layout_measured_flow(after_flow, 300))) << each.what;
        // The lines before the edit are the same lines; so are those after the edited item, in place.
        EXPECT_TRUE(after->lines.front().fragments.shares(before->lines.front().fragments)) << each.what;
        // A fragment holds the number of its item. An inserted object shifts the numbers of what
        // follows, so those fragments can't be shared even where the lines look the same.
        const bool items_moved = each.after.size() != items.size();
        EXPECT_EQ(after->lines.back().fragments.shares(before->lines.back().fragments), !items_moved)
            << each.what;
        if (!items_moved)
            EXPECT_GT(shared_after(*after, *before, after->lines.size() * 3 / 4), after->lines.size() / 4 - 2)
                << each.what;
    }
}

// A flow that fits its width lays out there as it does without a width, and the two layouts hold the
// fragments of the lines they have alike once, whichever is laid out first and after an edit; a line that
// wraps at the width has fragments of its own.
TEST(FlowLayoutCache, TheLayoutsWithAndWithoutAWidthShareTheLinesTheyHaveAlike) {
    const auto flow = [](std::string second) {
        // The first line takes 50 for the text and 20 for the object, 70 in all: it fits at 100
        // and 400 but not at 20.
        return flow_of({MeasuredText{"one x"}, MeasuredObject{{20, 10}, 10}, MeasuredText{"\n" + second}});
    };
    const struct {
        const char* what;
        std::string second;
        float width;
        bool width_first;
        /// The lines of the layout at the width that share their fragments: these first ones.
        size_t shared;
    } cases[] = {
        {"both lines fit", "two", 400, false, 2},
        {"laid out at the width first", "two", 400, true, 2},
        {"the second line wraps", "two three four five six", 100, false, 1},
        {"both wrap", "two three four five six", 20, true, 0},
    };
    for (const auto& each : cases) {
        FlowLayoutCache cache;
        // The second round adds a word, so that sharing is also checked after an edit in a cache
        // that already holds both layouts.
        for (const std::string& second : {each.second, each.second + " y"}) {
            const MeasuredFlow measured = flow(second);
            cache.set_flow(measured);
            const auto first = cache.layout(each.width_first ? std::optional(each.width) : std::nullopt);
            const auto then = cache.layout(each.width_first ? std::nullopt : std::optional(each.width));
            // Names the two layouts by what they are, since the order in which they were made
            // differs from case to case.
            const auto& natural = each.width_first ? *then : *first;
            const auto& fitted = each.width_first ? *first : *then;
            EXPECT_EQ(described(natural), described(layout_measured_flow(measured, std::nullopt)))
                << each.what;
            EXPECT_EQ(described(fitted), described(layout_measured_flow(measured, each.width))) << each.what;
            ASSERT_GE(fitted.lines.size(), each.shared) << each.what;
            // Exactly the first lines share, no more: a line that wraps must have fragments of its
            // own. The layout without a width has fewer lines when the other wraps, hence the
            // check of the index.
            for (size_t line = 0; line < fitted.lines.size(); ++line)
                EXPECT_EQ(line < natural.lines.size() &&
                              fitted.lines[line].fragments.shares(natural.lines[line].fragments),
                          line < each.shared)
                    << each.what << ", " << second << ", line " << line;
        }
    }
}

TEST(FlowLayoutCache, ShapesOnlyTheEditedLineWhereTheBreaksStay) {
    // One word to a line, with room to spare.
    std::string text;
    // A word is 250 wide and two would need 510, so each line of 300 holds one. With a letter more
    // the word is 260 wide and still fits, so no break moves.
    for (int line = 0; line < 60; ++line)
        text += std::string(25, 'm') + " ";
    FlowLayoutCache cache;
    cache.set_flow(flow_of({MeasuredText{text}}));
    const auto before = cache.layout(300);
    ASSERT_EQ(before->lines.size(), 60);
    text.insert(before->lines[30].range.start + 3, "x");
    const MeasuredFlow flow = flow_of({MeasuredText{text}});
    cache.set_flow(flow);
    // Read just before the layout, so that the difference counts what this one call shapes.
    const size_t shaped = text_system().lines_shaped();
    const auto after = cache.layout(300);
    // Must come before the next check, whose fresh layout shapes lines of its own and raises the
    // count.
    EXPECT_EQ(text_system().lines_shaped() - shaped, 1);
    EXPECT_EQ(described(*after), described(layout_measured_flow(flow, 300)));
}

// The two paragraphs that an Enter cuts one into are flows that no cache has laid out, and so is the one that
// a Backspace joins again: each takes the lines it shares with the long flow laid out before it, shaping only
// those about the cut, and lays out as a fresh layout would.
TEST(FlowLayoutCache, AParagraphCutInTwoOrJoinedAgainTakesTheLinesOfTheOneLaidOutBefore) {
    std::vector<MeasureItem> items;
    for (int run = 0; run < 120; ++run) {
        // The number makes each run of words different, so a line can't be matched with the same
        // words from another place. The objects vary from 40 to 160 in width.
        items.emplace_back(MeasuredText{fmt::format("each word here is a word {} that wraps ", run)});
        items.emplace_back(MeasuredObject{{40 + static_cast<float>(run % 7 * 20), 12}, 10});
    }
    const auto text_of = [&](size_t item) { return std::get<MeasuredText>(items[item]).text.str(); };
    // An even place, and therefore a text: the one of run 60, in the middle.
    const size_t cut = 120;
    const std::string cut_text = text_of(cut);
    // Both halves leave out the item at the cut and get their part of its text instead, so
    // together they hold the same bytes as the whole.
    std::vector<MeasureItem> first(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(cut));
    first.emplace_back(MeasuredText{cut_text.substr(0, 10)});
    std::vector<MeasureItem> second{MeasuredText{cut_text.substr(10)}};
    second.insert(second.end(), items.begin() + static_cast<std::ptrdiff_t>(cut) + 1, items.end());
    std::vector<MeasureItem> typed = items;
    typed[cut] = MeasuredText{cut_text.substr(0, 10) + "x" + cut_text.substr(10)};

    const auto laid_out = [](const MeasuredFlow& flow) {
        // A cache of its own for each call, so whatever is taken over comes from a layout made
        // through another cache.
        FlowLayoutCache cache;
        cache.set_flow(flow);
        const size_t shaped = text_system().lines_shaped();
        const auto layout = cache.layout(300);
        return std::pair(layout, text_system().lines_shaped() - shaped);
    };
    const MeasuredFlow whole = flow_of(items);
    // The handle "before" keeps this layout alive after the cache that made it is gone.
    const auto [before, all_shaped] = laid_out(whole);
    ASSERT_GT(before->lines.size(), 100);
    const struct {
        const char* what;
        MeasuredFlow flow;
    } cases[] = {
        {"the first half", flow_of(first)},
        {"the second half", flow_of(second)},
        {"joined again", whole},
        {"joined with a letter typed at the cut", flow_of(typed)},
    };
    for (const auto& each : cases) {
        const auto [layout, shaped] = laid_out(each.flow);
        EXPECT_EQ(described(*layout), described(layout_measured_flow(each.flow, 300))) << each.what;
        // The count was taken inside laid_out, so the fresh layout of the line above is not in it.
        EXPECT_LE(shaped, 6) << each.what << ", of " << all_shaped;
    }
    // A "$" that makes the rest of the paragraph formulas, and the Backspace that takes it back: the
    // paragraph laid out before the "$" is taken again.
    std::vector<MeasureItem> flipped = items;
    // Steps over the objects: the cut and every second item after it are texts.
    for (size_t item = cut; item < flipped.size(); item += 2) {
        const size_t size = text_of(item).size();
        flipped[item] = MeasuredText{text_of(item), HighlightRuns{{{0, size}, {.font_family = "monospace"}}}};
    }
    FlowLayoutCache cache;
    for (const MeasuredFlow& each : {whole, flow_of(flipped)}) {
        cache.set_flow(each);
        cache.layout(300);
    }
    cache.set_flow(whole);
    // No fresh layout is made between here and the second reading, so even one line shaped for the
    // third flow would show.
    const size_t shaped_until = text_system().lines_shaped();
    EXPECT_EQ(described(*cache.layout(300)), described(*before));
    EXPECT_EQ(text_system().lines_shaped(), shaped_until);

    // Nothing to take from a flow of other words.
    std::vector<MeasureItem> other = items;
    // Words at the front of each text shift everything behind them, so the lines hold other words
    // than before.
    for (size_t item = 0; item < other.size(); item += 2)
        other[item] = MeasuredText{"other words " + text_of(item)};
    const MeasuredFlow unlike = flow_of(other);
    const auto [layout, shaped] = laid_out(unlike);
    EXPECT_EQ(described(*layout), described(layout_measured_flow(unlike, 300)));
    // Had lines been wrongly taken from the flow before, the count would be low, even if the
    // layout happened to look right.
    EXPECT_GT(shaped, 100);
}

}  // namespace
}  // namespace quorbin::tamsi::base::text

namespace quorbin::tamsi::base::text {
namespace {

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int each = 0; each < times; ++each)
        text += piece;
    return text;
}

/// Edits that the random paragraphs don't make: a long word pulled up onto the line before, the paragraph's
/// direction turned, and texts that break, join or end unusually.
// A long flow laid out at width after width, as while a window is resized by dragging, holds no more of
// its layouts than its cache keeps: those the cache has let go are not held elsewhere.
TEST(FlowLayoutCache, KeepsNoMoreWidthsOfALongFlowThanItsCacheHolds) {
    std::vector<MeasureItem> items;
    for (int run = 0; run < 100; ++run)
        items.emplace_back(MeasuredText{fmt::format("a long flow of words {} that wraps in lines ", run)});
    FlowLayoutCache cache;
    cache.set_flow(flow_of(items));
    // A weak handle, as a strong one here would itself keep the layout alive.
    const std::weak_ptr<const InlineFlowLayout> first = cache.layout(300);
    ASSERT_GT(first.lock()->lines.size(), 64);
    // Nineteen further widths, more than the cache keeps, so the first one must have been let go.
    for (int width = 301; width < 320; ++width)
        cache.layout(static_cast<float>(width));
    EXPECT_TRUE(first.expired());
}

TEST(FlowLayoutCache, LaysOutUnusualEditsAsAFreshLayoutWould) {
    const auto text = [](std::string text) { return flow_of({MeasuredText{std::move(text)}}); };
    const std::string prose = repeated("word ", 12);
    const std::string hebrew = repeated("שלום ", 40);
    const std::string digits = repeated("12 ", 30);
    // At 1500 the 149 letters don't fit beside "a ", which makes 1510, and stand on a line of
    // their own; cut to 120 they move up, so a line before the edit changes. The first letter with
    // a direction sets that of the paragraph and digits don't count as one, so a letter typed
    // early on can turn lines far behind it.
    const struct {
        const char* what;
        MeasuredFlow before;
        MeasuredFlow after;
        float width;
    } cases[] = {
        {"a long word that no longer fits is cut short", text("a " + std::string(149, 'b') + " c"),
         text("a " + std::string(120, 'b') + " c"), 1500},
        {"the first letter turns the paragraph", text(hebrew), text("a" + hebrew), 200},
        {"a letter after the digits turns it", text(digits + hebrew), text(digits + "a" + hebrew), 200},
        {"a letter before the digits turns it back", text("a" + digits + hebrew), text(digits + hebrew), 200},
        {"emptied", text(prose + prose), text(""), 200},
        {"typed into an empty flow", text(""), text(prose), 200},
        {"last line", text(prose + prose), text(prose + prose + "x"), 200},
        {"a no-break space joins the words", text(prose + "one two " + prose),
         text(prose + "one\u00A0two " + prose), 75},
        {"a soft hyphen", text(prose + "hyphenation " + prose), text(prose + "hyph\u00ADenation " + prose),
         75},
        {"a mark joins the cluster at the edge", text(prose + repeated("e\u0301", 40)),
         text(prose + repeated("e\u0301", 40) + "\u0301"), 200},
        {"a tab", text(prose + prose), text(prose + "\t" + prose), 200},
    };
    for (const auto& each : cases) {
        // A new cache for each case, filled with the text before the edit, so that the second
        // layout has just that one to build on.
        FlowLayoutCache cache;
        cache.set_flow(each.before);
        cache.layout(each.width);
        cache.set_flow(each.after);
        EXPECT_EQ(described(*cache.layout(each.width)),
                  described(layout_measured_flow(each.after, each.width)))
            << each.what;
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
