/*
 * Checks what the toolbar reads from a caret or selection: which place refuses a block, why a
 * footnote can't be made, and the state of its buttons. Most tests write the selection into the
 * text with marks; Marked takes the marks out, syncs a projection to the result and passes both to
 * the function under test. Item moves are also compared, at every offset of several texts, with
 * what Lists finds in the whole text.
 */
#include "app/visual/toolbar/state.h"
#include "app/visual/toolbar/tools.h"
#include "latex/editing/list_scopes.h"
#include "latex/projection/projection.h"
#include "testing/marked.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::toolbar {
namespace {

/// A text with its selection marked by « and », or a caret by |, and a projection synced to it.
struct Marked {
    std::string text;
    Oriented selection;
    latex::projection::Projection projection;

    // The order matters: the callback given to sync reads the member `text`, and the two ends come
    // from `selection`, so both must be set before the projection is synced.
    explicit Marked(std::string_view marked) {
        auto [unmarked, range] = test::unmark(marked);
        text = std::move(unmarked);
        selection = {range.start, range.end};
        projection.sync(
            1, [&] { return text; }, latex::projection::At{selection.tail},
            latex::projection::At{selection.head}, false);
    }

    // The selection has a direction, but the refusal functions take a plain range, so the smaller
    // end goes first.
    Range range() const { return {selection.min(), selection.max()}; }
    // The two flags are whether undo and redo are possible. They don't come from the projection,
    // and these tests leave both off.
    ToolbarState state() const { return toolbar_state(projection, selection, false, false); }
};

// Returns "none" when nothing refuses a block, so that each case compares as a plain string.
std::string place_at(std::string_view marked) {
    Marked m(marked);
    const auto place = refused_place(m.projection, m.range());
    return place ? std::string(place->text()) : "none";
}

std::string footnote_at(std::string_view marked) {
    Marked m(marked);
    const auto refusal = footnote_refusal(m.projection, m.range());
    return refusal ? refusal->text() : "none";
}

constexpr std::string_view table_body = "\\begin{tabular}{lc}\na & b \\\\\n\\end{tabular}\n";

// When places are nested the inner one is named: a caret in a cell gives "in a table cell", but in
// a formula inside that cell it gives "in math".
TEST(RefusedPlace, NamesTheInnermostPlace) {
    EXPECT_EQ(place_at("Some text| here.\n"), "none");
    EXPECT_EQ(place_at("Some $x|+y$ here.\n"), "in math");
    EXPECT_EQ(place_at("Some\\footnote{a n|ote} here.\n"), "in a footnote");
    EXPECT_EQ(place_at("\\section{Int|ro}\n"), "in a heading");
    EXPECT_EQ(place_at("\\begin{tabular}{ll}\na| & b \\\\\n\\end{tabular}\n"), "in a table cell");
    EXPECT_EQ(place_at("\\begin{tabular}{ll}\n$x|+y$ & b \\\\\n\\end{tabular}\n"), "in math");
    EXPECT_EQ(place_at("\\begin{figure}\n\\centering\n\\includegraphics{a.png}\n\\caption{A ca|ption}\n"
                       "\\end{figure}\n"),
              "in a caption");
    EXPECT_EQ(place_at("\\documentclass{article}\n\\title{T|}\n\\begin{document}\nText.\n\\end{document}\n"),
              "in the preamble");
}

// A caret or a run of plain words is accepted. The refusals come from a selection that ends inside
// a formula, one that crosses the closing brace of \textbf, and one that runs from one item into
// the next.
TEST(FootnoteRefusal, SaysWhyASelectionCannotBecomeAFootnote) {
    EXPECT_EQ(footnote_at("One| two.\n"), "none");
    EXPECT_EQ(footnote_at("One «two» three.\n"), "none");
    EXPECT_EQ(footnote_at("One «two $x»+y$ three.\n"), "A footnote can't end in math.");
    EXPECT_EQ(footnote_at("One \\textbf{t«wo} th»ree.\n"),
              "A footnote can only take in whole pieces: select all of each command or environment, or none "
              "of it.");
    EXPECT_EQ(footnote_at("\\begin{itemize}\n\\item F«irst\n\\item Sec»ond\n\\end{itemize}\n"),
              "A footnote can't take in more than one list item.");
}

TEST(ToolbarState, ReadsTheCaretsContext) {
    // Both edges inside the braces count as bold, so a caret right after the opening brace and one
    // right before the closing brace give the same answer.
    EXPECT_EQ(Marked("A \\textbf{|bold} word.\n").state().bold, true);
    EXPECT_EQ(Marked("A \\textbf{bold|} word.\n").state().bold, true);
    EXPECT_EQ(Marked("A \\textbf{bold} w|ord.\n").state().bold, false);
    EXPECT_EQ(Marked("A \\textit{it|alic} word.\n").state().italic, true);
    // Only \textit lights the italic button here; \emph doesn't, although it is often set in
    // italics.
    EXPECT_EQ(Marked("A \\emph{it|alic} word.\n").state().italic, false);

    // A caret in front of the backslash already belongs to the heading.
    EXPECT_EQ(Marked("|\\section{Intro}\nText.\n").state().heading, "section");
    EXPECT_EQ(Marked("\\subsection{Int|ro}\nText.\n").state().heading, "subsection");
    EXPECT_EQ(Marked("\\section{Intro}\n\nTe|xt.\n").state().heading, std::nullopt);
    // The prose after the title on its line is a paragraph, glued to the brace or not.
    EXPECT_EQ(Marked("\\section{Intro} Te|xt.\n").state().heading, std::nullopt);
    EXPECT_EQ(Marked("\\section{Intro}Te|xt.\n").state().heading, std::nullopt);
    EXPECT_EQ(Marked("\\section{Intro}|Text.\n").state().heading, std::nullopt);
    EXPECT_EQ(Marked("\\section{In|tro}Text.\n").state().heading, "section");
    // A block passed over that begins on the heading's line shows in the heading's row, down to its end.
    EXPECT_EQ(Marked("\\section{Intro}\\label{s} \\iffalse An old\nopen|ing \\fi\n\nText.\n").state().heading,
              "section");

    const auto nested = Marked("\\begin{itemize}\n\\item One\n\\begin{description}\n\\item[a] T|wo\n"
                               "\\end{description}\n\\end{itemize}\n")
                            .state();
    // The caret is in a description list, which is passed over: the kind reported is that of the
    // itemize around it.
    EXPECT_EQ(nested.list, latex::editing::ListKind::Itemize);
    const auto second = Marked("\\begin{enumerate}\n\\item One\n\\item T|wo\n\\end{enumerate}\n").state();
    EXPECT_EQ(second.list, latex::editing::ListKind::Enumerate);
    // An item can be indented when another stands before it in its list, so the second can and the
    // first, checked below, can't. Neither list is nested, so there is no level to move out to.
    EXPECT_TRUE(second.can_indent);
    EXPECT_FALSE(second.can_outdent);
    EXPECT_FALSE(
        Marked("\\begin{enumerate}\n\\item O|ne\n\\item Two\n\\end{enumerate}\n").state().can_indent);
}

TEST(ToolbarState, ItemMovesAreThoseOfTheWholeTextAtEveryCaret) {
    // Lists that stand beside prose, inside other environments, with blank lines, one left open, and ones
    // that run from one chunk into the next.
    const char* texts[] = {
        "Text before\n\\begin{itemize}\n\\item One\n\n\\item Two\n\\begin{enumerate}\n\\item Deep\n"
        "\\end{enumerate}\n\\end{itemize}\nText after.\n\n\\section{Next}\n",
        "\\begin{theorem}\nSo:\n\\begin{itemize}\n\\item A\n\\item "
        "B\n\\end{itemize}\n\\end{theorem}\n\nEnd.\n",
        "Open:\n\\begin{itemize}\n\\item A\n\nStill open.\n",
        "\\begin{itemize}\n\\item A\n\\begin{quote}\n\\item B\n\\end{itemize}\n\\end{quote}\nAfter.\n",
        // As books write them: no blank line between a statement, its proof, the lists in it and the prose.
        "\\begin{lemma}\nL.\n\\end{lemma}\n\\begin{proof}\nBy:\n\\begin{enumerate}\n\\item A\n"
        "\\begin{itemize}\n\\item B\n\\end{itemize}\n\\item "
        "C\n\\end{enumerate}\nDone.\n\\end{proof}\nText.\n",
        "\\begin{theorem}\r\nSo:\r\n\\begin{itemize}\r\n\\item A\r\n\\end{theorem}\r\n\\item B\r\n"
        "\\begin{enumerate}\r\n\\item C\r\n\\item D\r\n\\end{enumerate}\r\n\\end{itemize}\r\n\r\nAfter.\r\n",
        "Intro.\n\n\\begin{verbatim}\n\\begin{enumerate}\n\\end{verbatim}\n\n\\item x\n\\item y\n\n"
        "\\begin{verbatim}\n\\end{enumerate}\n\\end{verbatim}\n\nEnd.\n",
    };
    for (const std::string_view text : texts) {
        const latex::editing::Lists lists(text);
        // The end of the text is a caret position too, hence `<=`. The offsets are bytes, so in
        // the texts with \r\n a caret between the two characters is tried as well.
        for (std::size_t at = 0; at <= text.size(); ++at) {
            // The texts hold no marks of their own, so the inserted bar is the only one and unmark
            // gives back the text with the caret at `at`. A new projection is synced for each
            // offset, so nothing carries over from the caret before; this also means that long
            // texts make the test slow.
            Marked m(std::string(text.substr(0, at)) + "|" + std::string(text.substr(at)));
            const auto state = m.state();
            const auto moves = lists.item_moves(at);
            EXPECT_EQ(state.can_indent, moves.indent) << text << " at " << at;
            EXPECT_EQ(state.can_outdent, moves.outdent) << text << " at " << at;
        }
    }
}

TEST(ToolbarState, ReadsTheTableAtTheCaret) {
    // The caret is in the first column of "lc", hence Left. The rows have no rules, hence
    // NoBorders, and \caption comes before the tabular, hence Above. The cell also refuses blocks,
    // which block_place reports.
    const auto in_cell = Marked("\\begin{table}\n\\centering\n\\caption{Numbers}\n\\begin{tabular}{lc}\n"
                                "a| & b \\\\\n\\end{tabular}\n\\end{table}\n")
                             .state();
    EXPECT_EQ(in_cell.column_align, ColumnAlign::Left);
    EXPECT_EQ(in_cell.borders, latex::rules::table::BorderStyle::NoBorders);
    EXPECT_EQ(in_cell.caption, latex::rules::table::CaptionPlace::Above);
    EXPECT_EQ(in_cell.block_place, Place::of(Place::Kind::TableCell));

    // Once the caret is outside the table, the column, borders and caption must all be unset, even
    // though a table stands just before it.
    const auto bare = Marked(std::string(table_body) + "\nAfter| it.\n").state();
    EXPECT_EQ(bare.column_align, ColumnAlign::None);
    EXPECT_EQ(bare.borders, std::nullopt);
    EXPECT_EQ(bare.caption, std::nullopt);
}

TEST(ToolbarState, ChaptersFollowTheClass) {
    // Puts the class name into a small document and returns whether chapters are offered. Names
    // are compared with their case: "book" has chapters, "Book" doesn't.
    const auto with = [](std::string_view name) {
        return Marked(std::string("\\documentclass{") + std::string(name) +
                      "}\n\\begin{document}\nT|ext.\n\\end{document}\n")
            .state()
            .has_chapters;
    };
    EXPECT_FALSE(with("article"));
    EXPECT_TRUE(with("scrreprt"));
    EXPECT_TRUE(with("book"));
    EXPECT_FALSE(with("Book"));
}

TEST(ToolbarState, EmptyProjectionKeepsOnlyTheHistory) {
    latex::projection::Projection empty;
    // With nothing synced there is no place or heading to report, but the history flags are passed
    // in and must come through unchanged.
    const auto state = toolbar_state(empty, {}, true, false);
    EXPECT_TRUE(state.can_undo);
    EXPECT_FALSE(state.can_redo);
    EXPECT_FALSE(state.block_place);
    EXPECT_FALSE(state.heading);
}

}  // namespace
}  // namespace quorbin::application::visual::toolbar
