/*
 * Drives the insert commands from end to end: through the menu bar, the shortcut table and the
 * editor's context menu, then by dispatching them at a chosen selection and comparing the file's
 * text. A typical case selects a range, puts the focus where it is needed, dispatches and reads
 * text() back. Where a command must be refused, the text has to stay as it was. The cases cover
 * the source editor and the visual one, and positions are offsets into the LaTeX source in both.
 */
#include "../visual_workspace_fixture.h"
#include "app/shell/shortcuts.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/insert/insert.h"
#include "app/workspace/link_dialog/link_dialog.h"
#include "platform/entity/global.h"
#include "platform/window/menu.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using namespace tamsi::base::input;
using Labels = std::vector<std::string>;

Labels labels_of(const std::vector<insert::Item>& items) {
    Labels labels;
    for (const insert::Item& item : items)
        labels.emplace_back(item.label);
    return labels;
}

class InsertTest : public VisualWorkspaceFixture {
protected:
    void SetUp() override {
        // Tests address this text by offset: "Intro" begins at 24, the third line at 30 and
        // "words" at 35, ending at 40. A change to the text shifts those numbers.
        folder.write("paper/main.tex", "\\documentclass{article}\nIntro\nsome words\n");
        folder.write("paper/refs.bib", "@misc{a,}\n");
        open_project();
    }
};

TEST_F(InsertTest, EveryMenuListsTheCommandsInOneOrder) {
    const Labels expected{"Section",  "Subsection", "Subsubsection",  "Bulleted List", "Numbered List",
                          "Figure",   "Table",      "Equation",       "Inline Math",   "Link",
                          "Footnote", "Citation",   "Cross-Reference"};
    EXPECT_EQ(labels_of(insert::items()), expected);

    const auto& bar = global<MenuBar>().menus;
    const auto menu = std::ranges::find(bar, "Insert", &Menu::title);
    ASSERT_NE(menu, bar.end());
    EXPECT_EQ(menu - bar.begin(), 3);
    Labels in_bar;
    for (const MenuItem& item : menu->items)
        in_bar.push_back(item.label);
    // The menu bar carries two entries beyond the shared list. They go into a copy, because
    // `expected` is compared again with the submenu below.
    Labels with_zotero = expected;
    with_zotero.insert(with_zotero.end(), {"", "Cite from Zotero…"});
    EXPECT_EQ(in_bar, with_zotero);

    // The table lists what has keys, in the same order.
    for (const shortcuts::Section& section : shortcuts::sections()) {
        if (section.title != "Insert")
            continue;
        Labels rows;
        for (const shortcuts::Row& row : section.rows)
            rows.push_back(row.label);
        EXPECT_EQ(rows, (Labels{"Section", "Subsection", "Subsubsection", "Equation", "Link"}));
    }

    const Bounds editor = bounds_of("source-editor");
    click(editor.origin + Point{80, 10}, MouseButton::Right);
    advance(300ms);
    const auto shown = texts();
    EXPECT_NE(std::ranges::find(shown, "Insert"), shown.end());
    move_mouse(find_text("Insert")->center());
    advance(300ms);
    // texts() also returns words from outside the submenu, so only the known labels are kept.
    // Their order survives the filter, and a label shown twice would fail the comparison.
    Labels submenu;
    for (const std::string& text : texts())
        if (std::ranges::find(expected, text) != expected.end())
            submenu.push_back(text);
    EXPECT_EQ(submenu, expected);
    // Offset 26 is a bare caret two letters into "Intro", yet the heading takes in the whole line.
    select(Range::at(26));
    click(find_text("Subsection")->center());
    EXPECT_EQ(text(), "\\documentclass{article}\n\\subsection{Intro}\nsome words\n");
}

TEST_F(InsertTest, CommandsActOnlyInAnEditorOfALatexFile) {
    // The range covers exactly "words", which ends up between the braces.
    select({35, 40});
    dispatch(insert::Footnote{});
    EXPECT_EQ(text(), "\\documentclass{article}\nIntro\nsome \\footnote{words}\n");
    // Nothing is selected again here: the citation works from the selection the footnote left, and
    // so lands inside the footnote's braces.
    dispatch(insert::Citation{});
    EXPECT_TRUE(text().contains("some \\footnote{\\cite{words}}"));

    // With the focus on the workspace itself, no editor has it, and the commands must leave both
    // the text and the focus alone.
    update([&](Context& window) { window.focus(ws().focus); });
    dispatch(insert::Section{});
    EXPECT_FALSE(text().contains("\\section"));
    // Nor do they list the keys of a citation there, which would take the keys from where they are.
    dispatch(insert::CrossReference{});
    EXPECT_FALSE(text().contains("\\ref"));
    EXPECT_TRUE(ws().focus.is_focused(context()));

    open_file("refs.bib");
    // The focus was moved away above. It has to be back in the editor, so that the kind of file is
    // the only reason left for refusing the equation.
    focus_source();
    select({0, 5});
    dispatch(insert::Equation{});
    EXPECT_EQ(text(), "@misc{a,}\n");
}

TEST_F(InsertTest, TableGoesInAsAFloatOfTwoByTwoCells) {
    // From a caret inside "words" the table goes after the paragraph.
    select({37, 37});
    dispatch(insert::Table{});
    const std::string written = text();
    EXPECT_TRUE(written.starts_with("\\documentclass{article}\nIntro\nsome words\n")) << written;
    EXPECT_TRUE(written.contains("\\begin{table}")) << written;
    EXPECT_TRUE(written.contains("\\begin{tabular}{cc}")) << written;
    EXPECT_TRUE(written.contains("\\end{table}")) << written;

    // The table has the same need of a focused editor: a second dispatch without one must not add
    // a second table.
    update([&](Context& window) { window.focus(ws().focus); });
    dispatch(insert::Table{});
    EXPECT_EQ(text(), written);

    // Unlike the snippet commands, the table does not look at the kind of the file.
    open_file("refs.bib");
    focus_source();
    // The file is ten characters long, so this caret stands at its very end, after the line break.
    select({10, 10});
    dispatch(insert::Table{});
    EXPECT_TRUE(text().starts_with("@misc{a,}\n")) << text();
    EXPECT_TRUE(text().contains("\\begin{tabular}{cc}")) << text();
}

TEST_F(InsertTest, TheVisualEditorPlacesTheTableAfterTheParagraph) {
    const std::string paper = "\\documentclass{article}\n\\begin{document}\nSome words.\n\n\\end{document}\n";
    folder.write("paper/paper.tex", paper);
    open_file("paper.tex");
    run(&Workspace::toggle_visual);
    ASSERT_FALSE(ws().source_shown());
    // "ds." is found inside "words.", which puts the caret in the middle of a word, where a table
    // put in as it stands would split the paragraph.
    const size_t inside = paper.find("ds.");
    select_in_visual(inside, inside);
    focus_source();
    dispatch(insert::Table{});
    const std::string written = text();
    EXPECT_TRUE(written.starts_with("\\documentclass{article}\n\\begin{document}\nSome words.\n")) << written;
    const size_t table = written.find("\\begin{table}");
    ASSERT_NE(table, std::string::npos) << written;
    EXPECT_TRUE(written.contains("\\begin{tabular}{cc}")) << written;
    // The caret waits in the first cell, in the visual editor as in the source.
    EXPECT_GT(ws().visual_editor->head(), written.find("\\begin{tabular}"));
    EXPECT_LT(ws().visual_editor->head(), written.find("\\end{tabular}"));
}

TEST_F(InsertTest, WhatGoesInTakesTheLineBreaksOfAFileOfCrLfLines) {
    const std::string paper = "\\documentclass{article}\r\n\\begin{document}\r\nSome words.\r\n\r\nMore "
                              "words.\r\n\\end{document}\r\n";
    folder.write("paper/paper.tex", paper);
    open_file("paper.tex");
    // Counts the line feeds that have no carriage return before them. For "a\r\nb\n" that is 2 - 1
    // = 1. The cast keeps the subtraction signed.
    const auto bare_line_feeds = [&] {
        return std::ranges::count(text(), '\n') - static_cast<long>(count_occurrences(text(), "\r\n"));
    };
    const std::pair<const char*, std::function<void()>> insertions[] = {
        {"table", [&] { dispatch(insert::Table{}); }},
        {"list", [&] { dispatch(insert::Itemize{}); }},
        {"equation", [&] { dispatch(insert::Equation{}); }},
    };
    // The source editor goes first and the visual one continues on the text it left. The toggle
    // runs only when the editor shown is not the one wanted.
    for (const bool visual : {false, true}) {
        if (visual != !ws().source_shown())
            run(&Workspace::toggle_visual);
        for (const auto& [what, insertion] : insertions) {
            SCOPED_TRACE(fmt::format("{} in the {} editor", what, visual ? "visual" : "source"));
            // Looked up anew each time, since earlier insertions may have moved the words.
            const size_t inside = text().find("ds.");
            if (visual)
                select_in_visual(inside, inside);
            else
                select({inside, inside});
            focus_source();
            const std::string before = text();
            insertion();
            // Without this check, a command that did nothing would pass the count of line feeds
            // below.
            EXPECT_NE(text(), before);
            EXPECT_EQ(bare_line_feeds(), 0) << text();
        }
        // An environment picked from the completions, with the lines that close it.
        SCOPED_TRACE(visual ? "picked in the visual editor" : "picked in the source editor");
        // "More words." has 11 characters, so the caret goes right behind its full stop.
        const size_t end = text().find("More words.") + 11;
        if (visual)
            select_in_visual(end, end);
        else
            select({end, end});
        type(" \\begin{cent");
        // Enter picks the completion only once the list is up. Pressed earlier, it would go to the
        // editor as an ordinary key.
        EXPECT_TRUE(wait_until([&] { return shows("center"); }));
        press("enter");
        settle();
        EXPECT_TRUE(text().contains("\\end{center}")) << text();
        EXPECT_EQ(bare_line_feeds(), 0) << text();
    }
}

TEST_F(InsertTest, TheVisualEditorChecksEachCommandAsItsKind) {
    const std::string paper = "\\documentclass{article}\n\\begin{document}\nOne here.\n\nTwo there.\n\n"
                              "\\begin{tabular}{cc}\na & b \\\\\n\\end{tabular}\n\n\\end{document}\n";
    folder.write("paper/paper.tex", paper);
    open_file("paper.tex");
    run(&Workspace::toggle_visual);
    ASSERT_FALSE(ws().source_shown());
    const auto select_with_source_focused = [&](std::size_t start, std::size_t end) {
        select_in_visual(start, end);
        focus_source();
    };
    // A heading works on whole lines, which a table cell does not have.
    select_with_source_focused(paper.find("a &"), paper.find("a &"));
    dispatch(insert::Section{});
    EXPECT_EQ(text(), paper);
    // Inline math wraps a piece of one paragraph only.
    select_with_source_focused(paper.find("here"), paper.find("there"));
    dispatch(insert::InlineMath{});
    EXPECT_EQ(text(), paper);
    // The refused commands left the text equal to `paper`, so its offsets still hold. This time
    // only the four letters of "here" are selected.
    select_with_source_focused(paper.find("here"), paper.find("here") + 4);
    dispatch(insert::InlineMath{});
    EXPECT_TRUE(text().contains("One $here$.")) << text();
    // So does a link from the link dialog.
    select_with_source_focused(text().find('.'), text().find("there"));
    // The dollar signs have shifted the text, hence the offsets taken from text() above. They span
    // the paragraph break again, and write_link is called directly, without opening the dialog.
    update([&](Context& window) {
        workspace().update(
            [&](Workspace& self) { link_dialog::write_link(self, "https://a.org", "x", window); });
    });
    EXPECT_TRUE(text().contains("One $here$.\n\nTwo there.")) << text();
}

}  // namespace
}  // namespace quorbin::application
