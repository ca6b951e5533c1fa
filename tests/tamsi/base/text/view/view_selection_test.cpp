/*
 * Checks selections that run across several text views, inline formulas, pictures and links, and
 * how they are copied, painted and kept when the layout changes. The fixture draws one view for
 * each entry of sources in a column, and its draw callback reads the fixture's fields anew each
 * time. A test therefore sets fields, calls show_views or redraw, sends mouse or touch input at
 * points found from the drawn text, and compares the selected text.
 */
#include "platform/paint/image.h"
#include "support/strings.h"
#include "tamsi/base/selection/selectable_test.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/markdown/syntax.h"
#include "tamsi/base/text/text_view.h"

#include <fmt/format.h>

namespace quorbin::tamsi::base::text {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

/// Inline formulas become objects, which are shown as their text.
class Formulas : public MarkdownPlugin {
    SharedString name() const override { return "formula"; }

    // Takes inline math nodes and declines the rest with nullopt. The node's text is what a longer
    // selection copies, while stand_in is what is copied when the formula alone is selected: "x"
    // within a sentence, "a formula" after a double click on it.
    std::optional<MarkdownNode> parse_inline(const markdown::SyntaxNode& node,
                                             const MarkdownParseContext&) const override {
        MarkdownNode formula(name());
        formula.text = node.value;
        formula.stand_in = "a formula";
        return node.kind == markdown::SyntaxKind::InlineMath ? std::optional(formula) : std::nullopt;
    }

    // Supplies no element, which leaves the flow to show the formula's text or, in the class
    // below, its picture.
    std::optional<InlineElement> render_inline(const MarkdownNode&, const InlineRenderContext&,
                                               Context&) const override {
        return std::nullopt;
    }
};

/// The same formulas once they are drawn: pictures, all paper, that the flow paints itself with no element.
class DrawnFormulas : public Formulas {
    // The buffer holds four bytes for each of the 30 × 12 pixels, all zero and so fully
    // transparent. A selection tint painted behind the picture stays visible through it.
    std::optional<InlinePicture> inline_picture(const MarkdownNode&) const override {
        return InlinePicture{
            Image::from_rgba(30, 12, std::vector<std::uint8_t>(30 * 12 * 4)), {30, 12}, 9.0F};
    }
};

// Text is laid out with a fixed letter width, so tests can aim at a position by counting letters.
class ViewSelectionTest : public SelectableTest {
protected:
    ViewSelectionTest() { extensions->plugin(std::make_shared<Formulas>()); }

    /// One view below the other.
    void show_views(std::vector<SharedString> texts) {
        sources = std::move(texts);
        show_text(
            [this] {
                Div column = div().w(width).text_size(font_size);
                for (size_t i = 0; i < sources.size(); ++i) {
                    // The index serves as the view's id, so an entry keeps its identity from frame
                    // to frame even when its source changes.
                    TextView view = TextView::markdown(i, sources[i]).extensions(extensions);
                    customize(view);
                    column.child(div()
                                     .when(list_height > 0, [&](Div& box) { box.h(list_height); })
                                     .child(std::move(view)));
                }
                return column;
            },
            600);
    }

    /// Just after the first `count` letters of `text`.
    Point in(std::string_view text, float count) {
        // A letter is 10 pixels wide at the default font size, so 6 letters into "first one" is x
        // = 61, just before "one". This no longer holds once font_size changes. The text must be a
        // whole drawn piece with its spaces, such as " end", because a formula splits the line.
        return find_text(text).value().corner(Anchor::LeftCenter) + Point{count * 10 + 1, 0};
    }

    std::vector<SharedString> sources;
    // Runs on each view whenever the column is drawn, so assigning another function takes effect
    // at the next redraw.
    std::function<void(TextView&)> customize = [](TextView&) {};
    std::shared_ptr<MarkdownExtensions> extensions = std::make_shared<MarkdownExtensions>();
    Length font_size = *grid_text().font_size;
    float width = 300;
    float list_height = 0;
};

TEST_F(ViewSelectionTest, ADragAcrossViewsTakesAllThatLiesBetween) {
    show_views({"first **one**", "- x $y$\n\na|b\n-|-\n\n```\ncode\n```", "the third", "not this"});
    // Dragged upwards, from the third view to the first, yet the text comes out in reading order.
    drag(in("the third", 3), in("first one", 6));
    EXPECT_EQ(selected_text(), "one\n\nx y\na b\n\ncode\n\nthe\n");
    customize = [](TextView& view) { view.copy_format(CopyFormat::Markdown); };
    redraw();
    // Only the word "one" was selected, but its bold markers are written around it again. In this
    // format the views are joined by one line break, where plain text has a blank line.
    EXPECT_EQ(selected_text(), "**one**\n- x $y$\n\na|b\n-|-\n\n```\ncode\n```\nthe");

    // The fourth view lies outside the selection, so changing it leaves the selection alone.
    // Changing the first, where the selection ends, clears it.
    sources[3] = "another";
    redraw();
    EXPECT_NE(selected_text(), "");
    sources[0] = "replaced";
    redraw();
    EXPECT_EQ(selected_text(), "");
}

TEST_F(ViewSelectionTest, AViewThatAppearsAmongCachedOnesIsCopiedInItsPlace) {
    const AnyView last = make_entity<test::FunctionView>(
        [](Context&) -> Element { return TextView::markdown("last", "last"); });
    SharedString middle;
    const auto top = make_entity<test::FunctionView>([&](Context&) -> Element {
        // The fixed height keeps the cached view below from moving when the middle one appears.
        return div().h(40).child(TextView::markdown("first", "first")).when(!middle.empty(), [&](Div& box) {
            box.child(TextView::markdown("middle", middle));
        });
    });
    show_text([&] { return div().child(AnyView(top)).child(cached(last, Style().w(200).h(20).layout)); });
    middle = "middle";
    // Only the top view is told to redraw, so the new view registers while the cached one is not
    // rebuilt. The copied order must still be first, middle, last.
    update([&](Context&) { top.notify(); });
    EXPECT_FALSE(is_animating());
    drag(in("first", 2), in("last", 2));
    EXPECT_EQ(selected_text(), "rst\n\nmiddle\n\nla\n");
}

TEST_F(ViewSelectionTest, MultipleClicksSelectUnitsAndADragExtendsByThem) {
    show_views({"one two three $x$ end", "four five"});
    // The last argument is the click count. The button stays down after this double click, so the
    // moves that follow extend the selection by whole words: one letter into "four" takes all of
    // it.
    mouse_down(in("one two three ", 5), MouseButton::Left, {}, 2);
    EXPECT_EQ(selected_text(), "two");
    move_mouse(in("four five", 1));
    EXPECT_EQ(selected_text(), "two three x end\n\nfour\n");
    // Moving back shrinks the selection to the word it began with, which never drops out. The text
    // is trimmed since a line break may now follow the word.
    move_mouse(in("one two three ", 5));
    mouse_up(in("one two three ", 5));
    EXPECT_EQ(trim(selected_text()), "two");
    multi_click(in("x", 0), 2);
    EXPECT_EQ(selected_text(), "a formula");
    multi_click(in(" end", 2), 3);
    EXPECT_EQ(selected_text(), "one two three x end\n");
}

TEST_F(ViewSelectionTest, AFormulaDrawnAsItsPictureIsSelectedCopiedAndFollowedAsItsTextIs) {
    extensions = std::make_shared<MarkdownExtensions>();
    extensions->plugin(std::make_shared<DrawnFormulas>());
    show_views({"one $x$ two [$y$](a:2) end"});
    // Each picture is 30 wide and follows its space.
    const Point formula = in("one ", 4) + Point{15, 0};
    const Point linked = in(" two ", 5) + Point{15, 0};
    // Has to be read before anything is selected, as the later check compares the tinted pixel
    // with it.
    const std::uint32_t unselected = color_at(formula);
    multi_click(formula, 2);
    EXPECT_EQ(selected_text(), "a formula");
    drag(in("one ", 1), in(" two ", 3));
    EXPECT_EQ(selected_text(), "ne x tw\n");
    // Tinted through its clear paper.
    EXPECT_NE(color_at(formula), unselected);
    drag(in(" two ", 3), in(" end", 2));
    EXPECT_EQ(selected_text(), "o y e\n");
    click(in(" end", 2));
    click(linked);
    EXPECT_THAT(desktop().opened_urls, ElementsAre("a:2"));
}

TEST_F(ViewSelectionTest, TheSameWordsStaySelectedWhenTheTextIsLaidOutAgain) {
    show_views({"one two three four five", "six `seven` eight"});
    // "one two three " has 14 letters, so the selection starts at "four" and runs through the code
    // span to "ei".
    drag(in("one two three four five", 14), in(" eight", 3));
    const std::string selected = selected_text();
    EXPECT_EQ(selected, "four five\n\nsix seven ei\n");
    // Ten letters now fit on a line, so both texts wrap and every selected word may move. The
    // selection must be tied to positions in the text and not to points on screen.
    width = 100;
    redraw();
    EXPECT_EQ(selected_text(), selected);
    font_size = 11_px;
    redraw();
    EXPECT_EQ(selected_text(), selected);
}

TEST_F(ViewSelectionTest, ADragDownRightToLeftLinesTakesTheEndOfOneAndTheStartOfTheNext) {
    for (const char* source : {"אחת שתיים\\\nשלוש ארבע", "אחת $x$ שתיים\\\nשלוש ארבע"}) {
        customize = [](TextView& view) { view.text_right(); };
        show_views({source});
        // In a right-aligned view 300 pixels wide, x = 285 lies within the first word of both
        // lines. Reading from the right, the drag takes the remainder of line one and just the
        // beginning of line two, so neither the first word nor the last is there in full. The
        // second source repeats this with a formula splitting the line.
        mouse_down({285, 10});
        move_mouse({285, 30});
        EXPECT_THAT(selected_text(),
                    testing::AllOf(testing::Not(testing::HasSubstr("אחת")), testing::HasSubstr(" שתיים"),
                                   testing::Not(testing::HasSubstr("ארבע"))));
        // Releases the button so that the next source starts without a drag in progress.
        mouse_up({285, 30});
    }
}

TEST_F(ViewSelectionTest, TheSelectionIsAnUnbrokenBandAcrossCode) {
    show_views({"a `b` c"});
    // Two pixels left of the code's letter, in the padding that belongs to no character. It would
    // stay untinted if just the letters were painted.
    const Point padding = find_text("b")->origin + Point{-2, 10};
    const auto unselected = color_at(padding);
    drag(in("a ", 0), in(" c", 2));
    EXPECT_NE(color_at(padding), unselected);
}

TEST_F(ViewSelectionTest, AViewThatScrollsFollowsADragPastItsEdge) {
    std::string source;
    for (int i = 0; i < 60; ++i)
        source += fmt::format("block {}\n\n", i);
    customize = [](TextView& view) { view.scrollable(); };
    list_height = 100;
    show_views({source});
    mouse_down(in("block 1", 2));
    // 80 pixels below the 100 pixel box. The pointer then stays still, so the scrolling has to
    // come from the passing frames and not from further moves.
    move_mouse({200, 180});
    for (int tick = 0; tick < 60; ++tick)
        advance(16ms);
    mouse_up({200, 180});
    const std::string selected = selected_text();
    EXPECT_THAT(selected, testing::StartsWith("ock 1\nblock 2\n"));
    // Blocks 1 to 59, so the view scrolled to its very end within the 960 milliseconds.
    EXPECT_EQ(lines(selected).size(), 59U);
}

TEST_F(ViewSelectionTest, ALongPressIsReportedAndItsHandleMovesIntoTheNextView) {
    std::vector<std::string> reports;
    customize = [&](TextView& view) {
        view.on_selection_change([&](const std::optional<TextViewSelection>& selection) {
            reports.push_back(selection ? selection->text : "");
        });
    };
    show_views({"one two\n\nthree", "four five"});
    const Point word = in("one two", 5);
    send(LongPressEvent{word, word, TouchPhase::Started});
    send(LongPressEvent{word, word, TouchPhase::Ended});
    // The press reports its word once, not again when the finger lifts.
    EXPECT_THAT(reports, ElementsAre("two"));

    // Touch drags take hold of the handle at the selection's end, so its position is asked for
    // after the press has made a selection.
    const Point grip = TextSelection::touch_selection(context()).value().end.center();
    send(TouchDragEvent{grip, grip, TouchPhase::Started});
    send(TouchDragEvent{grip, in("four five", 4), TouchPhase::Moved});
    send(TouchDragEvent{grip, in("four five", 4), TouchPhase::Ended});
    EXPECT_EQ(selected_text(), "two\nthree\n\nfour\n");
}

TEST_F(ViewSelectionTest, AClickThatSlipsWithoutSelectingFollowsItsLink) {
    customize = [](TextView& view) {
        view.image_resolver(
            [](const SharedString&) { return Image::from_rgba(20, 20, std::vector<std::uint8_t>(1600)); });
    };
    show_views({"[link](a:1) [$x$](a:2) [![](i)](a:3)"});
    // One pixel of movement selects no letter and counts as a click, which opens a:1. The next
    // drag selects "lin" and must not open it a second time.
    drag(in("link ", 1), in("link ", 1) + Point{1, 1});
    drag(in("link ", 0), in("link ", 3));
    click(in("x", 0));
    // The "x" and the space after it take 20 pixels, so x = 31 falls in the middle of the 20 pixel
    // wide image that follows.
    click(in("x", 3));
    EXPECT_THAT(desktop().opened_urls, ElementsAre("a:1", "a:2", "a:3"));
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
