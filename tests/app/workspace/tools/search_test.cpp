#include "../workspace_fixture.h"
#include "app/workspace/search/search.h"
#include "app/workspace/search/search_state.h"
#include "app/workspace/sidebar/sidebar.h"
#include "platform/paint/color.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using namespace tamsi::base::input;
using search::Done;

class SearchTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        folder.write("paper/chapters/intro.tex", "Alpha and alpha\n");
        folder.write("paper/notes.txt", "no match\n");
        open_project();
        wait_for_files();
    }

    void wait_for_files() {
        EXPECT_TRUE(wait_until([&] { return ws().files->size() >= 3; }));
    }
    const search::Panel& panel() const { return *ws().search; }
    /// Types into the focused query field and waits for the search it starts.
    void search_for(std::string_view query) {
        type(query);
        finished();
    }
    void finished() {
        advance(200ms);
        EXPECT_TRUE(wait_until([&] { return std::holds_alternative<Done>(panel().status); }));
        settle();
    }
    std::string status() const { return search::status_text(panel()); }
    /// How many pixels of `area` show the mark of a match over the row's own ground.
    long marked_pixels(Bounds area) const {
        const Bounds row = bounds_of(ElementId("hit", 1));
        const std::uint32_t ground = color_at(Point{row.origin.x + 1, row.origin.y + 1});
        const Rgba mark = tamsi::theme().colors.warning_background.opacity(0.4F).to_rgba();
        const auto channel = [&](int shift) {
            const float under = static_cast<float>((ground >> shift) & 0xFF) / 255;
            const float over = shift == 16 ? mark.r : shift == 8 ? mark.g : mark.b;
            return static_cast<int>(std::lround((under * (1 - mark.a) + over * mark.a) * 255));
        };
        return std::ranges::count_if(colors_in(area), [&](std::uint32_t shown) {
            return std::ranges::all_of(std::array{16, 8, 0}, [&](int shift) {
                return std::abs(static_cast<int>((shown >> shift) & 0xFF) - channel(shift)) <= 3;
            });
        });
    }
    void add_file(const std::string& name, const std::string& text) {
        folder.write("paper/" + name, text);
        workspace().update(&sidebar::reload_tree);
        EXPECT_TRUE(wait_until([&] { return std::ranges::find(*ws().files, name) != ws().files->end(); }));
    }
    void flip(bool latex::search::Query::* option) {
        workspace().update([&](Workspace& self) {
            self.search->query.*option = !(self.search->query.*option);
            search::run_search(self);
        });
    }
};

TEST_F(SearchTest, FindsInEveryFileAndInTheEditorsUnsavedText) {
    type("alpha");
    dispatch(search::FindInProject{});
    EXPECT_EQ(ws().side_panel(), SidePanel::Search);
    EXPECT_TRUE(find("search-panel"));
    search_for("alpha");
    EXPECT_EQ(status(), "3 results in 2 files");
    const auto& rows = *panel().rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(std::get<search::FileRow>(rows[0]).folder, "chapters/");
    EXPECT_EQ(std::get<search::FileRow>(rows[3]).name, "main.tex");
    EXPECT_TRUE(shows("3 results in 2 files"));

    flip(&latex::search::Query::match_case);
    finished();
    EXPECT_EQ(status(), "2 results in 2 files");

    click(center_of(ElementId("hit", 1)));
    EXPECT_TRUE(loaded());
    EXPECT_EQ(open_path(), "chapters/intro.tex");
    EXPECT_EQ(ws().source->selections().active_range(), (Range{10, 15}));
}

TEST_F(SearchTest, AHitShowsWordsOnEitherSideOfItsMatchInTheSideColumnAsItOpens) {
    folder.write("paper/long.tex",
                 "  In this chapter the theory of modules over a commutative ring is developed at "
                 "length, with many worked examples and exercises at the end of each section.\n");
    workspace().update(&sidebar::reload_tree);
    EXPECT_TRUE(wait_until([&] { return std::ranges::find(*ws().files, "long.tex") != ws().files->end(); }));
    dispatch(search::FindInProject{});
    search_for("commutative");
    ASSERT_EQ(status(), "1 result in 1 file");

    const std::vector<std::string> shown = texts();
    const auto hit = std::ranges::find_if(shown, [](const std::string& text) {
        return text.contains("commutative") && text.starts_with("1\u00a0\u00a0…");
    });
    ASSERT_NE(hit, shown.end());
    EXPECT_TRUE(hit->contains(" a commutative ring is developed")) << *hit;
    // The line runs on below the match's row instead of being cut a few letters after it.
    const Bounds row = bounds_of(ElementId("hit", 1));
    const std::optional<Bounds> ink = inked_bounds(row, color_at(Point{row.origin.x + 1, row.origin.y + 1}));
    ASSERT_TRUE(ink);
    EXPECT_GT(ink->height(), row.height() / 2) << *hit;
}

TEST_F(SearchTest, AMatchAfterLongWordsShowsBesideALongLineNumber) {
    add_file("defs.tex",
             std::string(165, '\n') + "An operator $T$ is called \\emph{space-admissible} when\n");
    dispatch(search::FindInProject{});
    search_for("admissible");
    ASSERT_EQ(status(), "1 result in 1 file");

    // The match's mark, laid over the row, covers the width of most of its letters, not that of an ellipsis.
    EXPECT_GT(marked_pixels(bounds_of(ElementId("hit", 1))), 5 * 7 * 12);
}

TEST_F(SearchTest, AHitShowsItsLineFromTheStartWhenItsMatchFitsBesideTheNumber) {
    add_file("short.tex", "See \\ref{lem:a} and \\ref{lem:b} for the proof.\n");
    dispatch(search::FindInProject{});
    search_for("lem:a");
    ASSERT_EQ(status(), "1 result in 1 file");

    const std::vector<std::string> shown = texts();
    EXPECT_NE(std::ranges::find(shown, "1\u00a0\u00a0See \\ref{lem:a} and \\ref{lem:b} for the proof."),
              shown.end());
}

// A match whose word is the rest of a long line, with no blank after it, cannot end in the first row with
// its word: the words cut before it still leave the ellipsis that says so, where the line read as though
// it began with the match.
TEST_F(SearchTest, AHitCutBeforeItsMatchBeginsWithAnEllipsis) {
    add_file("styles.tex", std::string(162, '\n') + "\\newtheorem{theorem}{Theorem}[section]\n");
    dispatch(search::FindInProject{});
    search_for("theorem");
    ASSERT_EQ(status(), "3 results in 1 file");
    size_t hits = 0;
    for (const std::string& text : texts()) {
        if (!text.starts_with("163\u00a0\u00a0"))
            continue;
        ++hits;
        EXPECT_TRUE(text.starts_with("163\u00a0\u00a0\\newtheorem") ||
                    text.starts_with("163\u00a0\u00a0\u2026"))
            << text;
    }
    EXPECT_EQ(hits, 3u);
}

TEST_F(SearchTest, AMatchStartsInTheFirstRowOfItsHitAndEndsThereIfItFits) {
    add_file(
        "spectra.tex",
        "  The bound follows once we argue as in Theorem~\\ref{thm:spectralbound} and pass to the limit.\n"
        "  The same estimate, now with the constant of \\eqref{eq:spectralradiusbound} in place of one.\n" +
            std::string(235, '\n') +
            "  so that the functional is lower semicontinuous on every ball of the space.\n");
    dispatch(search::FindInProject{});
    flip(&latex::search::Query::regular_expression);
    search_for("Theorem~\\\\ref\\{thm:s|radiusbound|semicontinuous");
    ASSERT_EQ(status(), "3 results in 1 file");

    const auto marked_rows = [&](size_t hit) {
        // Below the row's padding of 2 pixels, each of its two rows of text is 18 high.
        const Bounds row = bounds_of(ElementId("hit", hit));
        const float second_top = row.top() + 2 + 18;
        return std::pair(
            marked_pixels(Bounds::from_edges(row.left(), row.top(), row.right(), second_top)),
            marked_pixels(Bounds::from_edges(row.left(), second_top + 1, row.right(), row.bottom())));
    };
    // Words before a match too long for what they leave of the row pushed it whole into the second row.
    const auto [long_first, long_second] = marked_rows(1);
    EXPECT_GT(long_first, long_second);
    // A short match ends in the first row with the rest of its word, which the rows do not part.
    const auto [short_first, short_second] = marked_rows(2);
    EXPECT_GT(short_first, 5 * 7 * 12);
    EXPECT_EQ(short_second, 0);
    // So does a long word beside a line number of three digits, which leave the row little room.
    const auto [wide_first, wide_second] = marked_rows(3);
    EXPECT_GT(wide_first, 10 * 7 * 12);
    EXPECT_EQ(wide_second, 0);
}

TEST_F(SearchTest, SaysWhatABadPatternIsAndStopsAtTheBudget) {
    folder.write("paper/many.tex", repeat("x\n", 2100));
    workspace().update(&sidebar::reload_tree);
    EXPECT_TRUE(wait_until([&] { return std::ranges::find(*ws().files, "many.tex") != ws().files->end(); }));
    dispatch(search::FindInProject{});
    flip(&latex::search::Query::regular_expression);
    type("(");
    EXPECT_TRUE(std::holds_alternative<search::Invalid>(panel().status));
    EXPECT_FALSE(status().empty());
    EXPECT_TRUE(panel().rows->empty());

    press("backspace");
    EXPECT_EQ(status(), "");
    search_for("^x$");
    EXPECT_EQ(status(), "First 2000 results in 1 file");
    run(&search::ask_replace_all);
    finish_animations();
    EXPECT_TRUE(shows(
        "This deletes at least 2000 matches in 1 file. It writes the files, and can't be undone from here."));
    // The budget bounds what is listed, never what is replaced.
    click(find_text("Replace all")->center());
    // The files are written on a worker, and the report comes to the window after that.
    EXPECT_TRUE(wait_until([&] { return shows("Replaced"); }));
    finish_animations();
    EXPECT_TRUE(shows("Replaced 2100 matches in 1 file."));
    EXPECT_EQ(on_disk("many.tex"), repeat("\n", 2100));
}

TEST_F(SearchTest, ASelectionSeedsTheQueryAndTheKeyClosesThePanelAgain) {
    workspace()->source.update(
        [](InputBaseState& editor) { set_selected_range_with_direction(editor, Range{1, 14}); });
    press("ctrl-shift-f");
    EXPECT_EQ(panel().query_input->value(), "documentclass");
    EXPECT_EQ(panel().query_input->selections().active_range(), (Range{0, 13}));
    finished();
    EXPECT_EQ(status(), "1 result in 1 file");
    press("escape");
    EXPECT_EQ(ws().side_panel(), SidePanel::None);
    EXPECT_TRUE(ws().source->is_focused());
}

TEST_F(SearchTest, ClosedWithOnlyThePdfShownItLeavesTheKeysWorking) {
    press("ctrl-3");
    press("ctrl-shift-f");
    press("escape");
    EXPECT_EQ(ws().side_panel(), SidePanel::None);
    press("ctrl-shift-f");
    EXPECT_EQ(ws().side_panel(), SidePanel::Search);
}

TEST_F(SearchTest, ReplaceAllAsksWithTheCountsOfTheTextAsItStandsAndReplacesWhatItAskedAbout) {
    const auto type_match = [&] {
        workspace()->source.update([](InputBaseState& editor) {
            set_selected_range_with_direction(editor, Range::at(editor.text().size()));
            editor.change_text(TextReplacement::selections("alpha\n"));
        });
    };
    dispatch(search::FindInProject{});
    search_for("alpha");
    EXPECT_EQ(status(), "2 results in 1 file");
    panel().replace_input.update([](InputBaseState& field) {
        field.change_text(TextReplacement::whole("beta"), ChangeOptions::start_over());
    });

    // A match typed after the search: the prompt waits for a search of the text as it stands.
    type_match();
    run(&search::ask_replace_all);
    EXPECT_FALSE(shows("This rewrites"));
    finished();
    finish_animations();
    EXPECT_EQ(status(), "3 results in 2 files");
    EXPECT_TRUE(
        shows("This rewrites 3 matches in 2 files. It writes the files, and can't be undone from here."));

    // Another one typed while the prompt is open is asked about again rather than replaced unannounced.
    type_match();
    click(find_text("Replace all")->center());
    finished();
    finish_animations();
    EXPECT_TRUE(
        shows("This rewrites 4 matches in 2 files. It writes the files, and can't be undone from here."));
    click(find_text("Replace all")->center());
    EXPECT_TRUE(wait_until([&] { return shows("Replaced"); }));
    finish_animations();
    EXPECT_TRUE(shows("Replaced 4 matches in 2 files."));
    EXPECT_EQ(text(), "\\documentclass{article}\nbeta\nbeta\n");
    EXPECT_EQ(on_disk("chapters/intro.tex"), "beta and beta\n");
}

TEST_F(SearchTest, ReplaceAllAsksAgainAfterAnotherProgramsChangeAndNotAboutAQueryTypedSince) {
    const auto query = [&](std::string_view text) {
        panel().query_input.update(
            [&](InputBaseState& field) { field.change_text(TextReplacement::whole(std::string(text))); });
        finished();
        finish_animations();
    };
    dispatch(search::FindInProject{});
    search_for("alpha");
    panel().replace_input.update([](InputBaseState& field) {
        field.change_text(TextReplacement::whole("beta"), ChangeOptions::start_over());
    });

    // Asked with counts older than the open text, then another query before they came: nothing is asked.
    workspace()->source.update([](InputBaseState& editor) {
        set_selected_range_with_direction(editor, Range::at(editor.text().size()));
        editor.change_text(TextReplacement::selections("%"));
    });
    run(&search::ask_replace_all);
    query("Alpha and");
    EXPECT_EQ(status(), "1 result in 1 file");
    EXPECT_FALSE(shows("This rewrites"));

    // Another program adds a match while the prompt is open: the panel searches again, and so does the
    // prompt.
    query("alpha");
    run(&search::ask_replace_all);
    finish_animations();
    EXPECT_TRUE(
        shows("This rewrites 2 matches in 1 file. It writes the files, and can't be undone from here."));
    folder.write("paper/chapters/intro.tex", "Alpha and alpha, alpha\n");
    EXPECT_TRUE(watcher_settles());
    click(find_text("Replace all")->center());
    finished();
    finish_animations();
    EXPECT_TRUE(
        shows("This rewrites 3 matches in 1 file. It writes the files, and can't be undone from here."));
    click(find_text("Replace all")->center());
    EXPECT_TRUE(wait_until([&] { return shows("Replaced"); }));
    finish_animations();
    EXPECT_TRUE(shows("Replaced 3 matches in 1 file."));
    EXPECT_EQ(on_disk("chapters/intro.tex"), "beta and beta, beta\n");
}

TEST_F(SearchTest, ReplaceAllRewritesTheOpenFileInOneStepAndTheOthersInTheirEncoding) {
    folder.write("paper/latin.tex", "alpha caf\xe9\r\n");
    folder.write("paper/plain.tex", "alpha\n");
    workspace().update(&sidebar::reload_tree);
    EXPECT_TRUE(wait_until([&] { return std::ranges::find(*ws().files, "plain.tex") != ws().files->end(); }));
    workspace()->source.update([](InputBaseState& editor) {
        set_selected_range_with_direction(editor, Range::at(editor.text().size()));
        editor.change_text(TextReplacement::selections("alpha\nalpha"));
        set_selected_range_with_direction(editor, Range::at(editor.text().line_start_offset(1) + 3));
    });
    dispatch(search::FindInProject{});
    search_for("alpha");
    EXPECT_EQ(status(), "6 results in 4 files");

    panel().replace_input.update([](InputBaseState& field) {
        field.change_text(TextReplacement::whole("ω"), ChangeOptions::start_over());
    });
    run(&search::ask_replace_all);
    finish_animations();
    EXPECT_TRUE(
        shows("This rewrites 6 matches in 4 files. It writes the files, and can't be undone from here."));
    click(find_text("Replace all")->center());
    EXPECT_TRUE(wait_until([&] { return shows("Replaced"); }));
    finish_animations();
    EXPECT_TRUE(shows("Replaced 5 matches in 3 files. Left latin.tex alone: "));
    EXPECT_EQ(text(), "\\documentclass{article}\nω\nω");
    EXPECT_EQ(on_disk("plain.tex"), "ω\n");
    EXPECT_EQ(on_disk("latin.tex"), "alpha caf\xe9\r\n");
    EXPECT_EQ(on_disk("chapters/intro.tex"), "ω and ω\n");

    // The caret stays on its line, as near its column as the line now allows, and a redo puts it there again.
    const size_t second_line = workspace()->source->text().line_start_offset(1);
    EXPECT_EQ(workspace()->source->cursor(), second_line + "ω"sv.size());
    workspace()->source.update([](InputBaseState& editor) { editor.replay_history(HistoryDirection::Undo); });
    EXPECT_EQ(text(), "\\documentclass{article}\nalpha\nalpha");
    EXPECT_EQ(workspace()->source->cursor(), second_line + 3);
    workspace()->source.update([](InputBaseState& editor) { editor.replay_history(HistoryDirection::Redo); });
    EXPECT_EQ(text(), "\\documentclass{article}\nω\nω");
    EXPECT_EQ(workspace()->source->cursor(), second_line + "ω"sv.size());
}

}  // namespace
}  // namespace quorbin::application
