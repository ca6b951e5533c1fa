/*
 * Checks folding and going to a line, both of which must keep the caret on a visible line. The
 * fixture sets two nested blocks as foldable by hand, so no parsing is waited for. Commands are
 * dispatched as actions, then the caret, the folds and the keyboard focus are read from the editor
 * state. Lines count from 0 in the editor and from 1 in what the user enters.
 */
#include "../workspace_fixture.h"
#include "app/common/workspace_actions.h"
#include "app/workspace/goto_line/goto_line.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;

// Numbers outside the document go to its nearest line, even one too long for any integer type.
// Spaces around a number are dropped, while a sign, a fraction or a digit outside ASCII is
// refused.
TEST(GoToLine, ReadsWholeNumbersClampedToTheLines) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"0", "line 1"},
        {"10", "line 10"},
        {"11", "line 10"},
        {"123456789012345678901234567890", "line 10"},
        {"  7 ", "line 7"},
        {"", "Enter a line number."},
        {"   ", "Enter a line number."},
        {"+7", "A line number is a whole number, like 42."},
        {"7.0", "A line number is a whole number, like 42."},
        {"seven", "A line number is a whole number, like 42."},
        {"٣", "A line number is a whole number, like 42."},
    };
    for (const auto& [entry, expected] : cases) {
        const Result<size_t> line = goto_line::read_line(entry, 10);
        // Turns success and failure into one string, so a single column of the table covers both.
        EXPECT_EQ(line ? "line " + std::to_string(*line) : line.error().message(), expected) << entry;
    }
}

class FoldTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex",
                     "\\documentclass{article}\n"  // 0
                     "\\begin{document}\n"         // 1
                     "\\begin{itemize}\n"          // 2
                     "  \\item a\n"                // 3
                     "  \\item b\n"                // 4
                     "\\end{itemize}\n"            // 5
                     "text\n"                      // 6
                     "\\end{document}\n");         // 7
        open_project();
        workspace()->source.update(
            [](InputBaseState& editor) { set_fold_candidates(editor, {{1, 7}, {2, 5}}); });
    }

    void caret_to(std::uint32_t line, std::uint32_t column = 2) {
        workspace()->source.update(
            [&](InputBaseState& editor) { set_cursor_position(editor, {line, column}); });
    }
    size_t caret_line() const { return ws().source->text().offset_to_row(ws().source->cursor()); }
    // Asks about the line where a fold starts, not about lines hidden inside it.
    bool folded(size_t line) const { return ws().source->display().display_map.folds().is_folded_at(line); }
};

TEST_F(FoldTest, ToggleFoldActsOnTheInnermostBlockAndTakesTheCaretOutOfIt) {
    caret_to(4);
    dispatch(ToggleFold{});
    EXPECT_TRUE(folded(2));
    EXPECT_FALSE(folded(1));
    EXPECT_EQ(caret_line(), 2u);
    // The caret lands at the start of the fold's first line and drops its old column.
    EXPECT_EQ(ws().source->cursor(), ws().source->text().line_start_offset(2));
    dispatch(ToggleFold{});
    EXPECT_FALSE(folded(2));

    // The first line of a fold stays visible, so a caret already on it keeps its column.
    caret_to(1, 3);
    dispatch(ToggleFold{});
    EXPECT_TRUE(folded(1));
    EXPECT_EQ(ws().source->cursor(), ws().source->text().line_start_offset(1) + 3);
}

TEST_F(FoldTest, FoldAllMovesAHiddenCaretToTheOutermostFold) {
    caret_to(3);
    dispatch(FoldAll{});
    EXPECT_TRUE(folded(1) && folded(2));
    EXPECT_EQ(caret_line(), 1u);
    dispatch(UnfoldAll{});
    EXPECT_FALSE(folded(1) || folded(2));
    EXPECT_EQ(caret_line(), 1u);
}

TEST_F(FoldTest, FoldingFromTheHistoryLeavesTheKeysThere) {
    caret_to(4);
    run(&Workspace::set_main_view, MainView::History);
    // The command reaches the editor's folds even while the history is the view shown.
    dispatch(ToggleFold{});
    EXPECT_TRUE(folded(2));
    dispatch(FoldAll{});
    EXPECT_EQ(caret_line(), 1u);
    // Taking the caret out of the fold must not give the keys to the editor, which the history does not draw.
    EXPECT_TRUE(ws().focus.is_focused(context()));
    // Escape works here because the keys stayed with the workspace.
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);
}

TEST_F(FoldTest, GoToLineOpensTheFoldThatHidesIt) {
    dispatch(FoldAll{});
    dispatch(GoToLine{});
    // The text has 8 lines, and the break at its end opens an empty ninth.
    EXPECT_TRUE(shows("1 to 9"));
    type("5\n");
    EXPECT_EQ(caret_line(), 4u);
    EXPECT_FALSE(folded(1) || folded(2));
    // A line hidden by a fold has no display rows, so having some shows that it can be seen.
    EXPECT_TRUE(ws().source->display().display_map.buffer_line_to_display_row_range(4));
}

}  // namespace
}  // namespace quorbin::application
