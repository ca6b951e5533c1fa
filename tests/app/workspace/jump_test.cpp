/*
 * Checks how a place to jump to becomes a range of the text, and how the editor then opens,
 * unfolds, selects and scrolls to it. The first tests work on a bare text, the others on a
 * workspace in a window of fixed size. Most of those jump, redraw and then measure the caret's
 * row, because scrolling is settled when a frame is laid out. A plain jump scrolls as little as it
 * can, while headings and definitions go near the top of the view. The last test covers alerts and
 * a save that fails before further work.
 */
#include "app/workspace/alert.h"
#include "app/workspace/sidebar/sidebar.h"
#include "support/rope.h"
#include "tamsi/base/input/display/display_map.h"
#include "tamsi/base/input/features/protocol.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/layout/last_layout.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "workspace_fixture.h"

#include <fmt/format.h>

namespace quorbin::application {
namespace {

using tamsi::base::input::PositionRange;

// Places that lie outside the text are brought to its nearest line or end instead of being
// refused.
TEST(JumpTarget, FindsItsPlaceInTheText) {
    // The lines start at offsets 0, 7 and 18, and the text ends at 22. The two line breaks are two
    // characters each, so an offset counted with one would be off by one or two.
    const Rope text("first\r\n  \\foo{x}\r\nlast");
    core::logs::ErrorSite site{.before = "  \\foo", .after = "{x}", .name = "\\foo"};
    const struct {
        JumpTarget place;
        Range expected;
    } cases[] = {
        {jump::Line{0}, {0, 0}},          {jump::Line{1}, {0, 0}},
        {jump::Line{3}, {18, 18}},        {jump::Line{9}, {18, 18}},
        {Range{3, 99}, {3, 22}},          {PositionRange{{1, 2}, {2, 99}}, {9, 22}},
        {jump::LogSite{2, site}, {9, 9}}, {jump::LogSite{3, site}, {18, 18}},
    };
    for (const auto& [place, expected] : cases) {
        // The index tells which kind of place failed, though not which of several of that kind.
        SCOPED_TRACE(place.index());
        EXPECT_EQ(jump::range_in(text, place), expected);
    }
}

TEST(JumpTarget, FindsTheLinesThatTeXNamesPastBareCarriageReturns) {
    // TeX reads "a", "b", "  \\foo{x}" and "c"; the editor shows the first two as one line.
    const Rope text("a\rb\r\n  \\foo{x}\nc");
    core::logs::ErrorSite site{.before = "  \\foo", .after = "{x}", .name = "\\foo"};
    const struct {
        JumpTarget place;
        Range expected;
    } cases[] = {
        {jump::TexLine{2}, {2, 2}},       {jump::TexLine{3}, {5, 5}}, {jump::TexLine{9}, {15, 15}},
        {jump::LogSite{3, site}, {7, 7}}, {jump::Line{2}, {5, 5}},
    };
    for (const auto& [place, expected] : cases) {
        SCOPED_TRACE(place.index());
        EXPECT_EQ(jump::range_in(text, place), expected);
    }
}

class JumpTest : public WorkspaceFixture {
protected:
    /// How far below the top of the source editor's text the caret's row stands, as last drawn, in pixels.
    double caret_row_top() const {
        // The scroll offset is zero or negative, so adding it to the row's height in the text
        // gives the distance from the top of the view. Scrolled down by 196 rows, display row 199
        // stands 3 rows below the top.
        const tamsi::base::input::InputBaseState& editor = *ws().source;
        const tamsi::base::input::InputDisplay& display = editor.display();
        return display.scroll.offset().y +
               double(display.display_map.offset_to_display_row(editor.cursor())) * line_height();
    }
    // Taken from the last frame, so the editor must have been drawn at least once.
    double line_height() const { return ws().source->display().last_layout->line_height; }
};

TEST_F(JumpTest, ADefinitionInAnotherFileOpensItThere) {
    folder.write("paper/chapters/intro.tex", "one\ntwo\n");
    open_project();
    // The path of the URI is read from the project's folder. Rows and columns count from 0: row 1
    // starts at offset 4, after "one" and its line break, so columns 0 to 3 are the range 4 to 7.
    tamsi::base::input::lsp::ShowDocumentParams request{.uri = "file://localhost/chapters/intro.tex",
                                                        .selection = {{1, 0}, {1, 3}}};
    run(&Workspace::show_location, request);
    EXPECT_EQ(open_path(), "chapters/intro.tex");
    EXPECT_EQ(ws().source->selections().active_range(), (Range{4, 7}));
    EXPECT_TRUE(ws().source->focus_handle().is_focused(context()));

    // A link to a web page isn't a file of the project. The empty selection would put the caret at
    // the start if it were followed, so an unchanged range shows that it was not.
    request.uri = "https://example.org/chapters/intro.tex";
    request.selection = {};
    run(&Workspace::show_location, request);
    EXPECT_EQ(ws().source->selections().active_range(), (Range{4, 7}));
}

TEST_F(JumpTest, APlaceInsideFoldsIsUnfoldedToBeSelected) {
    using namespace tamsi::base::input;
    open_project();
    update([&](Context&) {
        workspace().update([](Workspace& open) {
            open.source.update([](InputBaseState& source) {
                source.change_text(
                    TextReplacement::whole(
                        "\\begin{a}\nb\n\\begin{c}\nd\n\\end{c}\n\\end{a}\nf\n\\begin{g}\nh\n\\end{g}\n"),
                    ChangeOptions::program());
                // The second environment lies within the first, and the third stands apart from
                // both. All three are then folded.
                set_fold_candidates(source, {{0, 5}, {2, 4}, {7, 9}});
                set_folded(source, 2, true);
                set_folded(source, 0, true);
                set_folded(source, 7, true);
            });
            open.reveal(Range{10, 23});
        });
    });
    for (const size_t line : {1u, 3u, 5u})
        EXPECT_FALSE(fold_hiding(*ws().source, line)) << line;
    EXPECT_TRUE(fold_hiding(*ws().source, 8));
    EXPECT_EQ(ws().source->selections().active_range(), (Range{10, 23}));
}

TEST_F(JumpTest, APlaceBelowTheViewIsRevealedWhollyAtItsEdge) {
    using namespace tamsi::base::input;
    std::string chapter;
    // Every third line is far longer than the others and can wrap into several rows, so a line's
    // place on screen can't be worked out from its number alone.
    for (int line = 1; line <= 2500; ++line)
        chapter +=
            fmt::format("line {} of the chapter{}\n", line,
                        line % 3 ? "" : " and more words" + std::string(30, ' ') + std::string(150, 'w'));
    folder.write("paper/chapters/ch04.tex", chapter);
    open_project();
    resize({1600, 1000});
    const auto expect_revealed = [&](size_t line) {
        SCOPED_TRACE(line);
        redraw();
        const InputBaseState& editor = *ws().source;
        const InputDisplay& display = editor.display();
        // Rows of the text count from 0, the lines of a jump from 1.
        ASSERT_EQ(editor.text().offset_to_point(editor.cursor()).row + 1, line);
        const double height = display.last_layout->line_height;
        const double top = display.input_bounds.top() + caret_row_top();
        EXPECT_GE(top, display.input_bounds.top());
        EXPECT_LE(top + height, display.input_bounds.bottom());
        // The least scroll: it comes in at the bottom edge.
        EXPECT_GT(top + 2 * height, display.input_bounds.bottom());
    };
    // Into a file not open yet, and further down the same file.
    open_file("chapters/ch04.tex", jump::Line{1800});
    expect_revealed(1800);
    open_file("chapters/ch04.tex", jump::Line{2200});
    expect_revealed(2200);

    // A padded reveal of the same place before the frame, as the find bar's, keeps its rows below it.
    update([&](Context&) {
        // Both scrolls are asked for before a frame is drawn, and the padded one, asked for last,
        // must not be undone by the plain one.
        workspace().update([&](Workspace& open) {
            open.reveal(jump::Line{2300});
            open.source.update([](InputBaseState& source) {
                scroll_to_with_padding(source, source.cursor(), ScrollLimit::EitherWay, CaretPadding::Rows);
            });
        });
    });
    redraw();
    const InputBaseState& editor = *ws().source;
    const InputDisplay& display = editor.display();
    const double height = display.last_layout->line_height;
    const double top = display.input_bounds.top() + caret_row_top();
    ASSERT_EQ(editor.text().offset_to_point(editor.cursor()).row + 1, 2300U);
    // The caret's own row and three whole rows below it fit in the view, and a fourth row below
    // doesn't.
    EXPECT_LE(top + 4 * height, display.input_bounds.bottom());
    EXPECT_GT(top + 5 * height, display.input_bounds.bottom());
}

TEST_F(JumpTest, AHeadingChosenInTheOutlineStandsNearTheTopWithItsTextBelow) {
    using namespace tamsi::base::input;
    std::string chapter;
    // Every hundredth line is a heading. Counted from 0, as the jumps below count, they stand on
    // rows 99, 199, 299 and so on.
    for (int line = 1; line <= 600; ++line)
        chapter += line % 100 ? fmt::format("line {} of the chapter\n", line)
                              : fmt::format("\\section{{Part {}}}\n", line / 100);
    folder.write("paper/chapters/ch04.tex", chapter);
    open_project();
    resize({1600, 1000});
    open_file("chapters/ch04.tex", jump::Line{1});
    redraw();
    const auto rows_from_top = [&] { return caret_row_top() / line_height(); };
    // Below the view, then one already in view near its bottom edge, then one above it.
    for (const std::uint32_t line : {199u, 0u, 499u, 299u}) {
        SCOPED_TRACE(line);
        if (line == 0) {
            const double height = ws().source->display().last_layout->line_height;
            run([&](Workspace& open, Context&) {
                open.source.update([&](InputBaseState& source) {
                    // With 460 rows scrolled past, row 499 stands 39 rows below the top, already
                    // in view. Choosing it must still bring it up to the third row.
                    update_scroll_offset_parts(source, {0, -(460 * height)});
                });
            });
            redraw();
            continue;
        }
        run([line](Workspace& open, Context& window) { sidebar::go_to_line(open, line, window); });
        redraw();
        ASSERT_EQ(ws().source->text().offset_to_point(ws().source->cursor()).row, line);
        // The caret's rows of context above it, the section's text below it.
        EXPECT_NEAR(rows_from_top(), 3, 0.01);
    }
}

TEST_F(JumpTest, ADefinitionStandsNearTheTopWithWhatFollowsIt) {
    using namespace tamsi::base::input;
    std::string chapter;
    for (int line = 1; line <= 600; ++line)
        chapter += line % 100 ? fmt::format("line {} of the chapter\r\n", line)
                              : fmt::format("\\begin{{lemma}}\\label{{lem:{}}}\r\n", line / 100);
    folder.write("paper/chapters/ch05.tex", chapter);
    folder.write("paper/chapters/ch07.tex", "By \\ref{lem:4}.\n");
    open_project();
    resize({1600, 1000});
    open_file("chapters/ch07.tex", jump::Line{1});
    redraw();
    const auto rows_from_top = [&] { return caret_row_top() / line_height(); };
    // In a file not yet open, then in the open one below the view and above it.
    for (const std::uint32_t line : {399u, 499u, 199u}) {
        SCOPED_TRACE(line);
        // The 13 columns are those of "\begin{lemma}", so the selection stays on the definition's
        // own line.
        lsp::ShowDocumentParams request{.uri = "file://localhost/chapters/ch05.tex",
                                        .selection = {{line, 0}, {line, 13}}};
        run(&Workspace::show_location, request);
        redraw();
        ASSERT_EQ(open_path(), "chapters/ch05.tex");
        ASSERT_EQ(ws().source->text().offset_to_point(ws().source->cursor()).row, line);
        EXPECT_NEAR(rows_from_top(), 3, 0.01);
    }
}

TEST_F(JumpTest, APlaceAlreadyInViewLeavesTheViewWhereItIs) {
    using namespace tamsi::base::input;
    std::string chapter;
    for (int line = 1; line <= 400; ++line)
        chapter += fmt::format("line {} of the chapter\r\n", line);
    folder.write("paper/chapters/ch04.tex", chapter);
    open_project();
    resize({1600, 1000});
    open_file("chapters/ch04.tex", jump::Line{1});
    redraw();
    const double height = ws().source->display().last_layout->line_height;
    // Part of a row scrolled past, as the scrollbar or a precise wheel leave it, and the end of the file,
    // which a viewport that is no whole number of rows leaves between two.
    const struct {
        const char* what;
        double offset;
        size_t line;
    } cases[] = {{"a row cut at the top", -(100.5 * height), 110}, {"the end", -1e9, 395}};
    for (const auto& [what, offset, line] : cases) {
        SCOPED_TRACE(what);
        update([&](Context&) {
            workspace().update([&](Workspace& open) {
                open.source.update(
                    [&](InputBaseState& source) { update_scroll_offset_parts(source, {0, offset}); });
            });
        });
        redraw();
        // Read only after a frame, when an offset past the end has been brought back to where the
        // view really stands.
        const double before = ws().source->display().scroll.offset().y;
        update([&](Context&) {
            workspace().update(
                [&](Workspace& open) { open.reveal(jump::Line{static_cast<std::uint32_t>(line)}); });
        });
        redraw();
        EXPECT_EQ(ws().source->text().offset_to_point(ws().source->cursor()).row + 1, line);
        // Compared exactly, since even a shift by part of a row would be a move of the view.
        EXPECT_EQ(ws().source->display().scroll.offset().y, before);
    }
}

TEST_F(JumpTest, AlertsAreShownInTheirOrderAndASaveFirstStopsWhatFollowsIt) {
    open_project();
    update([&](Context&) {
        workspace().update([](Workspace& workspace) {
            workspace.alert("First went wrong.");
            workspace.alert("Second went wrong.");
        });
    });
    finish_animations();
    const auto texts = this->texts();
    const auto first = std::ranges::find(texts, "First went wrong.");
    ASSERT_NE(first, texts.end());
    // The search goes on from the first alert, so the second is found only if it comes after it.
    EXPECT_NE(std::find(first, texts.end(), "Second went wrong."), texts.end());

    // Starts as true, so the false below can only have come from the task.
    bool went_on = true;
    // The save handed over has already failed, so the task must answer false for its caller to
    // stop, and tell the user. The message joins what was not done with the reason of the failure.
    auto task = alert::saved_before(Task<Result<>>::ready(fail("the disk is full")), "nothing was exported",
                                    workspace().weak());
    settle();
    // The result can be taken only once the task has ended, which is what settling is for.
    went_on = task.take();
    EXPECT_FALSE(went_on);
    finish_animations();
    EXPECT_TRUE(shows("Couldn't save, so nothing was exported: the disk is full"));
}

}  // namespace
}  // namespace quorbin::application
