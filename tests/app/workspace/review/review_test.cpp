/*
 * Drives a whole workspace through its review feature: comments are written on a LaTeX source,
 * shown in a side panel and as marks, and kept in place while the text changes. Every test starts
 * from a small project on disk, often with threads put straight into the store before
 * open_project(), as if a collaborator had written them. Two views are then compared: review(),
 * the state held in memory, and threads(), which reads the store again. Places and panel may come
 * late, so tests wait with tracked(), panel_lists() or wait_until() before they look.
 */
#include "../workspace_fixture.h"
#include "app/visual/editor/editor.h"
#include "app/visual/tips/tips.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/search/search.h"
#include "app/workspace/search/search_state.h"
#include "core/git/command.h"
#include "core/project/project.h"
#include "core/review/store.h"
#include "os/files.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/providers.h"
#include "tamsi/base/input/state.h"
#include "testing/results.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;
using core::review::Anchor;
using core::review::Author;
using core::review::AuthorKind;
using test::must;

const std::string paper = "\\documentclass{article}\n\\begin{document}\nWe show that the bound holds.\n"
                          "Then we prove it again.\n\\end{document}\n";

// Counts line breaks, so a last line without one is left out. For a comment log it gives the
// number of events, which are written one to a line.
size_t lines_of(std::string_view text) {
    return static_cast<size_t>(std::ranges::count(text, '\n'));
}

class ReviewTest : public WorkspaceFixture {
protected:
    // The project is filled but not opened, so a test can still change main.tex or add threads
    // before open_project(). refs.bib serves as a file that is not LaTeX.
    void SetUp() override {
        folder.write("paper/main.tex", paper);
        folder.write("paper/refs.bib", "@book{a, title={A}}\n");
    }

    review::Review& review() const { return *ws().review; }
    // Made anew at each call, so that threads() tells what is on disk rather than what the
    // workspace remembers.
    core::review::Store store() const { return core::review::Store(ws().project->root()); }

    // Sets the selection in the source editor even while the visual editor is shown. settle() lets
    // what follows the caret, such as the selected thread, catch up before the next check.
    void select(Range range) {
        workspace()->source.update(
            [&](InputBaseState& editor) { set_selected_range_with_direction(editor, range); });
        settle();
    }
    // Takes the first match in the text as it stands at the call. A range got before an edit keeps
    // its old offsets, so tests call this again after typing to learn where the words have gone.
    Range range_of(std::string_view words) const {
        const size_t at = text().find(words);
        EXPECT_NE(at, std::string::npos) << words;
        return Range::sized(at, words.size());
    }
    /// Writes a thread on `words` of main.tex, as a collaborator would have.
    core::review::ThreadId thread_on(std::string_view words, std::string body) {
        // The anchor comes from `paper` and not from the file, so the words must occur in that
        // constant even when a test gives main.tex another text. store_at() is used because no
        // project need be open yet.
        const size_t at = paper.find(words);
        const auto anchor = *Anchor::capture(paper, Range::sized(at, words.size()));
        return test_must(store_at(folder / "paper")
                             .open(Author{AuthorKind::Person, "Grace"}, "main.tex", anchor, std::move(body)));
    }
    static core::review::Store store_at(const Path& root) { return core::review::Store(root); }
    template <typename T>
    static T test_must(Result<T> result) {
        // Reports the whole error chain first, since value() on the next line needs a result that
        // succeeded.
        EXPECT_TRUE(result) << (result ? "" : result.error().chain());
        return std::move(result).value();
    }
    std::vector<core::review::Thread> threads() const { return store().threads().value().threads; }
    bool panel_lists(std::string_view words) {
        return wait_until([&] {
            redraw();
            return shows(words);
        });
    }
    // True once at least one thread has a place in the open text. Tests with two threads wait for
    // the count themselves, as the first place would already satisfy this.
    bool tracked() {
        return wait_until([&] { return !review().live.shown().empty(); });
    }
};

TEST_F(ReviewTest, TheVisualEditorQuotesWhatItShows) {
    folder.write(
        "paper/main.tex",
        "\\documentclass{article}\n\\begin{document}\nWe show \\textbf{the bound} holds.\n\\end{document}\n");
    open_project();
    run(&Workspace::toggle_visual);
    ASSERT_FALSE(ws().source_shown());
    select(range_of("\\textbf{the bound} holds"));
    press("ctrl-shift-c");
    type("Which one?");
    press("enter");
    ASSERT_EQ(threads().size(), 1);
    // The anchor stores the source with its command, while the panel quotes the words as they
    // read: "\textbf{the bound} holds" becomes "the bound holds".
    EXPECT_EQ(threads()[0].anchor.exact, "\\textbf{the bound} holds");
    EXPECT_TRUE(panel_lists("the bound holds"));
    EXPECT_FALSE(shows("\\textbf{the bound} holds"));

    // The visual editor tints commented text, once where two threads overlap.
    const Range first = range_of("\\textbf{the bound} holds");
    using Marked = std::vector<std::pair<latex::projection::At, latex::projection::At>>;
    EXPECT_EQ(*ws().visual_editor->comment_ranges.ranges,
              (Marked{{latex::projection::At{first.start}, latex::projection::At{first.end}}}));
    const Range second = range_of("We show \\textbf{the");
    select(second);
    press("ctrl-shift-c");
    type("And this?");
    press("enter");
    ASSERT_EQ(threads().size(), 2);
    // The second thread starts at "We show" and ends inside the first, so the two tints join into
    // one range from second.start to first.end.
    EXPECT_EQ(*ws().visual_editor->comment_ranges.ranges,
              (Marked{{latex::projection::At{second.start}, latex::projection::At{first.end}}}));
    // Each thread keeps its own note for the tooltip over its words.
    const auto& notes = ws().visual_editor->tips->comment_notes;
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), 2u);
    EXPECT_EQ((*notes)[1].start, second.start);
    EXPECT_EQ((*notes)[1].end, second.end);
    EXPECT_THAT((*notes)[1].body, testing::HasSubstr("And this?"));
}

TEST_F(ReviewTest, ACommentStaysOnTheOpenFileThatMovesWithItsUnsavedEdits) {
    const auto id = thread_on("the bound", "Which one?");
    open_project();
    ASSERT_TRUE(tracked());
    select(range_of("bound"));
    type_into_source("limit");
    const Range moved = range_of("the limit");
    // "limit" is as long as "bound", so the place stays 54 to 63 and just its words differ. The
    // edit is unsaved: main.tex on disk still says "the bound".
    ASSERT_EQ(review().live.shown(), (std::vector<std::pair<core::review::ThreadId, Range>>{{id, moved}}));
    std::filesystem::rename(folder / "paper/main.tex", folder / "paper/moved.tex");
    workspace().update(&Workspace::follow_rename, "main.tex", "moved.tex", std::nullopt);
    settle();
    // The store follows the file, and the place carried through the edit is kept, not read again from disk.
    ASSERT_EQ(threads().size(), 1);
    EXPECT_EQ(threads()[0].file, "moved.tex");
    EXPECT_EQ(review().live.shown(), (std::vector<std::pair<core::review::ThreadId, Range>>{{id, moved}}));
}

TEST_F(ReviewTest, TheVisualEditorsTintsAndNotesFollowTheEditsThatMoveThem) {
    thread_on("we prove it", "Again?");
    open_project();
    ASSERT_TRUE(tracked());
    run(&Workspace::toggle_visual);
    ASSERT_FALSE(ws().source_shown());
    // Looks the words up afresh, so the same check serves before typing, after it and after undo.
    // The size of the notes is tested again in the result because EXPECT_TRUE does not stop the
    // lambda, and (*notes)[0] needs an entry.
    const auto marked = [&] {
        const auto& notes = ws().visual_editor->tips->comment_notes;
        EXPECT_TRUE(notes && notes->size() == 1);
        using Marked = std::vector<std::pair<latex::projection::At, latex::projection::At>>;
        const Range place = range_of("we prove it");
        return *ws().visual_editor->comment_ranges.ranges ==
                   Marked{{latex::projection::At{place.start}, latex::projection::At{place.end}}} &&
               notes && notes->size() == 1 && (*notes)[0].start == place.start &&
               (*notes)[0].end == place.end;
    };
    EXPECT_TRUE(marked());

    // Typing before the thread moves its text; the tint and the note's range go with it.
    select(Range::at(range_of("We show").start));
    // Typed keys go to whatever has the focus, so the visual editor must have it before "Now " is
    // typed.
    run(&Workspace::restore_editor_focus);
    update([&](Context& window) { EXPECT_TRUE(ws().visual_editor->focus.is_focused(window)); });
    type("Now ");
    ASSERT_NE(text().find("Now We show"), std::string::npos);
    EXPECT_TRUE(marked());
    press("ctrl-z");
    EXPECT_TRUE(marked());
}

TEST_F(ReviewTest, ACommentIsWrittenOnTheSelectionAndThenAnswered) {
    open_project();
    open_file("refs.bib");
    press("ctrl-shift-c");
    finish_animations();
    EXPECT_TRUE(shows("Comments go on LaTeX files (.tex, .sty, .cls, .ltx)."));

    open_file("main.tex");
    // An empty range is a caret, which leaves nothing to comment on.
    select(Range::at(3));
    press("ctrl-shift-c");
    finish_animations();
    EXPECT_TRUE(shows("Select the text in main.tex to comment on first."));

    select(range_of("the bound holds"));
    press("ctrl-shift-c");
    EXPECT_EQ(ws().side_panel(), SidePanel::Review);
    EXPECT_TRUE(review().composer->is_focused());
    // Blanks alone write no thread and leave the draft open, so the words typed next still become
    // a comment on the same selection.
    type("   ");
    press("enter");
    EXPECT_TRUE(threads().empty());
    type("Which bound?");
    press("enter");
    ASSERT_EQ(threads().size(), 1);
    EXPECT_EQ(threads()[0].anchor.exact, "the bound holds");
    EXPECT_TRUE(panel_lists("Line 3"));
    EXPECT_EQ(review().selected, threads()[0].id);
    EXPECT_EQ(review().composer->value(), "");

    // The new thread is now the selected one, so the next text goes to it as a reply, and
    // ctrl-enter sends as enter does. The heading leaves the opening message out of its count: two
    // messages make "1 reply".
    type("The one of the lemma.");
    press("ctrl-enter");
    ASSERT_EQ(threads()[0].messages.size(), 2);
    EXPECT_EQ(threads()[0].messages[1].body, "The one of the lemma.");
    EXPECT_EQ(review().notes->texts->size(), 1);
    EXPECT_TRUE(review().notes->texts->at(threads()[0].id.text()).heading.view().ends_with(" · 1 reply"));
}

TEST_F(ReviewTest, TheCaretInAnotherThreadKeepsTheDraftBeingWritten) {
    thread_on("the bound holds", "Which bound?");
    open_project();
    ASSERT_TRUE(tracked());
    select(range_of("we prove it"));
    press("ctrl-shift-c");
    type("Half a thought");
    // The caret lands in the other thread, which would select it if no draft were open. The text
    // would then go out as a reply to that thread; the counts below show that it becomes a thread
    // of its own on "we prove it".
    select(Range::at(range_of("bound").start));
    EXPECT_TRUE(review().live.draft);
    EXPECT_FALSE(review().selected);
    EXPECT_EQ(review().composer->value(), "Half a thought");

    run(&review::submit_comment);
    const auto all = threads();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].messages.size(), 1);
    EXPECT_EQ(all[1].anchor.exact, "we prove it");
}

TEST_F(ReviewTest, AThreadChosenAmongThreadsOnTheSameTextStaysChosen) {
    // Choosing a card puts the caret in its text, where the other threads lie too.
    const auto first = thread_on("the bound holds", "Which bound?");
    const auto second = thread_on("the bound holds", "Which proof?");
    // Overlaps the other two on "the bound" and alone covers "We show", which gives the last step
    // a spot that belongs to one thread.
    const auto third = thread_on("We show that the bound", "Who is we?");
    open_project();
    press("ctrl-shift-r");
    ASSERT_TRUE(tracked());
    // Goes back and forth between two threads with identical places, where the caret's offset
    // cannot tell them apart. The choice has to survive the caret move that it causes.
    for (const auto& id : {second, first, third, second}) {
        run(&review::select_thread, id);
        settle();
        EXPECT_EQ(review().selected, id);
        EXPECT_EQ(review().at_caret, id);
    }
    // The caret moved by the user into text of one thread alone chooses it.
    select(Range::at(range_of("We show").start));
    EXPECT_EQ(review().selected, third);
}

TEST_F(ReviewTest, DeletedTextShowsAsDeletedUntilUndoBringsItBack) {
    thread_on("the bound holds", "Which bound?");
    open_project();
    // Search is opened first to see that the review shortcut takes over the side panel rather than
    // closing it.
    press("ctrl-shift-f");
    EXPECT_EQ(ws().side_panel(), SidePanel::Search);
    press("ctrl-shift-r");
    EXPECT_EQ(ws().side_panel(), SidePanel::Review);
    EXPECT_TRUE(panel_lists("Line 3"));
    ASSERT_TRUE(tracked());
    select(range_of("the bound holds"));
    run(&Workspace::restore_editor_focus);
    // Removes the whole quoted text, yet the thread stays listed. Undo must bring back its range
    // and not just the words, hence the look at the 15 characters from its start.
    press("backspace");
    EXPECT_TRUE(panel_lists("Text deleted"));
    press("ctrl-z");
    EXPECT_TRUE(panel_lists("Line 3"));
    ASSERT_EQ(review().live.shown().size(), 1);
    EXPECT_EQ(text().substr(review().live.shown()[0].second.start, 15), "the bound holds");
}

TEST_F(ReviewTest, ANoteBecomesAThreadAndUndoBringsTheNoteBack) {
    folder.write("paper/main.tex", "Some text. \\todo{check} More.\n");
    open_project();
    open_file("main.tex");
    run(&review::toggle_review);
    EXPECT_TRUE(panel_lists("NOTES IN THE SOURCE"));
    click(center_of("review-convert-0"));
    // One of the two spaces around the note goes with it, so a single space is left between the
    // sentences. The thread is anchored to the text before the note, as nothing was selected.
    EXPECT_EQ(text(), "Some text. More.\n");
    ASSERT_EQ(threads().size(), 1);
    EXPECT_EQ(threads()[0].messages[0].body, "check");
    EXPECT_EQ(threads()[0].anchor.exact, "Some text.");

    run(&Workspace::restore_editor_focus);
    press("ctrl-z");
    EXPECT_EQ(text(), "Some text. \\todo{check} More.\n");
    // Undo reaches the text and not the store, so the note is back while its thread remains.
    EXPECT_EQ(threads().size(), 1);
}

TEST_F(ReviewTest, ANoteChosenInTheHistoryShowsTheEditorAtIt) {
    folder.write("paper/main.tex", "Some text. \\todo{check} More.\n");
    open_project();
    open_file("main.tex");
    run(&Workspace::set_main_view, MainView::History);
    run(&review::toggle_review);
    click(center_of("review-todo-0"));
    EXPECT_EQ(ws().main_view(), MainView::Editor);
    EXPECT_TRUE(ws().source->is_focused());
    // "Some text. " is 11 characters long, so the caret stands right before the note's backslash.
    EXPECT_EQ(ws().source->cursor(), 11u);
}

TEST_F(ReviewTest, ASuggestionIsAppliedInTheFilesLineEnds) {
    const std::string crlf = replace_all(paper, "\n", "\r\n");
    folder.write("paper/main.tex", crlf);
    const size_t at = crlf.find("the bound holds");
    // Captured on the text with "\r\n" that the file holds, while the suggestion below breaks its
    // line with a bare "\n".
    const auto anchor = *Anchor::capture(crlf, Range::sized(at, 15));
    const Author bot{AuthorKind::Agent, "Checker"};
    test_must(store_at(folder / "paper").open(bot, "main.tex", anchor, "Say more.", "the bound\nholds"));
    open_project();
    ASSERT_TRUE(tracked());
    const auto id = threads()[0].id;
    run(&review::apply_suggestion, id);
    // The break inside the suggestion has become "\r\n"; put in as stored, it would leave the file
    // with mixed line ends.
    EXPECT_NE(text().find("the bound\r\nholds.\r\n"), std::string::npos) << text();
    EXPECT_TRUE(threads()[0].suggestion->applied);
    // Asked again with the "\n" form, the target is still found, and its second member is true now
    // that the place reads as suggested.
    const auto target = review::suggestion_target(ws(), id, "the bound\nholds");
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->second);
    EXPECT_EQ(review().notes->texts->at(id.text()).heading.view(), "Checker (agent)");
    EXPECT_FALSE(review().notes->texts->at(id.text()).body.view().contains("Suggests"));
    // The visual editor's tooltip drops the suggestion too.
    const auto& notes = ws().visual_editor->tips->comment_notes;
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), 1);
    EXPECT_EQ((*notes)[0].title, "Checker (agent)");
    EXPECT_FALSE((*notes)[0].body.contains("Suggests")) << (*notes)[0].body;
}

TEST_F(ReviewTest, LeavingTheCommentBoxWithOnlyThePdfShownKeepsTheKeysWorking) {
    const auto id = thread_on("the bound holds", "Which bound?");
    open_project();
    // Gives the later ctrl-shift-c a text to comment on, chosen before the layout changes to the
    // PDF alone.
    select(range_of("we prove it"));
    press("ctrl-3");
    ASSERT_EQ(ws().view().layout, ViewLayout::Pdf);

    press("ctrl-shift-r");
    run(&review::select_thread, id);
    ASSERT_TRUE(review().composer->is_focused());
    // Closes the panel while its comment box has the focus, with no editor in view to take it
    // over. The next shortcut shows that keys still reach the workspace; cancel_draft leaves the
    // box in another way and is followed by the same check.
    press("ctrl-shift-r");
    EXPECT_EQ(ws().side_panel(), SidePanel::None);
    press("ctrl-shift-c");
    EXPECT_EQ(ws().side_panel(), SidePanel::Review);
    ASSERT_TRUE(review().composer->is_focused());
    run(&review::cancel_draft);
    press("ctrl-shift-r");
    EXPECT_EQ(ws().side_panel(), SidePanel::None);
}

TEST_F(ReviewTest, ARewordedPlaceIsConfirmedOnceByTypingInIt) {
    thread_on("We show that the bound holds.", "Which bound?");
    // The words change on disk after the thread was written, so its exact text is gone and the
    // place is a guess, which the panel marks with "reworded?".
    folder.write("paper/main.tex", replace_first(paper, "We show that the bound holds.",
                                                 "We show that the bound always holds."));
    open_project();
    run(&review::toggle_review);
    EXPECT_TRUE(panel_lists("Line 3 · reworded? Check"));
    const auto id = threads()[0].id;
    run(&review::select_thread, id);
    EXPECT_TRUE(panel_lists("Keep here"));
    EXPECT_TRUE(shows("Re-attach"));
    const auto lines = [&] { return lines_of(on_disk(".quorbin/comments/" + id.text() + ".jsonl")); };
    // The one line is the opening of the thread: loading it and guessing its place must write
    // nothing.
    ASSERT_EQ(lines(), 1);

    select(Range::at(range_of("always").start));
    run(&Workspace::restore_editor_focus);
    // Typing inside a guessed place confirms it, which adds one line to the log before any save.
    // The save that follows must not write the same confirmation again.
    type("x");
    EXPECT_EQ(lines(), 2);
    workspace().update([](Workspace& self) { EXPECT_TRUE(self.save_now()); });
    EXPECT_EQ(lines(), 2);
    EXPECT_TRUE(panel_lists("Line 3"));
    EXPECT_FALSE(shows("reworded"));
}

TEST_F(ReviewTest, ATextTypedInAThreadIsKeptWithTheSaveThatClosesItsFile) {
    thread_on("the bound holds", "Which bound?");
    open_project();
    ASSERT_TRUE(tracked());
    select(Range::at(range_of("holds").start));
    run(&Workspace::restore_editor_focus);
    type("still ");
    // The document is closed by this call, so the changed anchor has to be written along with the
    // save. "still " goes in before "holds", inside the thread, and so becomes part of what it
    // quotes.
    update(
        [&](Context& window) { workspace().update([&](Workspace& self) { self.save_and_close(window); }); });
    ASSERT_FALSE(ws().text_document());
    EXPECT_EQ(threads()[0].anchor.exact, "the bound still holds");
}

TEST_F(ReviewTest, TheListPlacesAThreadThroughTheTextItWasWrittenOn) {
    const Path root = folder / "paper";
    const auto git = [&](std::vector<std::string> arguments) {
        // The identity goes in as -c options ahead of the subcommand, where git expects them, so
        // that the commit works on a machine with no git user set up.
        arguments.insert(arguments.begin(), {"-c", "user.name=Ada", "-c", "user.email=ada@example.org"});
        EXPECT_TRUE(core::git::run(arguments, root, core::git::local_time_limit, {}, core::git::Errand::Act));
    };
    git({"init", "-q"});
    git({"add", "main.tex"});
    git({"commit", "-qm", "Start"});
    thread_on("We show that the bound holds.", "Which bound?");
    folder.write("paper/main.tex",
                 replace_first(paper, "We show that the bound holds.", "We show that it holds."));
    const auto project = core::Project::open(root).value();
    const core::review::Store reader(root);
    const auto [listed, unreadable] = review::read_threads(reader, project);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(listed[0].line, 3);
    EXPECT_FALSE(listed[0].fuzzy);
    ASSERT_TRUE(listed[0].base);
    EXPECT_EQ(*listed[0].base, paper);
}

TEST_F(ReviewTest, ThreadsAreMarkedAndAThreadGoneOnDiskIsNotWrittenAgain) {
    // Runs over a line break and contains the second thread's words, so the marks are checked for
    // overlap and for several lines at once.
    const auto first = thread_on("We show that the bound holds.\nThen", "Which bound?");
    thread_on("the bound", "Which one?");
    open_project();
    ASSERT_TRUE(wait_until([&] { return review().live.shown().size() == 2; }));
    const Range first_place = range_of("We show that the bound holds.\nThen");
    run(&review::select_thread, first);
    // The fills come in the order the threads were placed, then the outline of the selected one.
    auto marked = review().decorations.get_ranges();
    ASSERT_EQ(marked.size(), 3);
    EXPECT_EQ(marked[2], first_place);
    // The outline at index 2 must stay last, so just the two fills are sorted. The first place
    // starts at 41 and "the bound" at 54, which settles their order.
    std::ranges::sort(marked.begin(), marked.begin() + 2);
    EXPECT_EQ(marked[0], first_place);
    EXPECT_EQ(marked[1], range_of("the bound"));
    ASSERT_TRUE(review().gutter);
    const auto gutter = review().gutter->get_ranges();
    // This gutter range ends with the first line, before "\nThen", though the thread goes on into
    // the next.
    EXPECT_NE(std::ranges::find(gutter, Range{first_place.start, range_of("\nThen").start}), gutter.end());

    // The log is removed without the workspace's doing and the comments are read again. The typing
    // below then changes text that both threads covered; a leftover entry for the first would be
    // written back by the save, so the count on disk must stay at one.
    must(os::remove_file(ws().project->root() / ".quorbin/comments" / (first.text() + ".jsonl")));
    update([&](Context&) { workspace().update([](Workspace& self) { review::reload_comments(self); }); });
    ASSERT_TRUE(wait_until([&] { return review().threads.size() == 1; }));
    EXPECT_EQ(review().live.shown().size(), 1);
    select(Range::at(range_of("bound holds").start));
    run(&Workspace::restore_editor_focus);
    type("new ");
    workspace().update([](Workspace& self) { EXPECT_TRUE(self.save_now()); });
    EXPECT_EQ(threads().size(), 1);
}

TEST_F(ReviewTest, MarksAndTooltipsFollowTypingThatReachesNoThread) {
    thread_on("the bound holds", "Which bound?");
    thread_on("we prove it", "Again?");
    open_project();
    ASSERT_TRUE(wait_until([&] { return review().live.shown().size() == 2; }));
    // Gives the tooltip's text at an offset, or an empty string when there is none. An answer that
    // is not ready at once also counts as none.
    const auto tooltip_at = [&](size_t offset) {
        std::string card;
        update([&](Context& window) {
            auto answer = review::hovers(review())->hover(ws().source->text(), offset, window);
            if (answer.is_ready())
                if (auto hover = answer.take().value())
                    card = hover->contents.value;
        });
        return card;
    };
    const auto fills = [&] {
        auto ranges = review().decorations.get_ranges();
        std::ranges::sort(ranges);
        return ranges;
    };
    // Kept as a number while the text moves. The four characters of "Now " take "we prove it" from
    // 76 to 80, and 76 is then the "h" of "Then", which must show no tooltip.
    const size_t old_place = range_of("we prove it").start;

    // Typing before both threads moves their marks in the editor, and their tooltips with them.
    select(Range::at(range_of("We show").start));
    run(&Workspace::restore_editor_focus);
    type("Now ");
    EXPECT_EQ(fills(), (std::vector{range_of("the bound holds"), range_of("we prove it")}));
    EXPECT_TRUE(tooltip_at(range_of("we prove it").start + 1).contains("Again?"));
    EXPECT_FALSE(tooltip_at(old_place).contains("Again?"));

    // Typing inside one marks it again, over its longer text, and outlines it: the caret selects it.
    select(Range::at(range_of("bound holds").start));
    type("upper ");
    const Range longer = range_of("the upper bound holds");
    // The longer range comes twice, as fill and as outline, and sorting puts the two side by side.
    EXPECT_EQ(fills(), (std::vector{longer, longer, range_of("we prove it")}));
    EXPECT_TRUE(tooltip_at(range_of("upper").start).contains("Which bound?"));
}

TEST_F(ReviewTest, AProjectReplaceMovesAGuessedPlaceWithoutConfirmingIt) {
    thread_on("We show that the bound holds.", "Which bound?");
    folder.write("paper/main.tex", replace_first(paper, "We show that the bound holds.",
                                                 "We show that the bound always holds."));
    open_project();
    ASSERT_TRUE(tracked());
    ASSERT_TRUE(review().live.tracked()[0].fuzzy);
    const auto id = threads()[0].id;
    const auto lines = [&] { return lines_of(on_disk(".quorbin/comments/" + id.text() + ".jsonl")); };

    dispatch(search::FindInProject{});
    type("always");
    advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(wait_until([&] { return std::holds_alternative<search::Done>(ws().search->status); }));
    ws().search->replace_input.update([](InputBaseState& field) {
        field.change_text(TextReplacement::whole("surely"), ChangeOptions::start_over());
    });
    // Asks first, so the replacement waits for the click on the button of the question.
    run(&search::ask_replace_all);
    finish_animations();
    click(find_text("Replace all")->center());
    ASSERT_TRUE(wait_until([&] { return text().contains("surely"); }));
    ASSERT_EQ(review().live.shown().size(), 1);
    EXPECT_EQ(text().substr(review().live.shown()[0].second.start, 36),
              "We show that the bound surely holds.");
    // Typing in a guessed place would confirm it, but a replace across the project must leave it a
    // guess. The log therefore keeps its single line even after the save.
    EXPECT_TRUE(review().live.tracked()[0].fuzzy);
    workspace().update([](Workspace& self) { EXPECT_TRUE(self.save_now()); });
    EXPECT_EQ(lines(), 1);
}

TEST_F(ReviewTest, ADeletedThreadLeavesTheReviewButKeepsItsFile) {
    const auto id = thread_on("we prove it", "Again?");
    thread_on("the bound holds", "Which bound?");
    open_project();
    ASSERT_TRUE(wait_until([&] { return review().live.shown().size() == 2; }));
    press("ctrl-shift-r");
    ASSERT_TRUE(panel_lists("Again?"));
    // Asks before it deletes, hence the click on "Delete". The thread then leaves the store's
    // list, while its log and message stay on disk.
    run(&review::delete_comment, id);
    finish_animations();
    click(find_text("Delete")->center());
    EXPECT_EQ(review().live.shown().size(), 1);
    EXPECT_EQ(threads().size(), 1);
    EXPECT_TRUE(on_disk(".quorbin/comments/" + id.text() + ".jsonl").contains("Again?"));

    // Read again from disk, it stays out of the list, and nothing can be added to it.
    update([&](Context&) { workspace().update([](Workspace& self) { review::reload_comments(self); }); });
    ASSERT_TRUE(wait_until([&] { return review().threads.size() == 1; }));
    redraw();
    EXPECT_TRUE(shows("Which bound?"));
    EXPECT_FALSE(shows("Again?"));
    // A deleted thread's log must not be taken for one that cannot be read.
    EXPECT_TRUE(review().unreadable.empty());
    EXPECT_FALSE(store().reply(id, {AuthorKind::Person, "Grace"}, "Why not?"));
}

// A received project may hold thousands of threads, and a thread thousands of replies: the panel draws what
// is in view, so that the rest costs it nothing.
TEST_F(ReviewTest, ThePanelDrawsOnlyTheThreadsAndRepliesInView) {
    const auto long_thread = thread_on("We show", "The first of many");
    std::string replies;
    // The replies are added to the log in one write, which spares 2000 calls to the store. Each is
    // timed one later than the one before, so "Reply 0" comes first.
    for (int reply = 0; reply < 2000; ++reply) {
        replies += core::review::line({.at = 4'000'000'000'000u + static_cast<core::review::Timestamp>(reply),
                                       .action = core::review::Event::Reply{{AuthorKind::Person, "Ada"},
                                                                            fmt::format("Reply {}", reply)}});
    }
    const Path log = store_at(folder / "paper").log(long_thread);
    must(os::write_file(log, must(os::read_file(log)) + replies));
    for (int thread = 0; thread < 300; ++thread)
        thread_on("Then we prove it again.", fmt::format("Thread {}", thread));
    thread_on("\\end{document}", "The last one");
    open_project();
    press("ctrl-shift-r");
    ASSERT_TRUE(panel_lists("Reply 0"));
    EXPECT_FALSE(shows("Reply 1999"));
    EXPECT_FALSE(shows("Thread 299"));
    // With 302 threads and 2000 replies in the project, fewer than 200 drawn texts shows that most
    // were left out.
    EXPECT_LT(texts().size(), 200u);

    // Scrolled to the end, it draws the last thread, and not the first.
    review().panel_list.scroll_to({review().panel_list.item_count() - 1, 0});
    ASSERT_TRUE(panel_lists("The last one"));
    EXPECT_FALSE(shows("Reply 0"));
    EXPECT_LT(texts().size(), 200u);
    // A press on a card that came into view selects it.
    click(find_text("The last one")->center());
    ASSERT_TRUE(review().selected);
    // Looks the selected id up in the store, to be sure that the click reached the card now drawn
    // there and not one from before the scrolling.
    EXPECT_EQ(must(store().thread(*review().selected)).messages.front().body, "The last one");
    redraw();
    EXPECT_TRUE(shows("Reply"));
}

TEST_F(ReviewTest, MarksFollowTheFirstEditingCommandAfterTheFileOpens) {
    // Adds an empty line for the heading to go on. The anchors still come from `paper`, so they
    // must be found in a text one character longer.
    folder.write("paper/main.tex", replace_first(paper, "We show", "\nWe show"));
    thread_on("We show that", "Who?");
    thread_on("we prove it", "Again?");
    open_project();
    ASSERT_TRUE(wait_until([&] { return review().live.shown().size() == 2; }));
    select(Range::at(range_of("\nWe show").start));
    run(&Workspace::restore_editor_focus);
    // Makes the first edit after opening a command rather than typing, ahead of both threads, so
    // places and marks have to move with it.
    press("ctrl-alt-1");
    ASSERT_TRUE(text().contains("\\section{}\nWe show"));
    std::vector<Range> places;
    for (const auto& [id, range] : review().live.shown())
        places.push_back(range);
    // The order of the places does not matter here, so they are sorted to match `want`, which
    // follows the text.
    std::ranges::sort(places);
    const std::vector want{range_of("We show that"), range_of("we prove it")};
    EXPECT_EQ(places, want);
    auto fills = review().decorations.get_ranges();
    std::ranges::sort(fills);
    EXPECT_EQ(fills, want);
    EXPECT_FALSE(review().selected);
}

}  // namespace
}  // namespace quorbin::application
