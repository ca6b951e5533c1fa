/*
 * Drives the toolbar in a real editor window, through its buttons and through its commands, and
 * checks the source text, the notifications and what shows on screen. Each test calls start first,
 * which creates the editor and gives it the focus. Commands then run inside on_editor, in one
 * update of the window, while clicks go through the positions of drawn elements. Notifications
 * need time to pass, so told moves the clock forward before it looks.
 */
#include "app/visual/toolbar/commands.h"
#include "app/visual/toolbar/render.h"
#include "app/visual/toolbar/toolbar.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::toolbar {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

class ToolbarView : public testing::EditorTest {
protected:
    // The qualified name is needed: a plain `press` would find the fixture's own member, which
    // sends keys such as "escape".
    void use(Tool tool) {
        on_editor([&](VisualEditor& self, Context& context) { toolbar::press(self, tool, context); });
    }
};

// The tests find their positions by searching for words and take the first occurrence, so adding
// an earlier "text", "Intro" or "Second" would move their selections.
constexpr std::string_view paper =
    "One paragraph with text.\n\nAnother one.\n\n\\section{Intro}\n\n"
    "\\begin{itemize}\n\\item First item\n\\item Second $x+y$ item\n\\end{itemize}\n";

TEST_F(ToolbarView, NarrowingMovesToolsIntoMoreInRankOrder) {
    start(paper, {1400, 600});
    EXPECT_TRUE(find("visual-tb-indent"));
    EXPECT_FALSE(find("visual-tb-more"));
    EXPECT_TRUE(find("visual-tb-raw"));
    // Icon buttons are named for screen readers, without the ellipsis of their menu item.
    EXPECT_THAT(accessibility_tree().nodes,
                ::testing::Contains(::testing::Field(&AccessibilityNode::label, "Figure")));

    resize({560, 600});
    redraw();
    // Stops the test here if the button is missing, since the click below needs its bounds.
    ASSERT_TRUE(find("visual-tb-more"));
    EXPECT_TRUE(find("visual-tb-undo"));
    click(bounds_of("visual-tb-more").center());
    EXPECT_TRUE(shows("Indent List Item"));
    // A tool is either in the strip or in the menu: Undo still fits in the strip at this width, so
    // the menu doesn't repeat it.
    EXPECT_FALSE(shows("Undo"));
    press("escape");
    // The strip keeps its LaTeX toggle at the right end.
    EXPECT_GT(bounds_of("visual-tb-raw").left(), bounds_of("visual-tb-more").right());

    resize({1400, 600});
    redraw();
    EXPECT_FALSE(find("visual-tb-more"));
}

TEST_F(ToolbarView, RefusalsOfCommandsAreShownAndLeaveTheText) {
    start(paper);
    const std::string before = text();
    // Runs from the first paragraph to three letters into "Another", so it crosses the blank line
    // between two paragraphs.
    select(text().find("text"), text().find("Another") + 3);
    use(Tool::Bold);
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(
        told("Select within one paragraph: all of each command, environment or formula, or none of it."));

    // Puts a caret inside the heading's braces, where a block can't go.
    select_text("Intro", true);
    use(Tool::Equation);
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(told("A figure, table or equation can't go in a heading."));
}

TEST_F(ToolbarView, FootnoteRefusalsReplaceEachOtherAndGo) {
    start(paper);
    // Starts two letters into "First" and ends three letters into "Second", so the selection takes
    // in the \item between them.
    select(text().find("First") + 2, text().find("Second") + 3);
    use(Tool::Footnote);
    EXPECT_TRUE(told("A footnote can't take in more than one list item."));

    // Each call of told adds 400 ms, so the second refusal comes 1.4 s after the first and is
    // checked at 1.8 s. The last step leads to 3.6 s, past the first one's removal at 3 s, while
    // the second is only 2.2 s old.
    advance(std::chrono::seconds(1));
    select(text().find("Second"), text().find("x+y") + 1);
    use(Tool::Footnote);
    EXPECT_TRUE(told("A footnote can't end in math."));
    EXPECT_FALSE(shows("A footnote can't take in more than one list item."));
    // The first refusal's removal, due 3 s after it, takes the second away too.
    advance(std::chrono::milliseconds(1800));
    EXPECT_FALSE(shows("A footnote can't end in math."));
}

TEST_F(ToolbarView, TablesGoWhereTheCaretTakesOne) {
    // A caret inside a paragraph, even inside a word, puts the table at the paragraph's nearer edge.
    start(paper);
    // The caret is at offset 16 of a paragraph of 24 characters, so the end is nearer and the
    // table goes below.
    select(text().find("with") + 2, text().find("with") + 2);
    // Rows come before columns: 2 and 3 give the column specification "ccc".
    on_editor([](VisualEditor& self, Context& context) { insert_table(self, 2, 3, context); });
    const std::string now = text();
    const auto table = now.find("\\begin{table}");
    ASSERT_NE(table, std::string::npos) << now;
    EXPECT_LT(now.find("One paragraph with text.\n"), table) << now;
    EXPECT_LT(now.find("\\end{table}"), now.find("Another one.")) << now;
    EXPECT_NE(now.find("\\begin{tabular}{ccc}"), std::string::npos) << now;

    // Puts the paper back without the first table, so that offset 2 is again near the start of the
    // first paragraph and the table goes above it.
    update([&](Context&) {
        source.update([](InputBaseState& state) {
            state.change_text(TextReplacement::whole(paper), ChangeOptions::start_over());
        });
    });
    redraw();
    select(2, 2);
    on_editor([](VisualEditor& self, Context& context) { insert_table(self, 1, 1, context); });
    const std::string before = text();
    EXPECT_LT(before.find("\\end{table}"), before.find("One paragraph with text.\n")) << before;

    // The text still holds the table of one column from the step before. The new one has two, so
    // the search for "{cc}" below can't find the older table.
    select_text("Intro", true);
    on_editor([](VisualEditor& self, Context& context) { insert_table(self, 2, 2, context); });
    // A heading takes no block: the next spot below it does.
    const std::string after = text();
    EXPECT_NE(after.find("\\section{Intro}\n\n\\begin{table}"), std::string::npos) << after;
    EXPECT_LT(after.find("{cc}"), after.find("\\begin{itemize}"));
}

TEST_F(ToolbarView, ATableAtTheEndOfABlockGoesBelowIt) {
    // A proof's one paragraph stands on its title's line, which takes no block, nor does the heading after
    // it: the table goes below the block that holds the caret, not to the beginning of the document.
    struct Case {
        // Must hold " follows." exactly where the caret should go, since the loop finds its
        // position by that word.
        const char* text;
        // The table stands between these two.
        const char* above;
        const char* below;
    } cases[] = {
        {"\\begin{proof}\nThe claim follows.\n\\end{proof}\n\\section{Next}\nMore.\n", "\\end{proof}",
         "\\section{Next}"},
        {"\\begin{proof}\r\nFirst.\r\n\r\nThe claim follows.\r\n\\end{proof}\r\n\\section{Next}\r\n",
         "The claim follows.", "\\section{Next}"},
        {"\\begin{theorem}\nA.\n\\begin{proof}\nThe claim follows.\n\\end{proof}\n\\end{theorem}\n"
         "\\section{Next}\n",
         "\\end{proof}", "\\section{Next}"},
        {"\\begin{theorem}\nThe claim follows.\n\\end{theorem}\n\\section{Next}\n", "The claim follows.",
         "\\section{Next}"},
        {"\\begin{itemize}\n\\item The claim follows.\n\\end{itemize}\n\\section{Next}\n", "\\end{itemize}",
         "\\section{Next}"},
        {"Text.\n\n\\begin{proof}\nThe claim follows.\n\\end{proof}\n", "\\end{proof}", "\\end{document}"},
        // At the end of an item that is not the last: never between the next `\item` and its text.
        {"\\begin{enumerate}\r\n\\item The claim follows.\r\n\\item Next $x$ one.\r\n\\end{enumerate}\r\n",
         "The claim follows.", "\\item Next $x$ one."},
    };
    start("");
    for (const auto& [body, above, below] : cases) {
        // The paragraph "First." stands ahead of each body, so a table put at the beginning of the
        // document would come before `above` and fail the case.
        const std::string document =
            "\\begin{document}\nFirst.\n\n" + std::string(body) + "\\end{document}\n";
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                state.change_text(TextReplacement::whole(document), ChangeOptions::start_over());
            });
        });
        redraw();
        // " follows." is 9 characters long, so the caret lands right after the full stop.
        const std::size_t caret = text().find(" follows.") + 9;
        select(caret, caret);
        on_editor([](VisualEditor& self, Context& context) { insert_table(self, 2, 2, context); });
        const std::string now = text();
        const auto table = now.find("\\begin{table}");
        ASSERT_NE(table, std::string::npos) << now;
        // A missing `below` would give npos, the largest value, and the comparison with it further
        // down would pass for the wrong reason. A missing `above` needs no such check, because
        // npos is never less than the table's offset.
        ASSERT_NE(now.find(below), std::string::npos) << now;
        EXPECT_LT(now.find(above), table) << now;
        EXPECT_LT(now.find("\\end{table}"), now.find(below)) << now;
        EXPECT_NE(now.find("\\begin{tabular}{cc}"), std::string::npos) << now;
    }
}

TEST_F(ToolbarView, FigureAndLinkRequestsNeedTheWorkspace) {
    start(paper);
    // No on_figure has been set at this point, so the press must cope without a callback.
    use(Tool::Figure);
    std::vector<FigureRequest> asked;
    on_editor([&](VisualEditor& self, Context&) {
        self.toolbar->on_figure = [&asked](const FigureRequest& request) { asked.push_back(request); };
    });
    on_editor([&](VisualEditor& self, Context& context) {
        request_figure(self, FigureRequest::of({1, 4}), context);
        EXPECT_TRUE(asked.empty());  // Only once the update is over.
    });
    // By now the update has ended and the request has been delivered, once and with its range
    // unchanged.
    EXPECT_EQ(asked, std::vector<FigureRequest>{FigureRequest::of({1, 4})});
}

TEST_F(ToolbarView, AFiguresEditButtonAsksForItsFloat) {
    start("Text.\n\n\\begin{figure}\n\\centering\n\\includegraphics{a.png}\n\\caption{A}\n\\end{figure}\n");
    std::vector<FigureRequest> asked;
    on_editor([&](VisualEditor& self, Context& context) {
        self.toolbar->on_figure = [&asked](const FigureRequest& request) { asked.push_back(request); };
        // Chunk 0 is the paragraph "Text.", so the figure is chunk 1.
        const auto& chunk = self.projection.chunks()[1];
        self.press_control(rows::action::EditFigure{chunk.id, 0}, 1, context);
    });
    // The range asked for is the whole float, from the backslash of \begin{figure} to just after
    // the brace of \end{figure}, not only the picture's command.
    const std::size_t begin = text().find("\\begin{figure}");
    const std::size_t end = text().find("\\end{figure}") + std::string_view("\\end{figure}").size();
    EXPECT_EQ(asked, std::vector<FigureRequest>{FigureRequest::of({begin, end})});
}

TEST_F(ToolbarView, ThePickerKeepsTheLastSizeAndInsertsIt) {
    start(paper);
    select_text("Another", true);
    click(bounds_of("visual-tb-table").center());
    EXPECT_TRUE(shows("1 × 1"));
    // The ids of the cells are rows times 100 plus columns: 406 is 4 × 6, and 203 below is 2 × 3.
    move_mouse(bounds_of(ElementId("table-size", 406)).center());
    EXPECT_TRUE(shows("4 × 6"));
    // Escape closes the picker without inserting, but the size last pointed at is kept and shows
    // when it opens again.
    press("escape");
    EXPECT_FALSE(shows("4 × 6"));
    click(bounds_of("visual-tb-table").center());
    EXPECT_TRUE(shows("4 × 6"));
    // The click inserts the size of the cell it hits, not the remembered 4 × 6, so the table has
    // three columns. It also closes the picker.
    click(bounds_of(ElementId("table-size", 203)).center());
    EXPECT_NE(text().find("\\begin{tabular}{ccc}"), std::string::npos) << text();
    EXPECT_FALSE(shows("2 × 3"));
}

TEST_F(ToolbarView, InATableTheButtonOpensTheTableMenu) {
    start("\\begin{table}\n\\centering\n\\caption{Numbers}\n\\begin{tabular}{lc}\na & b \\\\\n"
          "c & d \\\\\n\\end{tabular}\n\\end{table}\n");
    // Right after the "a" of the first cell. With the caret in a table the button opens the table
    // menu, not the size picker.
    select(text().find("a &") + 1, text().find("a &") + 1);
    click(bounds_of("visual-tb-table").center());
    // The menu opens at its first command, though its checks mark the alignment and borders further down.
    const auto first = find_text("Insert Row Above");
    ASSERT_TRUE(first);
    EXPECT_GE(first->top(), bounds_of("popup-menu").top());
    // The distance is far more than the menu needs, so it ends at its last commands.
    scroll(bounds_of("popup-menu").center(), ScrollDelta::pixels(0, -3000));
    redraw();
    EXPECT_TRUE(shows("Caption Above"));
    // Looked up only after scrolling, because the click needs the place where the item is drawn
    // now.
    const auto item = find_text("Delete Row");
    ASSERT_TRUE(item);
    click(item->center());
    // The row deleted is the one that holds the caret; the other row must stay.
    EXPECT_EQ(text().find("a & b"), std::string::npos) << text();
    EXPECT_NE(text().find("c & d"), std::string::npos) << text();
}

}  // namespace
}  // namespace quorbin::application::visual::toolbar
