#include "app/visual/input/pointer.h"
#include "app/visual/toolbar/toolbar.h"
#include "editor_fixture.h"
#include "tamsi/base/input/actions.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual {
namespace {

using editor::VisualEditor;
namespace action = rows::action;

class VisualPointer : public testing::EditorFixture {
protected:
    /// A point just after the first character of `word` in the source, where it is laid out.
    Point on(std::string_view word) {
        const auto place = editor->caret_place(value().find(word) + 1, true);
        EXPECT_TRUE(place) << word;
        return place ? place->first + Point{1, 5} : Point{};
    }
    void press(const rows::ChunkAction& control, std::uint64_t clicks = 1) {
        act([&](VisualEditor& self, Context& window) { self.press_control(control, clicks, window); });
    }
    /// What a press on the block of the `\maketitle` at `offset` of the source asks for.
    action::EditTitle title_block(std::size_t offset) {
        const auto chunks = editor->projection.chunks();
        for (const auto& chunk : chunks) {
            const std::size_t start = chunk.start().value();
            if (start <= offset && offset < start + chunk.span.text(value()).size())
                return {chunk.id, latex::projection::Local(offset - start)};
        }
        ADD_FAILURE() << "no chunk holds " << offset;
        return {};
    }
};

constexpr std::string_view paper = "\\documentclass{article}\n"
                                   "\\title{A Paper}\n"
                                   "\\begin{document}\n"
                                   "Hello don't worry.\n"
                                   "\n"
                                   "Second paragraph here.\n"
                                   "\\end{document}\n";

TEST_F(VisualPointer, ClicksPlaceTheCaretAndSelectWordsAndLeaves) {
    open_paper(std::string(paper));
    const Point second = on("Second");
    click(second);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(selection().start, value().find("Second") + 1);

    // The word is the one under the first press, wherever the second one lands.
    const Point dont = on("don't");
    mouse_down(dont);
    mouse_up(dont);
    mouse_down(second, MouseButton::Left, {}, 2);
    mouse_up(second, MouseButton::Left, {}, 2);
    EXPECT_EQ(selection().range(), (Range{value().find("don't"), value().find("don't") + 5}));

    multi_click(second, 3);
    EXPECT_EQ(selection().range(), (Range{value().find("Second"), value().find("here.") + 5}));

    // Switched on again, the editor forgets the press a double click would go on from.
    act([](VisualEditor& self, Context&) { self.activate(true, editor::SyncReason::Outside); });
    EXPECT_FALSE(editor->last_press);
}

// A press on a formula drawn in a proof opens it with the caret at the start of its first line, whichever
// half of the picture it falls on, so that the letter typed next goes into the formula; the proof around it
// stays drawn. A press on its right half left the caret after \end{align}, the letter joined that line and
// the whole proof turned into its source.
TEST_F(VisualPointer, APressOnADisplayPutsTheCaretInsideItsSource) {
    const std::string align = "\\begin{align}\r\n  x &= 1 \\label{e}\\\\\r\n  v &= 2\r\n\\end{align}";
    const std::string bracket = "\\[\r\ny = 2\r\n\\]";
    const auto proof = [](std::string_view first, std::string_view second) {
        return testing::article("\\begin{proof}\r\nA.\r\n" + std::string(first) + "\r\nSince B.\r\n" +
                                std::string(second) + "\r\nSo C.\r\n\\end{proof}");
    };
    open_paper(proof(align, bracket));
    const auto press_and_type = [&](std::string_view display, bool right_half, std::string_view letter) {
        const std::size_t start = value().find(display);
        ASSERT_NE(start, std::string::npos) << display;
        const auto place = right_half ? editor->caret_place(start + display.size(), false)
                                      : editor->caret_place(start, true);
        ASSERT_TRUE(place) << display;
        click(place->first + Point{right_half ? -3.0f : 3.0f, 5});
        type(letter);
        const auto& chunks = editor->projection.chunks();
        const std::size_t chunk = editor->projection.chunk_at(latex::projection::At{selection().start});
        ASSERT_LT(chunk, chunks.size());
        const auto view = editor->projection.view(chunk);
        ASSERT_TRUE(view && !view->blocks.empty());
        EXPECT_TRUE(std::holds_alternative<latex::projection::block::Callout>(view->blocks.front().value))
            << "the proof stays drawn around " << display;
    };
    press_and_type(align, true, "z");
    press_and_type(bracket, false, "w");
    EXPECT_EQ(value(), proof("\\begin{align}\r\n  zx &= 1 \\label{e}\\\\\r\n  v &= 2\r\n\\end{align}",
                             "\\[\r\nwy = 2\r\n\\]"));
}

// A callout's title holds no caret stop, and the text nearest to a press on it could be that of the block
// above: a press on a slide's title bar typed into the heading or the proof before the slide.
TEST_F(VisualPointer, APressOnACalloutsTitleTypesIntoThatCallout) {
    const std::string talk = "\\documentclass{beamer}\n\\begin{document}\n\\section{Part one}\n\n"
                             "\\begin{frame}{Random cut}\n\\begin{proof}\nMatrix flow.\n\\end{proof}\n"
                             "\\end{frame}\n\n\\begin{frame}{Spectral edge}\nSecond slide.\n\\end{frame}\n\n"
                             "Before the list.\n\n\\begin{proof}\n\\begin{itemize}\n\\item Listed.\n"
                             "\\end{itemize}\n\\end{proof}\n\\end{document}\n";
    open_paper(talk);
    struct Case {
        std::string_view begin;
        std::string_view first;
    };
    for (const Case& each :
         {Case{"\\begin{frame}{Random", "Matrix flow."}, Case{"\\begin{frame}{Spectral", "Second slide."},
          Case{"\\begin{proof}\n\\begin{itemize}", "Listed."}}) {
        SCOPED_TRACE(each.begin);
        const std::size_t begin = value().find(each.begin);
        const std::size_t first = value().find(each.first);
        const auto& chunks = editor->projection.chunks();
        const std::size_t chunk = editor->projection.chunk_at(latex::projection::At{begin});
        const auto id =
            ElementId(ElementId("callout-title", chunks[chunk].id), begin - chunks[chunk].start().value());
        // Near the title's right end, over the text of the line above where there is one.
        const Bounds title = bounds_of(id);
        click({title.right() - 4, title.center().y});
        type("Q");
        EXPECT_EQ(value().find('Q'), first) << value();
        undo();
        EXPECT_EQ(value(), talk);
    }
}

TEST_F(VisualPointer, ShiftClickExtendsFromTheFixedEnd) {
    open_paper(std::string(paper));
    const std::size_t hello = value().find("Hello");
    act([&](VisualEditor& self, Context&) {
        self.select(hello + 4, hello + 1, editor::CaretIntent::reset());
    });
    click(on("Second"), MouseButton::Left, {.shift = true});
    EXPECT_EQ(selection().start, hello + 4);
    EXPECT_EQ(selection().end, value().find("Second") + 1);
    EXPECT_FALSE(selection().reversed);
}

TEST_F(VisualPointer, DraggingBackFromADoubleClickKeepsTheWord) {
    open_paper(std::string(paper));
    const Point word = on("worry");
    multi_click(word, 2);
    const std::size_t worry = value().find("worry");
    EXPECT_EQ(selection().range(), (Range{worry, worry + 5}));
    mouse_down(word, MouseButton::Left, {}, 2);
    move_mouse(on("Hello"));
    EXPECT_EQ(selection().range(), (Range{value().find("Hello") + 1, worry + 5}));
    EXPECT_TRUE(selection().reversed);
    move_mouse(word);
    EXPECT_EQ(selection().range(), (Range{worry, worry + 5}));
    mouse_up(word);
    EXPECT_FALSE(editor->drag);
}

// A drag or a shift-click that ends in the markup of a reference or formatting shown as its source, as over
// "\re" of "\ref{sec:a}", selects it whole, as Shift with an arrow does: drawn cut, the selection showed
// less than what a key takes away with it.
TEST_F(VisualPointer, ADragOrShiftClickEndingInMarkupShownAsSourceTakesItWhole) {
    struct Case {
        const char* command;  // Its source is shown: the caret was put inside it.
        const char* from;     // Where the drag starts.
        bool forward;
    } cases[] = {
        {"\\ref{sec:a}", "See", true},
        {"\\ref{sec:a}", "here", false},
        {"\\emph{light}", "Then", true},
    };
    open_paper(
        testing::article("See \\ref{sec:a} here. Then \\emph{light} ends.\n\n\\section{A}\\label{sec:a}"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + c.from);
        const std::string command = c.command;
        const std::size_t start = value().find(command);
        caret_at(command, command.find('{') + 2);
        const auto inside = editor->caret_place(start + 3, true);
        ASSERT_TRUE(inside);
        const Point pointer = inside->first + Point{1, 5};

        mouse_down(on(c.from));
        const std::size_t anchor = selection().head();
        move_mouse(pointer);
        EXPECT_EQ(selection().range(),
                  (c.forward ? Range{anchor, start + command.size()} : Range{start, anchor}));
        EXPECT_EQ(selection().reversed, !c.forward);
        mouse_up(pointer);

        // Taken away, nothing of the command stays behind, and an undo gives it back.
        dispatch(tamsi::base::input::Backspace{});
        EXPECT_EQ(value().find(command.substr(1, 3)), std::string::npos) << value();
        undo();
        EXPECT_EQ(value(), text);
    }

    // A shift-click from inside the reference's key takes the reference with the rest.
    caret_at("sec:a}", 2);
    click(on("here"), MouseButton::Left, {.shift = true});
    EXPECT_EQ(selection().range(), (Range{value().find("\\ref"), value().find("here") + 1}));
}

TEST_F(VisualPointer, APointerHeldBelowTheViewKeepsScrollingAndSelecting) {
    std::string body;
    for (int paragraph = 0; paragraph < 80; ++paragraph)
        body += "Paragraph " + std::to_string(paragraph) + " of the long paper.\n\n";
    open_paper(testing::article(body));
    const Point start = on("Paragraph 0");
    mouse_down(start);
    const Bounds view = editor->rows.viewport_bounds();
    move_mouse({start.x, view.bottom() + 4});
    const std::size_t first_end = selection().end;
    const float first_scroll = -editor->rows.scroll_px_offset_for_scrollbar().y;
    for (int tick = 0; tick < 10; ++tick)
        advance(std::chrono::milliseconds(16));
    settle();
    EXPECT_GT(-editor->rows.scroll_px_offset_for_scrollbar().y, first_scroll + 10 * 12 - 1);
    EXPECT_GT(selection().end, first_end);
    EXPECT_EQ(selection().start, value().find("Paragraph 0") + 1);

    // Released, the scrolling stops.
    mouse_up({start.x, view.bottom() + 4});
    EXPECT_FALSE(editor->auto_scroll.is_active());
}

TEST_F(VisualPointer, AReferenceChipTakesTheCaretToItsKeyAndStartsNoDrag) {
    open_paper(testing::article("See \\ref{sec:a} here.\n\n\\section{A}\\label{sec:a}"));
    const std::size_t ref = value().find("\\ref");
    const auto before = editor->caret_place(ref, true);
    const auto after = editor->caret_place(value().find(" here"), false);
    ASSERT_TRUE(before && after);
    const Point chip{(before->first.x + after->first.x) / 2, before->first.y + 5};
    mouse_down(chip);
    EXPECT_EQ(selection().range(), Range::at(value().find("sec:a}") + 5));
    EXPECT_FALSE(editor->drag);
    // Moving with the button held selects nothing from a chip.
    move_mouse(on("here"));
    EXPECT_TRUE(selection().empty());
    mouse_up(on("here"));
}

TEST_F(VisualPointer, APressOutsideACompositionKeepsTheComposedTextAndOneInsideLeavesItOpen) {
    open_paper(testing::article("Hello world.\n\nSecond paragraph here."));
    caret_at("world", 5);
    act([](VisualEditor& self, Context& window) {
        self.replace_and_mark_text_in_range(std::nullopt, "nihon", std::nullopt, window);
    });
    ASSERT_TRUE(source->marked_range());
    click(on("nihon"));
    EXPECT_TRUE(source->marked_range()) << "a press inside the composition leaves it alone";

    click(on("Second"));
    EXPECT_FALSE(source->marked_range());
    EXPECT_EQ(value(), testing::article("Hello worldnihon.\n\nSecond paragraph here."));
    EXPECT_EQ(selection().range(), Range::at(value().find("Second") + 1));
}

TEST_F(VisualPointer, AChunkShownAsLatexStaysSoUntilTheButtonComesUp) {
    open_paper(testing::article("First paragraph.\n\nSecond paragraph here."));
    const auto& chunks = editor->projection.chunks();
    const auto first = chunks[editor->projection.chunk_at(latex::projection::At{value().find("First")})].id;
    act([&](VisualEditor& self, Context& window) {
        self.press_control(action::EditLatex{first}, 1, window);
    });
    ASSERT_EQ(editor->projection.raw_chunk(), first);

    const Point second = on("Second");
    mouse_down(second);
    EXPECT_EQ(editor->projection.raw_chunk(), first) << "kept while the drag is armed";
    mouse_up(second);
    EXPECT_FALSE(editor->projection.raw_chunk());

    // A release the window did not see ends the drag at the next move without a button.
    mouse_down(second);
    ASSERT_TRUE(editor->drag);
    send(MouseMoveEvent{on("paragraph here"), std::nullopt, {}});
    EXPECT_FALSE(editor->drag);
}

TEST_F(VisualPointer, TheTitleBlockSelectsTheTitleItShowsSetInTheBody) {
    open_paper("\\documentclass{report}\n\\input{macros}\n\\begin{document}\n\\title{Operators and Flows}\n"
               "\\author{A. Candidate}\n\\maketitle\n\nText.\n\\end{document}\n");
    press(title_block(value().find("\\maketitle")));
    const size_t title = value().find("Operators and Flows");
    EXPECT_EQ(selection().range(), (Range{title, title + 19}));
}

TEST_F(VisualPointer, EachTitleBlockSelectsTheTitleSetLastBeforeIt) {
    // Though a comment names the command before that title, in CR LF.
    open_paper("\\documentclass{article}\r\n\\title{Preamble}\r\n\\begin{document}\r\n% \\maketitle below\r\n"
               "\\title[Short]{First}\r\n\\maketitle\r\n\r\nText.\r\n\r\n\\title{Draft}\\title{Second}\r\n"
               "\\maketitle\r\n\\end{document}\r\n");
    const size_t first = value().find("\\maketitle\r\n");
    press(title_block(first));
    EXPECT_EQ(selection().range(), (Range{value().find("First"), value().find("First") + 5}));
    press(title_block(value().find("\\maketitle", first + 1)));
    EXPECT_EQ(selection().range(), (Range{value().find("Second"), value().find("Second") + 6}));
}

TEST_F(VisualPointer, ControlsMoveTheCaretOrTheRawChunk) {
    open_paper(std::string(paper));
    press(action::ShowPreamble{});
    EXPECT_EQ(selection().range(), Range::at(0));
    press(action::HidePreamble{});
    EXPECT_EQ(selection().range(), Range::at(value().find("Hello")));
    press(action::EditTitle{});
    EXPECT_EQ(selection().range(), (Range{value().find("A Paper"), value().find("A Paper") + 7}));
    // A double press that began on a control selects nothing.
    press(action::EditTitle{}, 2);
    EXPECT_EQ(selection().range(), (Range{value().find("A Paper"), value().find("A Paper") + 7}));

    const auto chunks = editor->projection.chunks();
    const auto& last = chunks[chunks.size() - 2];
    press(action::EditLatex{last.id});
    EXPECT_EQ(editor->projection.raw_chunk(), last.id);
    EXPECT_EQ(selection().range(), Range::at(last.start().value()));
    press(action::FinishLatex{});
    EXPECT_FALSE(editor->projection.raw_chunk());
    EXPECT_EQ(selection().range(), Range::at(value().find("here.") + 5));
    // A chunk the projection no longer knows does nothing.
    press(action::EditLatex{999999});
    EXPECT_FALSE(editor->projection.raw_chunk());
}

TEST_F(VisualPointer, AFiguresEditButtonStandsForItsWholeFloat) {
    open_paper(testing::article("\\begin{figure}\n\\centering\n\\includegraphics{a.png}\n\\caption{One.}\n"
                                "\\end{figure}"));
    const auto& projection = editor->projection;
    const std::size_t chunk = projection.chunk_at(latex::projection::At{value().find("\\centering")});
    const auto floats = input::float_sources(projection, chunk);
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0].start, value().find("\\begin{figure}"));
    EXPECT_EQ(floats[0].end, value().find("\\end{figure}") + 12);

    // The button asks for its float; one the chunk does not have asks for nothing.
    std::vector<toolbar::FigureRequest> asked;
    act([&](VisualEditor& self, Context& window) {
        self.toolbar->on_figure = [&asked](const toolbar::FigureRequest& request) {
            asked.push_back(request);
        };
        const auto id = self.projection.chunks()[chunk].id;
        self.press_control(action::EditFigure{id, 1}, 1, window);
        self.press_control(action::EditFigure{id, 0}, 1, window);
    });
    EXPECT_EQ(asked, std::vector<toolbar::FigureRequest>{toolbar::FigureRequest::of(floats[0])});
}

}  // namespace
}  // namespace quorbin::application::visual
