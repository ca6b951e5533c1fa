/*
 * Drives the history feature through an open workspace, and checks both what lands in the store on
 * disk and what the history view shows. The fixture opens a project and waits for the version that
 * opening it records, so each test starts from one version. Tests add versions by autosaving, by
 * recording with a chosen reason or by changing files from outside, then poll the store, since
 * recordings run as tasks of their own. View tests open the panel, select a version and wait for
 * its diff before reading the screen. The store lists versions oldest first, the panel newest
 * first.
 */
#include "../workspace_fixture.h"
#include "app/common/workspace_actions.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "app/workspace/history/panel.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "core/history/store.h"
#include "core/review/store.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;
using core::history::Reason;
using core::history::Version;
using tamsi::base::input::InputBaseState;

/// A main document whose body is `body`.
std::string main_text(std::string_view body) {
    // The doubled braces are fmt's escape for single ones. The body starts on the file's second
    // line, which the caret test below counts on.
    return fmt::format("\\documentclass{{article}}\n{}\n", body);
}

std::string numbered_lines(size_t count, size_t changed = 0) {
    std::string text;
    for (size_t line = 1; line <= count; ++line)
        text += line == changed ? "changed\n" : fmt::format("line {}\n", line);
    return text;
}

class HistoryTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        // The file has to be there before the project opens, so that the opening's version holds
        // it.
        folder.write("paper/main.tex", main_text("one"));
        open_project();
        // Waiting here keeps the opening's recording from landing in the middle of a test and
        // upsetting its counts.
        ASSERT_TRUE(recorded(1));
    }

    core::history::Store store() const { return core::history::Store(folder / "paper"); }
    // A store that can't be read counts as one without versions, so a wait on the count polls on
    // instead of stopping at the error.
    std::vector<Version> versions() const { return store().versions().value_or(std::vector<Version>()); }
    std::vector<Reason> reasons() const {
        std::vector<Reason> found;
        for (const auto& version : versions())
            found.push_back(version.why);
        return found;
    }
    // The count has to be equal, not just reached: a poll that finds a version too many doesn't
    // succeed.
    [[nodiscard]] bool recorded(size_t count) {
        return wait_until([&] { return versions().size() == count; });
    }
    /// The text of `path` in the version at `index`, oldest first.
    std::string recorded_text(size_t index, std::string_view path) const {
        // An index past the newest version throws. A path that the version doesn't hold gives
        // "<absent>", which tells it apart from a file recorded empty.
        const auto all = versions();
        const auto& files = all.at(index).files;
        const auto blob = files.find(path);
        return blob == files.end() ? "<absent>" : store().read_bytes(blob->second).value();
    }

    // Replaces the whole text of the editor and moves the clock past the pause before an autosave.
    // main.tex must be the open file, since that is the one read back from disk. The text may be
    // on disk well before history records it as a version.
    void edit_and_autosave(std::string_view text) {
        workspace()->source.update([&](InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(text), ChangeOptions::program());
        });
        settle();
        advance(600ms);
        ASSERT_TRUE(wait_until([&] { return on_disk("main.tex") == text; }));
    }

    // The same action closes the history when it is already shown, so call this only while it is
    // closed. The panel can exist before its list is read, hence the wait for both.
    void show_history() {
        dispatch(ShowHistory{});
        ASSERT_TRUE(wait_until([&] { return panel() && !panel()->versions.empty(); }));
    }
    // Null while the history isn't shown, so check it before the panel is known to be open.
    const history::Panel* panel() const { return ws().history->panel.get(); }
    // `index` counts from the newest version, the other way round from versions(): with three
    // versions, select(0) picks what versions() has at 2. The history must already be shown.
    void select(size_t index) {
        workspace().update([&](Workspace& self) { history::select_version(self, index); });
        // Text and bounds can be read only once the diff is both worked out and on screen.
        ASSERT_TRUE(wait_until([&] {
            return panel()->diff.on_screen() &&
                   std::holds_alternative<history::Diff::Ready>(panel()->diff.state);
        }));
        finish_animations();
    }
    /// Shows the history, with the version a compile recorded among three or more, and selects that version.
    void select_compiled_version() {
        show_history();
        ASSERT_TRUE(wait_until([&] { return panel()->versions.size() >= 3; }));
        const auto& listed = panel()->versions;
        // The distance from the start of the list is its size when no version has this reason, and
        // the assertion below stops that from being used as an index.
        const size_t older =
            std::ranges::find(listed, Reason::Compiled,
                              [](const history::Entry& entry) { return entry.version.why; }) -
            listed.begin();
        ASSERT_LT(older, listed.size());
        select(older);
    }
    // Needs a selected version whose file can be restored. The first click only opens the
    // question, and nothing is restored until the second one answers it.
    void restore_and_confirm() {
        click(center_of("restore-file"));
        finish_animations();
        ASSERT_TRUE(shows("History records the current text first"));
        click_text("Restore");
    }
};

// Covers both sides of the limit: saves soon after a recording wait for the five minutes to pass,
// and a save after them records without waiting.
TEST_F(HistoryTest, SavesRecordAnEditedVersionAtMostEveryFiveMinutes) {
    EXPECT_EQ(reasons(), std::vector{Reason::Opened});
    edit_and_autosave(main_text("two"));
    edit_and_autosave(main_text("three"));
    // Each autosave above moved the clock 600 ms, so 290 s more make 291.2 s, short of the 300.
    // The next 10 s make 301.2 s and pass it.
    advance(290s);
    settle();
    EXPECT_EQ(versions().size(), 1u);
    advance(10s);
    ASSERT_TRUE(recorded(2));
    EXPECT_EQ(reasons(), (std::vector{Reason::Opened, Reason::Edited}));
    // The delayed version holds the text as it is when recorded, so "two" appears in no version.
    EXPECT_EQ(recorded_text(1, "main.tex"), main_text("three"));

    // Long after the last recording, a save records at once.
    advance(301s);
    edit_and_autosave(main_text("four"));
    ASSERT_TRUE(recorded(3));
    EXPECT_EQ(recorded_text(2, "main.tex"), main_text("four"));
}

// Two versions must come of one outside change, or the text that the editor had saved but history
// had not yet recorded would be lost under the new one.
TEST_F(HistoryTest, AnOutsideChangeRecordsTheEditorsTextAndThenTheDisks) {
    edit_and_autosave(main_text("ours"));
    // The editor's own write has to be through the watcher first, so that what it reports next is
    // only the outside change.
    ASSERT_TRUE(watcher_settles());
    folder.write("paper/main.tex", main_text("theirs"));
    // Both outside writes end up in the same version: the opening, the editor's text and the
    // disk's make three.
    folder.write("paper/new.tex", "new\n");
    ASSERT_TRUE(watcher_settles([&] { return versions().size() == 3; }));
    EXPECT_EQ(reasons(), (std::vector{Reason::Opened, Reason::Edited, Reason::Edited}));
    EXPECT_EQ(recorded_text(1, "main.tex"), main_text("ours"));
    // The version of the editor's text shows the project as it stood before the change, so the new
    // file isn't in it.
    EXPECT_EQ(recorded_text(1, "new.tex"), "<absent>");
    EXPECT_EQ(recorded_text(2, "main.tex"), main_text("theirs"));
    EXPECT_EQ(recorded_text(2, "new.tex"), "new\n");
}

// Makes recordings fail twice in a row, then succeed, then fail again. The first two failures give
// one alert and the last gives the second, because the success between them ends the run.
TEST_F(HistoryTest, ARunOfFailedRecordingsIsToldOnce) {
    std::vector<std::string> alerts;
    // The subscription lasts as long as this object, so it has to stay in scope for the whole
    // test.
    const Subscription heard =
        subscribe<Alert>(workspace(), [&](const Alert& alert) { alerts.push_back(alert.message.str()); });
    auto record_and_wait = [&] {
        bool done = false;
        workspace().update([&](Workspace& self) {
            // The outcome of the recording is dropped and only its end is noted, so this helper
            // serves for recordings that fail as well as for those that succeed.
            spawn([task = history::record(self, Reason::Edited), &done] mutable -> Task<> {
                co_await std::move(task);
                done = true;
            }).detach();
        });
        ASSERT_TRUE(wait_until([&] { return done; }));
    };
    // A success ends a run of failures, and the opening's recording settles only after its version is on
    // disk: a recording of the test's own, which takes the store's lock after it, settles after it too. The
    // opening wrote only below .quorbin, for which the watcher records nothing, perhaps before the watch was
    // set up: no batch need come of it.
    record_and_wait();
    ASSERT_TRUE(alerts.empty());
    const history::History& history = *ws().history;
    // A recording that the watcher starts on its own could add a failure or end the run between
    // the steps below, so none may be waiting or under way.
    ASSERT_TRUE(wait_until([&] {
        return ws().disk_sync->is_watching() && !history.pending.is_pending() && !history.recording_outside &&
               !history.outside;
    }));
    const Path history_dir = folder / "paper/.quorbin/history";
    // A plain file in place of the history folder makes every recording fail, as nothing can be
    // created below it.
    ASSERT_TRUE(os::remove_all(history_dir));
    folder.write("paper/.quorbin/history", "not a folder");
    record_and_wait();
    record_and_wait();
    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
    EXPECT_TRUE(alerts[0].starts_with("History couldn't record a version: ")) << alerts[0];

    // With the file gone, the next recording can create the folder again and succeed.
    ASSERT_TRUE(os::remove_file(history_dir));
    record_and_wait();
    // The success just now created the folder, which has to go before a file can take its name.
    ASSERT_TRUE(os::remove_all(history_dir));
    folder.write("paper/.quorbin/history", "not a folder");
    record_and_wait();
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(HistoryTest, TheViewComparesAVersionWithTheDiskAroundEachChange) {
    folder.write("paper/notes.tex", numbered_lines(20));
    // Recording by hand gives the version the reason Compiled and puts notes.tex in it, with no
    // compile run.
    workspace().update([](Workspace& self) { history::record(self, Reason::Compiled).detach(); });
    ASSERT_TRUE(recorded(2));
    folder.write("paper/notes.tex", numbered_lines(20, 10));
    ASSERT_TRUE(watcher_settles([&] { return versions().size() == 3; }));
    show_history();
    ASSERT_TRUE(wait_until([&] { return panel()->versions.size() == 3; }));
    // The last entry is the oldest, the one from the opening. It has nothing before it to be
    // compared with, so its summary names what it starts with, while the next one names what was
    // added.
    EXPECT_EQ(history::summary(panel()->versions.back(), true), "Starts with: main.tex");
    EXPECT_EQ(history::summary(panel()->versions[1], false), "+notes.tex");

    // The open file stays the one compared while the version holds it.
    select(1);
    EXPECT_EQ(panel()->file, "main.tex");
    workspace().update([](Workspace& self) { history::select_file(self, "notes.tex"); });
    // The diff of the newly chosen file is worked out after the call returns, and restorable() has
    // a value once it is there and differs from the disk.
    ASSERT_TRUE(wait_until([&] { return panel()->restorable().has_value(); }));
    finish_animations();
    EXPECT_TRUE(shows("Red lines were in this version; green lines were added since."));
    EXPECT_TRUE(shows("\u22ef 6 unchanged lines"));
    EXPECT_TRUE(shows("\u22ef 7 unchanged lines"));
    EXPECT_TRUE(shows("line 10"));
    EXPECT_TRUE(shows("changed"));
    EXPECT_TRUE(panel()->restorable());

    // The newest version holds the file as it is now.
    select(0);
    // With the same text on both sides there is nothing to restore, so restorable() is empty too.
    EXPECT_TRUE(shows("This file is the same now as in this version."));
    EXPECT_TRUE(shows("No differences to show."));
    EXPECT_FALSE(panel()->restorable());

    // Dispatched a second time, the action goes back to the editor and drops the panel.
    dispatch(ShowHistory{});
    EXPECT_EQ(ws().main_view(), MainView::Editor);
    EXPECT_FALSE(ws().history->panel);
}

TEST_F(HistoryTest, InANarrowWindowTheListOfVersionsGivesWayToTheFile) {
    resize({760, 700});
    show_history();
    select(0);
    constexpr std::string_view status = "This file is the same now as in this version.";
    ASSERT_TRUE(find_text(status));

    // The status line keeps room for its words, with the restore button beside or below it.
    const Bounds versions = bounds_of("versions");
    // Dereferencing is fine because the assertion above has already found this text.
    const Bounds line = *find_text(status);
    const Bounds restore = bounds_of("restore-file");
    EXPECT_LT(versions.width(), 300);
    EXPECT_GT(line.width(), 120);
    // The button must start to the right of the list and end within the 760 pixels of the window.
    EXPECT_GE(restore.left(), versions.right());
    EXPECT_LE(restore.right(), 760);
}

// With 91 files the row of file buttons could fill the view. It has to scroll instead, keep the
// compared file in sight and leave the diff most of the height.
TEST_F(HistoryTest, ABooksManyFilesLeaveTheHeightToTheChangesAndKeepTheirPlaces) {
    resize({1600, 1000});
    auto path = [](int file) {
        // The number is padded to two digits and the part has one, so the order by name is also
        // the order by number.
        return fmt::format("chapters/part-{}/section-{:02}-results.tex", file / 10, file);
    };
    // The 90 files take places 0 to 89 in the order of names, and main.tex, which sorts after
    // "chapters/", takes place 90.
    for (int file = 0; file < 90; ++file)
        folder.write("paper/" + path(file), numbered_lines(30));
    workspace().update([](Workspace& self) { history::record(self, Reason::Compiled).detach(); });
    ASSERT_TRUE(recorded(2));
    folder.write("paper/" + path(70), numbered_lines(30, 15));
    ASSERT_TRUE(watcher_settles([&] { return versions().size() == 3; }));
    show_history();
    ASSERT_TRUE(wait_until([&] { return panel()->versions.size() == 3; }));

    // The open file is compared first, and its button, the last of the book's, is scrolled into the rows.
    select(0);
    ASSERT_EQ(panel()->file, "main.tex");
    const Bounds files = bounds_of("history-files");
    EXPECT_TRUE(files.contains(center_of(ElementId("history-file", 90))))
        << "the compared file is out of sight";
    EXPECT_FALSE(files.contains(center_of(ElementId("history-file", 0))));

    select(1);
    const std::string near_the_end = path(88);
    const auto before = find_text(near_the_end);
    // Two searches that both find nothing would compare equal, so the text must be found before
    // its place is compared.
    ASSERT_TRUE(before);
    select(0);
    EXPECT_EQ(find_text(near_the_end), before) << "the file changed in the newest version went first";

    workspace().update([&](Workspace& self) { history::select_file(self, path(70)); });
    select(1);
    ASSERT_TRUE(wait_until([&] { return find("history-diff").has_value(); }));
    EXPECT_GT(bounds_of("history-diff").height(), 600);
}

// Checks the order around a restore: the current text is recorded first, then the old text goes in
// as a single edit and is saved, then that result is recorded.
TEST_F(HistoryTest, RestoringTheOpenFileIsOneEditBetweenTwoRecordings) {
    edit_and_autosave(main_text("two"));
    show_history();
    ASSERT_TRUE(wait_until([&] { return panel()->versions.size() == 2; }));
    // Of the two versions listed, 1 is the older, the one from the opening with "one" as its body.
    select(1);
    restore_and_confirm();
    ASSERT_TRUE(appears("Restored main.tex from"));
    EXPECT_EQ(text(), main_text("one"));
    EXPECT_EQ(on_disk("main.tex"), main_text("one"));
    const auto all = reasons();
    // Counts from the newest end, so a further version before the last two would not upset the
    // checks.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.back(), Reason::Restored);
    EXPECT_EQ(recorded_text(all.size() - 1, "main.tex"), main_text("one"));
    // The text before the restore is the newest version but one.
    EXPECT_EQ(recorded_text(all.size() - 2, "main.tex"), main_text("two"));

    // A single undo brings back the whole text, which shows that the restore went in as one edit.
    workspace()->source.update(
        [](InputBaseState& editor) { editor.replay_history(tamsi::base::input::HistoryDirection::Undo); });
    EXPECT_EQ(text(), main_text("two"));
}

TEST_F(HistoryTest, RestoringTheOpenFileKeepsTheCaretOnItsLine) {
    // The version has a line fewer above the caret, and the lines below it differ.
    edit_and_autosave(main_text(numbered_lines(60)));
    workspace().update([](Workspace& self) { history::record(self, Reason::Compiled).detach(); });
    ASSERT_TRUE(recorded(2));
    std::string now = main_text("inserted\n" + numbered_lines(60, 50));
    edit_and_autosave(now);
    WorkspaceFixture::select(Range::at(now.find("line 21") + 3));

    // A fatal assertion in a helper ends only the helper, so without this check the test would go
    // on to restore some other version.
    ASSERT_NO_FATAL_FAILURE(select_compiled_version());
    restore_and_confirm();
    ASSERT_TRUE(appears("Restored main.tex from"));
    const std::string restored = main_text(numbered_lines(60));
    ASSERT_EQ(text(), restored);
    // Line 23 of the file, where the caret was, holds "line 22" now.
    EXPECT_EQ(ws().source->cursor(), restored.find("line 22") + 3);
}

TEST_F(HistoryTest, ARestoreMovesAGuessedCommentPlaceWithoutConfirmingIt) {
    const std::string before = main_text("We show that the bound surely holds.");
    const std::string after = main_text("We show that the bound always holds.");
    edit_and_autosave(before);
    workspace().update([](Workspace& self) { history::record(self, Reason::Compiled).detach(); });
    ASSERT_TRUE(recorded(2));
    edit_and_autosave(after);
    // Written on a text that neither version has, so its place in each is a guess.
    const std::string written = main_text("We show that the bound holds.");
    const std::string words = "We show that the bound holds.";
    // The anchor is taken from a text that is neither saved nor recorded. It lacks the word that
    // each of the two versions has before "holds", so it fits neither exactly.
    const auto anchor =
        core::review::Anchor::capture(written, Range::sized(written.find(words), words.size()));
    ASSERT_TRUE(anchor);
    // This writes to the review store on disk, behind the workspace's back, so the comments have
    // to be reloaded before the editor shows this one.
    ASSERT_TRUE(core::review::Store(folder / "paper")
                    .open({core::review::AuthorKind::Person, "Grace"}, "main.tex", *anchor, "Which bound?"));
    workspace().update([](Workspace& self) { review::reload_comments(self); });
    ASSERT_TRUE(wait_until([&] { return !ws().review->live.shown().empty(); }));
    ASSERT_TRUE(ws().review->live.tracked()[0].fuzzy);

    ASSERT_NO_FATAL_FAILURE(select_compiled_version());
    restore_and_confirm();
    ASSERT_TRUE(appears("Restored main.tex from"));
    ASSERT_EQ(text(), before);
    const auto shown = ws().review->live.shown();
    ASSERT_EQ(shown.size(), 1u);
    // The comment must start at its sentence in the restored text too, though the word inside the
    // sentence has changed back.
    EXPECT_EQ(shown[0].second.start, before.find("We show"));
    EXPECT_TRUE(ws().review->live.tracked()[0].fuzzy);
}

/// A file's name, and how the notices show it.
struct Named {
    std::string name;
    std::string shown;

    // GoogleTest calls this to print the parameter. The shown form keeps a line break in the name
    // from splitting the output.
    friend void PrintTo(const Named& named, std::ostream* out) { *out << named.shown; }
};

class ClosedFileRestore : public HistoryTest, public testing::WithParamInterface<Named> {};

TEST_P(ClosedFileRestore, WritesItsRecordedBytes) {
    const std::string& name = GetParam().name;
    // The byte E9 is a Latin-1 letter and not valid UTF-8 here, and the line ends in CRLF.
    // Decoding the text or changing its line ends on the way through the store would alter these
    // bytes.
    const std::string latin = "caf\xE9\r\n";
    folder.write("paper/" + name, latin);
    workspace().update([](Workspace& self) { history::record(self, Reason::Compiled).detach(); });
    ASSERT_TRUE(recorded(2));
    // Deleting the file makes a third version without it, so the one that holds it is at 1 in the
    // panel.
    ASSERT_TRUE(os::remove_file(folder / "paper" / name));
    ASSERT_TRUE(watcher_settles([&] { return versions().size() == 3; }));
    show_history();
    select(1);
    workspace().update([&](Workspace& self) { history::select_file(self, name); });
    ASSERT_TRUE(wait_until([&] { return panel()->restorable().has_value(); }));
    finish_animations();
    restore_and_confirm();
    ASSERT_TRUE(appears(fmt::format("Restored {} from", GetParam().shown)));
    EXPECT_EQ(on_disk(name), latin);
}

INSTANTIATE_TEST_SUITE_P(Names, ClosedFileRestore,
                         testing::Values(Named{"latin.tex", "latin.tex"},
                                         Named{"two\nlines.tex", "two\u23CElines.tex"}));

// Before a file is overwritten, its current text has to be recorded. If that fails the write must
// not happen, and the error must say why.
TEST_F(HistoryTest, NothingIsWrittenOverTextThatHistoryCannotHold) {
    folder.write("paper/notes.tex", "short\n");
    // One byte over the limit is the smallest text that is too large to be recorded.
    const std::string large(core::text_file::size_limit + 1, 'x');
    folder.write("paper/large.tex", large);
    ASSERT_TRUE(watcher_settles([&] { return versions().size() == 2; }));
    std::optional<Result<>> outcome;
    bool written = false;
    auto restore = [&](std::string path) {
        outcome.reset();
        workspace().update([&](Workspace& self) {
            // Takes the place of the real write: it only notes that it was reached and reports
            // success, so no file changes.
            auto write = [&written](Workspace&, Context&) {
                written = true;
                return Task<Result<>>::ready();
            };
            spawn([task = history::restore_recorded(self, path, write), &outcome] mutable -> Task<> {
                outcome = co_await std::move(task);
            }).detach();
        });
        ASSERT_TRUE(wait_until([&] { return outcome.has_value(); }));
    };
    restore("large.tex");
    EXPECT_FALSE(written);
    ASSERT_FALSE(*outcome);
    EXPECT_TRUE(outcome->error().chain().starts_with("History couldn't record the current text first: "))
        << outcome->error().chain();
    // A failed restore must not leave its path marked as being restored.
    EXPECT_TRUE(ws().history->restoring.empty());

    // The large file is still in the project, but it stops only its own restore, not that of a
    // file that history can hold.
    restore("notes.tex");
    EXPECT_TRUE(written);
    EXPECT_TRUE(*outcome);
}

TEST_F(HistoryTest, ALabelIsTrimmedAndAnEmptyOneIsRefused) {
    // No version is selected yet, so the action opens the history and asks for one first.
    dispatch(LabelVersion{});
    EXPECT_EQ(ws().main_view(), MainView::History);
    EXPECT_TRUE(shows("Pick the version to label"));
    ASSERT_TRUE(wait_until([&] { return panel() && !panel()->versions.empty(); }));
    finish_animations();

    click(center_of("label-version"));
    finish_animations();
    press("ctrl-a");
    type("   ");
    press("enter");
    finish_animations();
    EXPECT_TRUE(shows("Type a label."));
    // The refused dialog stays open with the blanks still in its field, so they are selected and
    // typed over.
    press("ctrl-a");
    type("  Sent to the journal  ");
    press("enter");
    // Only the opening's version exists here, so the store's oldest version is the one labelled.
    ASSERT_TRUE(wait_until([&] { return !versions().front().labels.empty(); }));
    EXPECT_EQ(versions().front().labels, std::vector<std::string>{"Sent to the journal"});
    ASSERT_TRUE(appears("Sent to the journal"));
}

}  // namespace
}  // namespace quorbin::application
