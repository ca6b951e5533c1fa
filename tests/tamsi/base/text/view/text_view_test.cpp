/*
 * Drives text views in a test window by feeding them Markdown, sending mouse and key input, and
 * checking the texts, pixels, clipboard and frame numbers that result. The fixture keeps the text
 * in one state entity, and a draw callback wraps that entity in a new view whenever it runs, so
 * updates to the entity outlive the views. Some work is put off, so tests call settle, advance or
 * redraw before they look at its outcome. Points are looked up from drawn text, so a view has to
 * be shown before they are asked for.
 */
#include "support/strings.h"
#include "tamsi/base/init.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/copy/markdown_writer.h"
#include "tamsi/base/text/markdown/syntax.h"
#include "tamsi/base/text/text_view.h"
#include "tamsi/base/text/view/line_clip.h"
#include "ui_testing/ui_test.h"

#include <fmt/format.h>

namespace quorbin::tamsi::base::text {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// Block i shows "block i" as its own paragraph, because the blank line after it ends the block.
// With 60 blocks the text is far taller than the 300 pixel window.
std::string numbered_blocks(int count) {
    std::string source;
    for (int i = 0; i < count; ++i)
        source += fmt::format("block {}\n\n", i);
    return source;
}

class TextViewTest : public test::UiTest {
protected:
    TextViewTest() { base::init(); }

    // Runs customize again whenever the view is drawn, so a callback that captures a test's local
    // by reference picks up a new value at the next redraw. Such locals must outlive the shown
    // view.
    void show_view(std::string_view source, std::function<void(TextView&)> customize = [](TextView&) {}) {
        state = make_entity<TextViewState>(TextFormat::Markdown, source);
        show(
            [this, customize](Context&) {
                TextView view(state);
                customize(view);
                return div()
                    .size_full()
                    .line_height(20_px)
                    .child(text_selection_layer())
                    .child(std::move(view));
            },
            {400, 300});
    }

    void set_text(std::string_view text) { state.update(&TextViewState::set_text, text); }
    // One pixel inside the left edge at mid height, so that the point hits the text and not what
    // lies beside it. value() throws if the text is not on screen.
    Point start_of(std::string_view text) {
        return find_text(text).value().corner(Anchor::LeftCenter) + Point{1, 0};
    }
    Point end_of(std::string_view text) {
        return find_text(text).value().corner(Anchor::RightCenter) - Point{1, 0};
    }

    // Goes through the real key binding and the clipboard; a clipboard without an item or without
    // text reads as an empty string.
    std::string copied() {
        press("cmd-c");
        return app().read_clipboard().value_or(ClipboardItem::from_text("")).text.value_or("");
    }

    // Stays empty until show_view fills it, so set_text may not be called earlier.
    Entity<TextViewState> state;
};

TEST_F(TextViewTest, ShowsTheTextThatItIsGivenInEachFrame) {
    SharedString source = "# a";
    show([&](Context&) {
        return div().child(TextView::markdown("md", source)).child(TextView::html("html", "<p>h"));
    });
    EXPECT_THAT(texts(), ElementsAre("a", "h"));
    source = "# a\nb";
    redraw();
    EXPECT_THAT(texts(), ElementsAre("a", "b", "h"));
}

// Text of 4096 characters is in the document as soon as set_text returns, while 4097 or more leave
// the old document in place until settle.
TEST_F(TextViewTest, LongTextsWaitForTheWorkerAndTheNewestWins) {
    show_view("a");
    const std::string longest(4096, 'b');
    set_text(longest);
    EXPECT_EQ(state->document().source, longest);
    set_text(longest + 'c' + 'd');
    // Replaces the waiting text instead of extending it, so the worker's result must match the
    // last of these three calls and not the first.
    set_text('e' + longest);
    set_text('e' + longest + " f");
    EXPECT_EQ(state->document().source, longest);
    settle();
    EXPECT_EQ(state->document().source, 'e' + longest + " f");
    set_text('g' + longest);
    // A short text is set while a long one is still pending. The late result for the long one must
    // not overwrite "h".
    set_text("h");
    settle();
    EXPECT_THAT(texts(), ElementsAre("h"));
}

TEST_F(TextViewTest, CopiesADragAsPlainTextOrMarkdown) {
    auto format = CopyFormat::Plain;
    std::vector<std::optional<TextViewSelection>> reports;
    show_view("one **two**\n\n- `three`\n\nfour", [&](TextView& view) {
        view.copy_format(format).on_selection_change(
            [&](const std::optional<TextViewSelection>& s) { reports.push_back(s); });
    });
    drag(start_of("one two"), end_of("three"));
    EXPECT_EQ(copied(), "one two\nthree");
    // The whole drag gives a single report, not one for each mouse move.
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0]->source_range, (Span{0, 21}));
    format = CopyFormat::Markdown;
    redraw();
    EXPECT_EQ(copied(), "one **two**\n\n- `three`");
    press("cmd-a");
    EXPECT_EQ(copied(), state->document().source);
    set_text("other");
    settle();
    EXPECT_EQ(TextSelection::selected_text(context()), "");
    // Replacing the text drops the selection, and the handler hears of that as an empty optional.
    EXPECT_FALSE(reports.back());
}

TEST_F(TextViewTest, ADoubleClickSelectsAWordAndADragStaysInItsCell) {
    show_view("one two\n\nleft|right\n-|-\nbelow|x");
    multi_click(start_of("one two"), 2);
    EXPECT_EQ(copied(), "one");
    // The drag ends in another row and column, but it started in the cell "left" and so selects
    // nothing beyond it.
    drag(start_of("left"), end_of("x"));
    EXPECT_EQ(copied(), "left");
}

TEST_F(TextViewTest, CopiesBlocksThatScrolledOutOfView) {
    show_view(numbered_blocks(60), [](TextView& view) { view.scrollable(); });
    // Nine pixels into the line is closest to the gap after the "b", hence "lock 2" as the first
    // copied row.
    mouse_down(start_of("block 2") + Point{8, 0});
    move_mouse(start_of("block 4"));
    // The list is scrolled directly while the button is held, and notify asks for the redraw. The
    // end point has to be looked up after this, since "block 40" is not drawn before.
    update([&](Context&) {
        state->list_state().scroll_to({36});
        state.notify();
    });
    const Point end = start_of("block 40") + Point{8, 0};
    move_mouse(end);
    mouse_up(end);
    const auto text = copied();
    const auto rows = lines(text);
    // Blocks 2 to 40 make 39 rows. Row 20 is block 22, which was in view at neither scroll
    // position: at 20 pixels a line at most 15 blocks fit, and the second position starts at block
    // 36. Its text must therefore come from the document and not from what was drawn.
    ASSERT_EQ(rows.size(), 39U) << text;
    EXPECT_EQ(rows[0], "lock 2");
    EXPECT_EQ(rows[20], "block 22");
    EXPECT_EQ(rows[38], "b");
}

TEST_F(TextViewTest, LinksOpenAndFootnotesAreRevealed) {
    show_view("[web][r]\n\n[^n]\n\n" + numbered_blocks(60) + "[^n]: note\n\n[r]: https://a.org",
              [](TextView& view) { view.scrollable(); });
    // The right click must not open the link; otherwise the address would be listed twice below.
    click(start_of("web"), MouseButton::Right);
    click(start_of("web"));
    EXPECT_THAT(desktop().opened_urls, ElementsAre("https://a.org"));
    // The footnote reference is shown as its number. The 60 blocks keep the note below the window
    // until the click scrolls to it, and the URL count shows that this click opened nothing.
    click(find_text("1")->center());
    advance(100ms);
    ASSERT_TRUE(find_text("note ↩"));
    EXPECT_LE(find_text("note ↩")->bottom(), 300);
    EXPECT_EQ(desktop().opened_urls.size(), 1U);
    EXPECT_FALSE(is_animating());
}

TEST_F(TextViewTest, AppendedTextFadesInAndThenDrawingStops) {
    show_view("a", [](TextView& view) { view.motion({280ms, 10ms}); });
    set_text("a\n\n████");
    settle();
    // Full block characters fill their cells, so a pixel inside one has the colour of the text
    // itself. The pixel at {390, 290} is empty background to compare with.
    const Point block = start_of("████") + Point{4, 0};
    EXPECT_EQ(color_at(block), color_at({390, 290}));
    advance(400ms);
    EXPECT_NE(color_at(block), color_at({390, 290}));
    // Taken once the fade is over: an animation that kept asking for frames would raise the number
    // during the next second.
    const auto frames = context().frame_number();
    advance(1s);
    EXPECT_EQ(context().frame_number(), frames);
}

TEST_F(TextViewTest, ALineLimitCutsBetweenLines) {
    show_view(numbered_blocks(9), [](TextView& view) { view.max_lines(3).line_height(19.5_px); });
    // Three lines of 20 pixels, not 3 × 19.5 = 58.5.
    EXPECT_EQ(bounds_of({"text-view-scroll", state.id()}).height(), 60);
    // Lines end at 120, 140, 160 and so on, and 160 is the last end that fits in 165. In the next
    // case 165 cuts the line from 152 to 172, so the result falls back to 140, the end of the span
    // before. A limit only half a pixel past a line's end is returned unchanged.
    EXPECT_EQ(whole_line_bottom(std::vector<LineSpan>{{100, 300, 20}}, 165), 160);
    EXPECT_EQ(whole_line_bottom(std::vector<LineSpan>{{100, 140, 20}, {152, 192, 20}}, 165), 140);
    EXPECT_EQ(whole_line_bottom(std::vector<LineSpan>{{100, 300, 20}}, 160.5F), 160.5F);
}

TEST_F(TextViewTest, ACustomBlockIsCopiedOnlyWhenTheDragLeavesIt) {
    auto extensions = std::make_shared<MarkdownExtensions>();
    // Called for nodes of other kinds too; nullopt leaves those to the normal parsing.
    extensions->block_parsers.emplace_back([](const markdown::SyntaxNode& node, const auto&) {
        MarkdownNode formula("formula");
        formula.text = node.value;
        return node.kind == markdown::SyntaxKind::Math ? std::optional(formula) : std::nullopt;
    });
    show_view("before\n$$\nx + y\n$$\nafter", [&](TextView& view) { view.extensions(extensions); });
    drag(start_of("x + y"), end_of("x + y"));
    EXPECT_EQ(TextSelection::selected_text(context()), "");
    drag(start_of("before"), end_of("after"));
    EXPECT_EQ(copied(), "before\nx + y\nafter");
}

TEST_F(TextViewTest, ARangeHighlightSurvivesAnAppendButNotAChangeOfItsText) {
    show_view("*a* b");
    update([&](Context&) {
        // The range counts source characters, so 0 to 3 covers "*a*" with its asterisks.
        state.update(&TextViewState::set_range_highlights, ColorRanges{{{0, 3}, rgb(0xff0000)}});
    });
    const auto is_highlighted_after = [&](std::string_view text) {
        set_text(text);
        settle();
        return color_at({2, 2}) == 0xff0000;
    };
    EXPECT_TRUE(is_highlighted_after("*a* bc\n\nd"));
    // Compared with the text set just before, only the highlighted letter differs, so the order of
    // these two checks matters.
    EXPECT_FALSE(is_highlighted_after("*x* bc\n\nd"));
}

TEST_F(TextViewTest, ActionSlotsGetTheirBlocksAndReplaceTheLanguageLabel) {
    show_view("```tex\ncode\n```\n\na|b\n-|-\n1|2", [](TextView& view) {
        view.code_block_actions(
                [](const CodeBlock& block, Context&) -> Element { return "run " + block.code().str(); })
            .table_actions([](const TableData& table, Context&) -> Element { return table.markdown; });
    });
    // The list must match exactly, so a remaining "tex" label would fail it. The table's Markdown
    // is written anew, with outer pipes and explicit alignment, and is not the source text.
    EXPECT_THAT(texts(),
                ElementsAre("code", "run code", "a", "b", "1", "2", "| a | b |\n| :-- | :-- |\n| 1 | 2 |"));
}

TEST_F(TextViewTest, OnAContrastingSurfaceLinksTakeTheColourOfTheText) {
    TextViewDefaults{.follow_text_color = true}.install();
    show_view("[████](a)", [](TextView& view) { view.text_color(colors::yellow); });
    EXPECT_EQ(color_at(start_of("████") + Point{4, 0}), 0xffff00);
}

TEST_F(TextViewTest, AScreenReaderGetsTheShownText) {
    show_view("one **two**");
    EXPECT_TRUE(std::ranges::any_of(accessibility_tree().nodes, [](const AccessibilityNode& node) {
        return node.value.value_or("").starts_with("one two");
    }));
}

TEST_F(TextViewTest, ARevealThatCannotSucceedGivesUp) {
    int asked = 0;
    // The view does not scroll itself, and the handler just counts and moves nothing, so the
    // target never comes into view. After eight requests the view stops asking and no animation is
    // left running.
    show_view(numbered_blocks(30), [&](TextView& view) { view.on_reveal_scroll([&] { ++asked; }); });
    EXPECT_TRUE(state.update(&TextViewState::reveal_range, Range::at(200)));
    advance(500ms);
    EXPECT_EQ(asked, 8);
    EXPECT_FALSE(is_animating());
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
