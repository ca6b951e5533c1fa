#include "../workspace_fixture.h"
#include "app/common/workspace_actions.h"
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "core/git/command.h"
#include "core/history/store.h"
#include "support/strings.h"
#include "tamsi/base/input/state.h"
#include "testing/processes.h"

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;
using git::Change;
using git::FileStatus;
using git::Tab;
using Names = std::vector<std::string>;

class GitViewTest : public WorkspaceFixture {
protected:
    // Only the repositories' own settings count, so that who runs the tests does not matter.
    test::ScopedVariable global_settings{"GIT_CONFIG_GLOBAL", "/dev/null"};
    test::ScopedVariable system_settings{"GIT_CONFIG_NOSYSTEM", "1"};

    /// Git as the user runs it outside the program.
    std::string git(Names arguments, std::string_view where = "paper") {
        auto printed = core::git::run(std::move(arguments), folder / where, core::git::local_time_limit, {},
                                      core::git::Errand::Act);
        EXPECT_TRUE(printed) << (printed ? "" : printed.error().message());
        return printed.value_or("");
    }
    void identify(std::string_view where = "paper") {
        git({"config", "user.name", "Ada"}, where);
        git({"config", "user.email", "ada@example.com"}, where);
    }
    /// A repository with one commit of main.tex and the given files.
    void start_repository(std::vector<std::string> files = {}) {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        for (const auto& file : files)
            folder.write("paper/" + file, file + "\n");
        git({"init", "--initial-branch=main"});
        identify();
        git({"add", "-A"});
        git({"commit", "-m", "Start"});
    }

    const git::Repository& repository() const { return *ws().git; }
    const git::Panel* panel() const { return repository().panel.get(); }
    const core::git::Status* status() const {
        const auto* repo = repository().state.repo();
        return repo ? &repo->status : nullptr;
    }
    void show_git() {
        update(
            [&](Context& window) { workspace().update(&Workspace::set_main_view, MainView::Git, window); });
        ASSERT_TRUE(wait_until([&] { return panel() && status(); }));
        finish_animations();
    }
    void reread() {
        workspace().update([](Workspace& self) { git::reload_git(self); });
        ASSERT_TRUE(wait_until([&] { return !repository().task.is_pending(); }));
        finish_animations();
    }
    /// Puts `text` in one of the view's boxes, as typed in one go.
    static void fill(const Entity<tamsi::base::input::InputBaseState>& box, std::string_view text) {
        box.update([&](tamsi::base::input::InputBaseState& state) {
            state.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        });
    }
    void write_message(std::string_view text) { fill(panel()->message, text); }
    /// Takes the user's name and email address out of the repository's settings.
    void forget_identity() {
        git({"config", "--unset", "user.name"});
        git({"config", "--unset", "user.email"});
    }
    /// Commits a change of main.tex in the project opened, and whether the form that asks who commits shows.
    bool commit_asks_who() {
        open_project();
        folder.write("paper/main.tex", "\\documentclass{book}\n");
        show_git();
        write_message("Book");
        click_on("git-commit");
        return appears("Who are you?");
    }
    void click_on(ElementId id) {
        click(center_of(id));
        finish_animations();
    }
};

TEST_F(GitViewTest, CommitsTheTickedFilesAndLeavesTheRestAsItWas) {
    start_repository({"a.tex", "b.tex", "old.tex"});
    open_project();
    folder.write("paper/a.tex", "changed\n");
    folder.write("paper/b.tex", "changed\n");
    folder.write("paper/staged.tex", "staged\n");
    git({"add", "staged.tex"});
    git({"mv", "old.tex", "new.tex"});
    show_git();
    ASSERT_EQ(status()->files.size(), 4u);
    EXPECT_TRUE(shows("Changes •"));
    EXPECT_TRUE(shows("old.tex \u2192 new.tex"));

    click_on(ElementId("git-include", "staged.tex"));
    EXPECT_TRUE(shows("Commit 3 of 4"));
    click_on("git-commit");
    EXPECT_TRUE(shows("Write a commit message first."));

    write_message("  Tighten the argument  ");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 3 files."));
    EXPECT_EQ(git({"log", "-1", "--format=%s"}), "Tighten the argument\n");
    EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=no"}), "A  staged.tex\n");
    EXPECT_EQ(panel()->message->value(), "");
}

TEST_F(GitViewTest, WithoutAnIdentityTheFormStoresOneForThisRepository) {
    start_repository();
    forget_identity();
    ASSERT_TRUE(commit_asks_who());
    fill(panel()->identity->name, "Ada");
    for (const char* wrong : {"ada", "@example.com", "ada@", "ada @example.com"}) {
        fill(panel()->identity->email, wrong);
        click_on("git-identity-save");
        EXPECT_TRUE(shows("Enter an email address, like")) << wrong;
    }
    fill(panel()->identity->email, "ada@example.com");
    // Typed into last, the field held the focus, and goes with the form: Escape still leaves the view.
    panel()->identity->email.update([](auto& box) { box.focus(); });
    finish_animations();
    ASSERT_TRUE(panel()->identity->email->is_focused());
    click_on("git-identity-save");
    ASSERT_TRUE(appears("Committed 1 file."));
    EXPECT_EQ(git({"config", "--local", "user.email"}), "ada@example.com\n");
    EXPECT_EQ(git({"log", "-1", "--format=%an %s"}), "Ada Book\n");
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);
}

TEST_F(GitViewTest, TheIdentitySavedFromTheKeyboardLeavesTheKeysToTheWorkspace) {
    start_repository();
    forget_identity();
    ASSERT_TRUE(commit_asks_who());
    fill(panel()->identity->name, "Ada");
    panel()->identity->email.update([](auto& box) {
        box.change_text(TextReplacement::whole("ada@example.com"), ChangeOptions::start_over());
        box.focus();
    });
    finish_animations();
    // Tab goes on to "Save and commit", which goes with the form.
    press("tab");
    ASSERT_FALSE(panel()->identity->email->is_focused());
    press("enter");
    ASSERT_TRUE(appears("Committed 1 file."));
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);
}

TEST_F(GitViewTest, PushSetsTheUpstreamOfALoneRemoteAndPullBringsItsCommits) {
    start_repository();
    git({"init", "--bare", "--initial-branch=main", "remote.git"}, "");
    git({"remote", "add", "backup", (folder / "remote.git").string()});
    open_project();
    show_git();
    click_on("git-push");
    ASSERT_TRUE(wait_until([&] { return status()->branch.upstream.has_value(); }));
    EXPECT_EQ(*status()->branch.upstream, "backup/main");

    git({"clone", (folder / "remote.git").string(), "other"}, "");
    identify("other");
    folder.write("other/main.tex", "\\documentclass{book}\n");
    git({"commit", "-am", "Elsewhere"}, "other");
    git({"push"}, "other");
    git({"fetch"});
    reread();
    EXPECT_TRUE(shows("main  \u21910 \u21931"));
    click_on("git-pull");
    ASSERT_TRUE(wait_until([&] { return status()->branch.behind == 0 && !panel()->running; }));
    EXPECT_EQ(on_disk("main.tex"), "\\documentclass{book}\n");
    ASSERT_TRUE(panel()->notice);
    EXPECT_FALSE(panel()->notice->is_error) << panel()->notice->text;
}

TEST_F(GitViewTest, ANewConflictStartsLeftOut) {
    start_repository();
    git({"checkout", "-b", "side"});
    folder.write("paper/main.tex", "side\n");
    git({"commit", "-am", "Side"});
    git({"checkout", "main"});
    folder.write("paper/main.tex", "main\n");
    git({"commit", "-am", "Main"});
    // The merge stops at the conflict that the test is about.
    (void)core::git::run({"merge", "side"}, folder / "paper", core::git::local_time_limit, {},
                         core::git::Errand::Act);
    open_project();
    show_git();
    ASSERT_EQ(status()->files, (std::vector<FileStatus>{{"main.tex", Change::Conflicted}}));
    EXPECT_TRUE(panel()->excluded.contains("main.tex"));
    workspace().update([](Workspace& self) { git::toggle_included(self, "main.tex"); });
    reread();
    EXPECT_FALSE(panel()->excluded.contains("main.tex"));
}

// A reading may land between the press and the release of a click on a check, and move the rows of the files
// below one that left the list: the click is the pressed file's, and lands only where that file's check still
// lies, never on another file's that slid under the pointer.
TEST_F(GitViewTest, AReadingDuringAClickLeavesTheOtherFilesAsTheUserChose) {
    start_repository({"a.tex", "b.tex", "c.tex"});
    open_project();
    for (const char* name : {"a.tex", "b.tex", "c.tex"})
        folder.write(fmt::format("paper/{}", name), "changed\n");
    show_git();
    ASSERT_EQ(status()->files.size(), 3u);
    const auto check = [](std::string_view path) { return ElementId("git-include", path); };

    // a.tex goes back to its committed text: c.tex takes the place of b.tex, whose check was pressed.
    Point pressed = center_of(check("b.tex"));
    mouse_down(pressed);
    folder.write("paper/a.tex", "a.tex\n");
    reread();
    ASSERT_EQ(status()->files.size(), 2u);
    mouse_up(pressed);
    finish_animations();
    EXPECT_EQ(panel()->excluded, git::Paths{});

    // c.tex goes back below b.tex, which stays where it was pressed and released.
    pressed = center_of(check("b.tex"));
    mouse_down(pressed);
    folder.write("paper/c.tex", "c.tex\n");
    reread();
    ASSERT_EQ(status()->files.size(), 1u);
    mouse_up(pressed);
    finish_animations();
    EXPECT_EQ(panel()->excluded, git::Paths{"b.tex"});
}

// Review threads travel with every commit, whichever files are ticked, and show as one line.
TEST_F(GitViewTest, ReviewThreadsGoWithEveryCommit) {
    start_repository({"a.tex"});
    open_project();
    folder.write("paper/a.tex", "changed\n");
    folder.write("paper/.quorbin/comments/abcdefgh12345678.jsonl", "{}\n");
    folder.write("paper/.quorbin/comments/bcdefghi23456789.jsonl", "{}\n");
    folder.write("paper/.quorbin/history/index.jsonl", "{}\n");
    show_git();
    ASSERT_EQ(status()->files, (std::vector<FileStatus>{{"a.tex", Change::Modified}}));
    EXPECT_TRUE(shows("and 2 review threads"));
    click_on(ElementId("git-include", "a.tex"));
    write_message("Comments");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 2 review threads."));
    EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=all"}), " M a.tex\n");

    // Threads alone make something to commit.
    folder.write("paper/.quorbin/comments/abcdefgh12345678.jsonl", "{}\n{}\n");
    reread();
    EXPECT_TRUE(shows("1 review thread"));
    click_on(ElementId("git-include", "a.tex"));
    write_message("Both");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 1 file and 1 review thread."));
    EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=all"}), "");
}

/// A remote, and another clone of it in "other" whose author commits `text` to main.tex and pushes.
class CoAuthorTest : public GitViewTest {
protected:
    void SetUp() override {
        GitViewTest::SetUp();
        start_repository();
        git({"init", "--bare", "--initial-branch=main", "remote.git"}, "");
        git({"remote", "add", "origin", (folder / "remote.git").string()});
        git({"push", "--set-upstream", "origin", "main"});
        git({"clone", (folder / "remote.git").string(), "other"}, "");
        identify("other");
    }
    void elsewhere(std::string_view file, std::string_view text) {
        folder.write("other/" + std::string(file), text);
        git({"add", "-A"}, "other");
        git({"commit", "-m", "Elsewhere"}, "other");
        git({"push"}, "other");
    }
    void pull() {
        click_on("git-pull");
        ASSERT_TRUE(wait_until([&] { return !panel()->running && !repository().task.is_pending(); }));
        finish_animations();
    }
};

TEST_F(CoAuthorTest, ADivergedPullMergesAndAConflictIsConcludedFromTheView) {
    open_project();
    show_git();
    elsewhere("theirs.tex", "theirs\n");
    folder.write("paper/ours.tex", "ours\n");
    reread();
    write_message("Ours");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 1 file."));
    pull();
    ASSERT_TRUE(panel()->notice);
    EXPECT_FALSE(panel()->notice->is_error) << panel()->notice->text;
    EXPECT_EQ(on_disk("theirs.tex"), "theirs\n");
    EXPECT_EQ(status()->branch.ahead, 2u);

    elsewhere("main.tex", "theirs\n");
    folder.write("paper/main.tex", "ours\n");
    reread();
    write_message("Ours again");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 1 file."));
    pull();
    EXPECT_TRUE(panel()->notice && panel()->notice->is_error);
    EXPECT_TRUE(shows("A merge is under way."));
    ASSERT_EQ(status()->files, (std::vector<FileStatus>{{"main.tex", Change::Conflicted}}));
    EXPECT_TRUE(shows("Commit the merge"));

    folder.write("paper/main.tex", "both\n");
    reread();
    click_on(ElementId("git-include", "main.tex"));
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed the merge."));
    reread();
    EXPECT_EQ(status()->operation, std::nullopt);
    EXPECT_EQ(git({"log", "-1", "--format=%p"}).find(' ') != std::string::npos, true) << "two parents";
    EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=all"}), "");
}

/// A co-author's rename of chapter.tex, which the project has open, with a line of theirs added to it; `ours`
/// is committed here meanwhile, so that the pull merges.
class RenameTest : public CoAuthorTest {
protected:
    void SetUp() override {
        CoAuthorTest::SetUp();
        folder.write("paper/chapter.tex", "one\ntwo\n");
        git({"add", "-A"});
        git({"commit", "-m", "Chapter"});
        git({"push"});
        git({"pull"}, "other");
    }
    void rename_elsewhere_and_pull(std::string_view ours) {
        git({"mv", "chapter.tex", "intro.tex"}, "other");
        elsewhere("intro.tex", "one\ntwo\nthree\n");
        open_project();
        open_file("chapter.tex");
        folder.write("paper/main.tex", ours);
        git({"commit", "-am", "Ours"});
        show_git();
        pull();
    }
    /// The editor shows the file under its new name, with the text the pull gave it, and writes its next edit
    /// there rather than to the old name.
    void follows_the_rename() {
        EXPECT_EQ(open_path(), "intro.tex");
        ASSERT_TRUE(wait_until([&] { return text() == "one\ntwo\nthree\n"; })) << text();
        select({0, 0});
        type_into_source("zero\n");
        ASSERT_TRUE(wait_until([&] {
            advance(disk_sync::DiskSync::autosave_delay);
            return on_disk("intro.tex") == "zero\none\ntwo\nthree\n";
        })) << on_disk("intro.tex");
        EXPECT_FALSE(os::exists(folder / "paper/chapter.tex"));
    }
};

TEST_F(RenameTest, APullThatRenamesTheOpenFileTakesTheEditorAlong) {
    rename_elsewhere_and_pull("\\documentclass{book}\n");
    EXPECT_FALSE(panel()->notice->is_error) << panel()->notice->text;
    follows_the_rename();
}

// The rename is in the work tree although the merge stopped at a conflict in another file.
TEST_F(RenameTest, APullThatStopsAtAConflictStillTakesTheEditorAlong) {
    elsewhere("main.tex", "theirs\n");
    rename_elsewhere_and_pull("ours\n");
    ASSERT_TRUE(shows("A merge is under way."));
    follows_the_rename();
}

// The pull is the user's own doing: the open file takes in what it brought without a card that says another
// program changed it, while a change made after it is still told of.
TEST_F(CoAuthorTest, APullChangesTheOpenFileWithoutCallingItAnOutsideChange) {
    open_project();
    ASSERT_EQ(open_path(), "main.tex");
    show_git();
    elsewhere("main.tex", "\\documentclass{book}\n");
    pull();
    ASSERT_TRUE(wait_until([&] { return text() == "\\documentclass{book}\n"; })) << text();
    advance(disk_sync::DiskSync::batch_delay);
    settle();
    finish_animations();
    EXPECT_FALSE(shows("changed outside")) << "after the pull";
    EXPECT_FALSE(open_text().dirty);

    folder.write("paper/main.tex", "\\documentclass{report}\n");
    ASSERT_TRUE(watcher_settles([&] { return text() == "\\documentclass{report}\n"; }));
    finish_animations();
    EXPECT_TRUE(shows("main.tex changed outside Quorbin"));
}

// A pull that brought other files did not write the open file: what another program wrote to it while the
// pull ran is told of as any other program's change.
TEST_F(CoAuthorTest, AnOutsideChangeWhileAPullRunsIsStillToldOf) {
    open_project();
    ASSERT_EQ(open_path(), "main.tex");
    show_git();
    elsewhere("notes.tex", "notes\n");
    folder.write("paper/main.tex", "\\documentclass{report}\n");
    pull();
    EXPECT_FALSE(panel()->notice->is_error) << panel()->notice->text;
    ASSERT_TRUE(wait_until([&] { return text() == "\\documentclass{report}\n"; })) << text();
    advance(disk_sync::DiskSync::batch_delay);
    settle();
    finish_animations();
    EXPECT_TRUE(shows("main.tex changed outside Quorbin"));
    EXPECT_EQ(on_disk("notes.tex"), "notes\n");
}

/// A co-author's git mv of the main document, pulled while another file is open.
class MainRenameTest : public CoAuthorTest {
protected:
    void SetUp() override {
        CoAuthorTest::SetUp();
        folder.write("paper/notes.tex", "notes\n");
        folder.write("paper/figure.tex", "\\documentclass{standalone}\n");
        git({"add", "-A"});
        git({"commit", "-m", "Notes"});
        git({"push"});
        git({"pull"}, "other");
        git({"mv", "main.tex", "thesis.tex"}, "other");
        git({"commit", "-m", "Renamed"}, "other");
        git({"push"}, "other");
        open_project();
    }
    void pull_in_notes() {
        ASSERT_EQ(ws().main_document.value(), "main.tex");
        open_file("notes.tex");
        show_git();
        pull();
        EXPECT_FALSE(panel()->notice->is_error) << panel()->notice->text;
        ASSERT_TRUE(wait_until([&] { return !ws().settings.has_value(); }));
        EXPECT_EQ(ws().main_document.value(), "thesis.tex");
        EXPECT_EQ(open_path(), "notes.tex");
        EXPECT_EQ(ws().project->load_settings().value_or(core::ProjectSettings()).main_document,
                  "thesis.tex");
        const auto compiled = ws().project->find_main_document();
        ASSERT_TRUE(compiled);
        EXPECT_EQ(compiled->path, "thesis.tex");
    }
};

// Chosen or found, it is named in the settings under its new name, as after a rename in the tree: left on
// the old one, Compile would settle on whichever file with a \documentclass it met first.
TEST_F(MainRenameTest, AFoundMainDocumentIsNamedAnewInTheSettings) {
    pull_in_notes();
}

TEST_F(MainRenameTest, AChosenMainDocumentIsNamedAnewInTheSettings) {
    update([&](Context& window) { workspace().update(&Workspace::set_main_document, "main.tex", window); });
    ASSERT_TRUE(wait_until([&] { return !ws().settings.has_value(); }));
    pull_in_notes();
}

// Without the rule that merges thread files line by line, two replies conflict like any text; the thread is
// listed then, to be resolved and ticked like a file.
TEST_F(CoAuthorTest, AConflictedThreadIsListedAndConcludedLikeAFile) {
    const std::string thread = ".quorbin/comments/abcdefgh12345678.jsonl";
    folder.write("paper/" + thread, "{}\n");
    git({"add", "-A"});
    git({"commit", "-m", "Thread"});
    git({"push"});
    git({"pull"}, "other");
    elsewhere(thread, "{}\ntheirs\n");
    folder.write("paper/" + thread, "{}\nours\n");
    git({"commit", "-am", "Ours"});
    open_project();
    show_git();
    pull();
    ASSERT_EQ(status()->files, (std::vector<FileStatus>{{thread, Change::Conflicted}}));
    EXPECT_TRUE(shows(thread));
    EXPECT_TRUE(
        shows("A merge is under way. Resolve each conflicted file, tick it and commit to conclude the "
              "merge. Or run git merge --abort outside Quorbin to go back."));
    folder.write("paper/" + thread, "{}\nours\ntheirs\n");
    reread();
    click_on(ElementId("git-include", thread));
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed the merge."));
    EXPECT_EQ(git({"show", "HEAD:" + thread}), "{}\nours\ntheirs\n");
    EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=all"}), "");
}

TEST_F(CoAuthorTest, ARebaseUnderWayIsNamedAndLeftToGit) {
    git({"config", "pull.rebase", "true"});
    open_project();
    show_git();
    elsewhere("main.tex", "theirs\n");
    folder.write("paper/main.tex", "ours\n");
    reread();
    write_message("Ours");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 1 file."));
    pull();
    EXPECT_EQ(status()->operation, core::git::Operation::Rebase);
    EXPECT_TRUE(shows("rebasing"));
    EXPECT_TRUE(shows("A rebase is under way. Resolve each conflicted file and stage it with git add, then "
                      "run git rebase --continue outside Quorbin. Or run git rebase --abort to go back."));
    const std::string head = git({"rev-parse", "HEAD"});
    folder.write("paper/main.tex", "both\n");
    reread();
    click_on(ElementId("git-include", "main.tex"));
    write_message("Mine");
    click_on("git-commit");
    finish_animations();
    EXPECT_FALSE(panel()->running);
    EXPECT_EQ(git({"rev-parse", "HEAD"}), head) << "no commit on the detached HEAD";
}

// Whichever way the commit went, it ends in its result: also after the identity form, and when git refuses.
TEST_F(GitViewTest, ACommitThatGitRefusesEndsInItsError) {
    start_repository();
    forget_identity();
    test::write_script(folder / "paper/.git/hooks/pre-commit",
                       "echo 'error: Error building trees' >&2; exit 1");
    ASSERT_TRUE(commit_asks_who());
    fill(panel()->identity->name, "Ada");
    fill(panel()->identity->email, "ada@example.com");
    click_on("git-identity-save");
    ASSERT_TRUE(wait_until([&] { return !panel()->running; }));
    finish_animations();
    ASSERT_TRUE(panel()->notice);
    EXPECT_TRUE(panel()->notice->is_error) << panel()->notice->text;
    EXPECT_TRUE(shows("error: Error building trees"));

    click_on("git-commit");
    ASSERT_TRUE(wait_until([&] { return !panel()->running && panel()->notice; }));
    finish_animations();
    EXPECT_TRUE(shows("error: Error building trees"));

    // A message of many lines stays in its box, below the commit button, and is copied whole.
    test::write_script(
        folder / "paper/.git/hooks/pre-commit",
        "for i in $(seq 40); do echo \"hint: line $i\" >&2; done; echo 'error: the last' >&2; exit 1");
    click_on("git-commit");
    ASSERT_TRUE(wait_until([&] { return !panel()->running && panel()->notice; }));
    finish_animations();
    EXPECT_TRUE(shows("hint: line 1"));
    EXPECT_LT(center_of("git-commit").y, center_of("git-notice").y);
    click_on("git-notice-copy");
    const auto copied = desktop().read_clipboard();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->text.value_or("").starts_with("hint: line 1\n"));
    EXPECT_TRUE(copied->text.value_or("").ends_with("hint: line 40\nerror: the last"));
}

TEST_F(GitViewTest, ARestoredFileWhoseNameIsNotUtf8IsNamedReadably) {
    const std::string latin = "caf\xE9.tex";
    start_repository({latin});
    folder.write("paper/" + latin, "second\n");
    git({"commit", "-am", "Second"});
    open_project();
    show_git();
    workspace().update([](Workspace& self) { git::show_tab(self, Tab::Commits); });
    ASSERT_EQ(panel()->commits.size(), 2u);
    const auto first = panel()->commits.back();
    workspace().update([&](Workspace& self) { git::restore(self, first.hash, first.short_hash, latin); });
    ASSERT_TRUE(wait_until([&] { return !panel()->running && panel()->notice; }));
    EXPECT_EQ(panel()->notice->text, fmt::format("Restored caf\uFFFD.tex from {}.", first.short_hash));
    EXPECT_EQ(on_disk(latin), latin + "\n");
}

TEST_F(GitViewTest, RestoringFromACommitKeepsTheCurrentTextInHistoryFirst) {
    start_repository({"notes.tex"});
    folder.write("paper/notes.tex", "second\n");
    git({"commit", "-am", "Second"});
    folder.write("paper/notes.tex", "uncommitted\n");
    open_project();
    open_file("notes.tex");
    show_git();
    workspace().update([](Workspace& self) { git::show_tab(self, Tab::Commits); });
    ASSERT_EQ(panel()->commits.size(), 2u);
    workspace().update([&](Workspace& self) { git::select_commit(self, panel()->commits.back()); });
    ASSERT_TRUE(wait_until([&] { return panel()->compared.has_value(); }));
    finish_animations();
    const auto& picked = panel()->selection->pick;
    ASSERT_TRUE(picked.commit);
    if (picked.file.path != "notes.tex") {
        const auto files = *panel()->picked->listed();
        const size_t k = std::ranges::find(files, "notes.tex", &FileStatus::path) - files.begin();
        click_on(ElementId("git-commit-file", k));
        ASSERT_TRUE(wait_until([&] { return panel()->compared && panel()->compared->path == "notes.tex"; }));
        finish_animations();
    }
    click_on("git-restore");
    ASSERT_TRUE(shows("History keeps a copy of the current text."));
    click_text("Restore");
    ASSERT_TRUE(appears("Restored notes.tex from"));
    EXPECT_EQ(on_disk("notes.tex"), "notes.tex\n");
    EXPECT_EQ(git({"diff", "--cached", "--name-only"}), "");
    // The open file takes the restored text as the user's own change.
    ASSERT_TRUE(wait_until([&] { return text() == "notes.tex\n"; })) << text();
    advance(disk_sync::DiskSync::batch_delay);
    settle();
    finish_animations();
    EXPECT_FALSE(shows("changed outside"));

    const auto versions = core::history::Store(folder / "paper").versions().value();
    const bool kept = std::ranges::any_of(versions, [&](const core::history::Version& version) {
        const auto blob = version.files.find("notes.tex");
        return blob != version.files.end() &&
               core::history::Store(folder / "paper").read_bytes(blob->second).value_or("") ==
                   "uncommitted\n";
    });
    EXPECT_TRUE(kept);
}

TEST_F(GitViewTest, TheTreeShowsBadgesWithTheViewClosed) {
    start_repository({"a.tex"});
    open_project();
    folder.write("paper/a.tex", "changed\n");
    folder.write("paper/new.tex", "new\n");
    ASSERT_TRUE(wait_until([&] {
        advance(400ms);
        return repository().changes->size() == 2;
    }));
    EXPECT_EQ(repository().changes->at("a.tex"), Change::Modified);
    EXPECT_EQ(repository().changes->at("new.tex"), Change::Untracked);
    EXPECT_FALSE(panel());
    ASSERT_TRUE(appears("U"));
    EXPECT_TRUE(shows("M"));
}

TEST_F(GitViewTest, InitialisingWritesOurGitignore) {
    folder.write("paper/main.tex", "\\documentclass{article}\n");
    open_project();
    dispatch(ShowGit{});
    ASSERT_TRUE(appears("This project folder isn't a git repository."));
    click_on("git-init");
    ASSERT_TRUE(wait_until([&] { return status() != nullptr; }));
    EXPECT_EQ(on_disk(".gitignore"), ".quorbin/build/\n.quorbin/history/\n.quorbin.lock\n.DS_Store\n");
    EXPECT_TRUE(status()->initial);
}

TEST_F(GitViewTest, AReadingUnderWaySurvivesARequestForALaterOne) {
    start_repository();
    open_project();
    show_git();
    // As after initialising: the view waits for a reading while the watcher reports the files it made.
    workspace().update([](Workspace& self) {
        self.git->state = {git::RepoState::Loading{}};
        git::reload_git(self);
        git::refresh_git(self);
    });
    // No time passes here, so only the reading under way can answer.
    ASSERT_TRUE(wait_until([&] { return status() != nullptr; }));
    EXPECT_TRUE(repository().refresh.is_pending());
    // The later one is still made, once its pause has passed.
    advance(400ms);
    EXPECT_FALSE(repository().refresh.is_pending());
    EXPECT_TRUE(wait_until([&] { return !repository().task.is_pending(); }));
    EXPECT_TRUE(status());
}

/// Git behind a script that holds a reading's `git status` while a hold file for its number exists, counting
/// from one, so that a test can keep a reading under way for as long as it likes. With a late file for its
/// number, the status is read at once and handed over only once that file is gone.
class HeldReadingTest : public GitViewTest {
protected:
    HeldReadingTest() {
        auto script = folder.write("held/git", R"(#!/bin/sh
held=$(dirname "$0")
for word in "$@"; do
    if [ "$word" = status ]; then
        echo >> "$held/readings"
        number=$(wc -l < "$held/readings" | tr -d ' ')
        while [ -e "$held/hold.$number" ]; do sleep 0.01; done
        if [ -e "$held/late.$number" ]; then
            PATH=${PATH#*:} git "$@" > "$held/status.$number"
            code=$?
            echo > "$held/read.$number"
            while [ -e "$held/late.$number" ]; do sleep 0.01; done
            cat "$held/status.$number"
            exit $code
        fi
        break
    fi
done
PATH=${PATH#*:} exec git "$@"
)");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    ~HeldReadingTest() override {
        // PATH, which leads the readings to the script, is put back once the test ends: a reading still under
        // way would look its programs up in the environment while it changes.
        EXPECT_TRUE(reading_done());
    }

    test::ScopedVariable path{"PATH", (folder / "held").string() + ":" + std::getenv("PATH")};

    /// Forgets the readings so far: the next is the first.
    void count_from_here() { std::filesystem::remove(folder / "held/readings"); }
    size_t readings() const { return std::ranges::count(folder.read("held/readings"), '\n'); }
    void hold(int number) { folder.write(fmt::format("held/hold.{}", number), ""); }
    void release(int number) { std::filesystem::remove(folder / fmt::format("held/hold.{}", number)); }
    void hand_over_late(int number) { folder.write(fmt::format("held/late.{}", number), ""); }
    bool has_read(int number) const {
        return std::filesystem::exists(folder / fmt::format("held/read.{}", number));
    }
    void hand_over(int number) { std::filesystem::remove(folder / fmt::format("held/late.{}", number)); }
    bool reading_done() {
        return wait_until([&] { return !repository().task.is_pending(); });
    }
};

TEST_F(HeldReadingTest, RefreshesDuringAReadingLetItLandAndMakeOneMore) {
    start_repository({"a.tex"});
    open_project();
    ASSERT_TRUE(wait_in_real_time(
        [&] { return status() && !repository().task.is_pending() && !repository().refresh.is_pending(); }));
    count_from_here();
    hold(1);
    hold(2);
    folder.write("paper/a.tex", "changed\n");
    workspace().update([](Workspace& self) { git::reload_git(self); });
    ASSERT_TRUE(wait_until([&] { return readings() == 1; }));

    // A writer that changes a file more often than a reading takes. The watcher's batches of its writes ask
    // for refreshes too, whenever they come and each putting the reading off, so each wait lasts until the
    // refresh has been made rather than for a fixed time.
    for (int i = 0; i < 3; ++i) {
        folder.write(fmt::format("paper/new{}.tex", i), "new\n");
        workspace().update([](Workspace& self) { git::refresh_git(self); });
        ASSERT_TRUE(wait_in_real_time([&] { return !repository().refresh.is_pending(); }));
    }
    ASSERT_EQ(readings(), 1u);
    EXPECT_TRUE(repository().task.is_pending());

    release(1);
    ASSERT_TRUE(wait_until([&] { return repository().changes->contains("a.tex"); }));
    ASSERT_TRUE(wait_until([&] { return readings() == 2; }));
    EXPECT_TRUE(repository().task.is_pending());
    release(2);
    ASSERT_TRUE(reading_done());
    EXPECT_EQ(readings(), 2u);
    EXPECT_EQ(repository().changes->size(), 4u);
}

TEST_F(HeldReadingTest, ABurstThatGoesOnPutsTheReadingOffOnlyForAWhile) {
    start_repository();
    open_project();
    ASSERT_TRUE(wait_in_real_time(
        [&] { return status() && !repository().task.is_pending() && !repository().refresh.is_pending(); }));
    count_from_here();
    hold(1);
    // The batches of a writer that never pauses.
    for (int i = 0; i < 8; ++i) {
        workspace().update([](Workspace& self) { git::refresh_git(self); });
        advance(disk_sync::DiskSync::batch_delay);
    }
    ASSERT_TRUE(repository().task.is_pending());
    EXPECT_TRUE(wait_until([&] { return readings() == 1; }));
    release(1);
}

TEST_F(HeldReadingTest, OpeningTheViewStopsAReadingWithoutTheLog) {
    start_repository();
    open_project();
    ASSERT_TRUE(wait_in_real_time([&] { return status() && !repository().task.is_pending(); }));
    count_from_here();
    hold(1);
    workspace().update([](Workspace& self) { git::reload_git(self); });
    ASSERT_TRUE(wait_until([&] { return readings() == 1; }));
    show_git();
    ASSERT_TRUE(reading_done());
    EXPECT_GE(readings(), 2u);
    EXPECT_EQ(panel()->commits.size(), 1u);
    release(1);
}

TEST_F(HeldReadingTest, AnOperationReadsAgainInPlaceOfAReadingBegunBeforeIt) {
    start_repository();
    folder.write("paper/b.tex", "new\n");
    open_project();
    show_git();
    ASSERT_TRUE(wait_in_real_time([&] {
        return status()->files.size() == 1 && !repository().task.is_pending() &&
               !repository().refresh.is_pending();
    }));
    // A reading that finds b.tex and c.tex new, and hands them over only after b.tex was committed.
    count_from_here();
    hand_over_late(1);
    hold(2);
    folder.write("paper/c.tex", "new\n");
    workspace().update([](Workspace& self) { git::reload_git(self); });
    ASSERT_TRUE(wait_until([&] { return has_read(1); }));
    write_message("Add b");
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 1 file."));
    hand_over(1);

    // The commit's own reading is under way: the one begun before it never lands.
    ASSERT_TRUE(wait_until([&] { return readings() == 2; }));
    EXPECT_FALSE(repository().changes->contains("c.tex"));
    release(2);
    ASSERT_TRUE(wait_in_real_time(
        [&] { return !repository().task.is_pending() && !repository().refresh.is_pending(); }));
    EXPECT_EQ(status()->files.size(), 1u);
    EXPECT_TRUE(repository().changes->contains("c.tex"));
}

TEST_F(GitViewTest, ABatchInAFolderThatIsNoRepositoryChangesNothing) {
    open_project();
    ASSERT_TRUE(wait_in_real_time(
        [&] { return std::holds_alternative<git::RepoState::NotRepo>(repository().state.value); }));
    advance(400ms);
    size_t notified = 0;
    auto counting = observe(workspace(), [&] { ++notified; });
    workspace().update([](Workspace& self) { git::refresh_git(self); });
    advance(400ms);
    EXPECT_FALSE(repository().refresh.is_pending());
    EXPECT_EQ(notified, 0u);
}

TEST_F(GitViewTest, TheMessageOutlivesTheViewAndTheCommitsAreReadAgain) {
    start_repository();
    open_project();
    show_git();
    write_message("Half a thought");
    run(&Workspace::set_main_view, MainView::Editor);
    EXPECT_FALSE(panel());
    EXPECT_EQ(repository().saved_message, "Half a thought");
    show_git();
    EXPECT_EQ(panel()->message->value(), "Half a thought");
    ASSERT_TRUE(wait_until([&] { return panel()->commits.size() == 1; }));
    EXPECT_EQ(panel()->commits.front().subject, "Start");
}

TEST_F(GitViewTest, PullAndPushAreDisabledWithTheFirstReasonThatApplies) {
    folder.write("paper/main.tex", "\\documentclass{article}\n");
    git({"init", "--initial-branch=main"});
    identify();
    open_project();
    show_git();
    /// What hovering over a button brings up: its tooltip, or nothing.
    auto tooltip_of = [&](ElementId id) {
        move_mouse({1, 1});
        advance(700ms);
        const auto before = texts();
        move_mouse(center_of(id));
        advance(700ms);
        std::string found;
        for (const auto& text : texts()) {
            if (std::ranges::find(before, text) == before.end())
                found += text;
        }
        return found;
    };
    /// The tooltips of Pull and Push, empty where the button is enabled.
    auto blockers = [&] {
        reread();
        return std::pair(tooltip_of("git-pull"), tooltip_of("git-push"));
    };
    const std::string no_remote_to_push =
        "This repository has no remote to push to. Add one outside Quorbin with git remote add.";
    // No commit yet outweighs having no remote.
    EXPECT_EQ(blockers(), std::pair(std::string("Nothing to pull yet: this repository has no commit."),
                                    std::string("Nothing to push yet: this repository has no commit.")));

    git({"add", "-A"});
    git({"commit", "-m", "Start"});
    EXPECT_EQ(blockers(), std::pair(std::string("This repository has no remote to pull from. Add one outside "
                                                "Quorbin with git remote add."),
                                    no_remote_to_push));

    git({"remote", "add", "north", "/nowhere/north.git"});
    git({"remote", "add", "south", "/nowhere/south.git"});
    EXPECT_EQ(blockers(),
              std::pair(std::string("This branch doesn't follow a remote branch yet. Push to set "
                                    "that up, or run git branch --set-upstream-to outside Quorbin."),
                        std::string("This repository has several remotes and none is called "
                                    "origin. Set an upstream outside Quorbin with git push "
                                    "--set-upstream.")));

    // A detached HEAD outweighs everything but a missing first commit.
    git({"checkout", "--detach"});
    const std::string detached = "HEAD is detached. Switch to a branch outside Quorbin first.";
    EXPECT_EQ(blockers(), std::pair(detached, detached));
    EXPECT_TRUE(shows("detached HEAD"));

    workspace().update([](Workspace& self) { self.git->panel->running = git::Op::Commit; });
    const std::string busy = "Another git operation is running.";
    EXPECT_EQ(blockers(), std::pair(busy, busy));
}

TEST_F(GitViewTest, InARepositorySubfolderOnlyItsOwnFilesAndCommitsShow) {
    folder.write("paper/main.tex", "\\documentclass{article}\n");
    folder.write("paper/chapters/one.tex", "one\n");
    folder.write("slides/talk.tex", "talk\n");
    git({"init", "--initial-branch=main"}, "");
    identify("");
    git({"add", "-A"}, "");
    git({"commit", "-m", "Start"}, "");
    folder.write("slides/talk.tex", "changed\n");
    git({"commit", "-am", "Only the slides"}, "");
    folder.write("slides/talk.tex", "changed again\n");
    folder.write("paper/chapters/one.tex", "changed\n");
    folder.write("paper/.quorbin/comments/thread.jsonl", "{}\n");
    open_project();
    show_git();
    EXPECT_EQ(status()->files, (std::vector<FileStatus>{{"chapters/one.tex", Change::Modified}}));
    EXPECT_TRUE(shows("chapters/one.tex"));
    EXPECT_FALSE(shows("talk.tex"));
    EXPECT_FALSE(shows("thread.jsonl"));
    EXPECT_EQ(repository().changes->size(), 1u);

    workspace().update([](Workspace& self) { git::show_tab(self, Tab::Commits); });
    ASSERT_TRUE(wait_until([&] { return !panel()->commits.empty(); }));
    ASSERT_EQ(panel()->commits.size(), 1u);
    EXPECT_EQ(panel()->commits.front().subject, "Start");
    workspace().update([&](Workspace& self) { git::select_commit(self, panel()->commits.front()); });
    ASSERT_TRUE(wait_until([&] { return panel()->picked && panel()->picked->listed(); }));
    const auto files = *panel()->picked->listed();
    EXPECT_EQ(files,
              (std::vector<FileStatus>{{"chapters/one.tex", Change::Added}, {"main.tex", Change::Added}}));

    workspace().update([](Workspace& self) { git::show_tab(self, Tab::Changes); });
    finish_animations();
    write_message("The first chapter");
    EXPECT_TRUE(shows("and 1 review thread"));
    click_on("git-commit");
    ASSERT_TRUE(appears("Committed 1 file and 1 review thread."));
    EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=no"}, ""), " M slides/talk.tex\n");
}

// A submodule is a folder that git records by commit: its row compares the commits, and it has no text to
// restore.
TEST_F(GitViewTest, ASubmoduleShowsTheCommitsItMovedBetween) {
    start_repository();
    folder.write("theirs/m.tex", "m\n");
    git({"init"}, "theirs");
    identify("theirs");
    git({"add", "-A"}, "theirs");
    git({"commit", "-m", "Theirs"}, "theirs");
    git({"-c", "protocol.file.allow=always", "submodule", "add", (folder / "theirs").string(), "mod"});
    git({"commit", "-m", "Module"});
    identify("paper/mod");
    git({"commit", "--allow-empty", "-m", "Moved"}, "paper/mod");
    auto line = [&](std::string_view where) {
        return "Subproject commit " + std::string(trim(git({"rev-parse", "HEAD"}, where)));
    };
    auto shown = [&] {
        EXPECT_TRUE(wait_until(
            [&] { return !panel()->diff_task.is_pending() && !panel()->check_task.is_pending(); }));
        const auto* rows = std::get_if<git::DiffState::Rows>(&panel()->selection->diff.value);
        std::vector<std::string> lines;
        for (const auto& row : rows ? *rows->rows : std::vector<core::history::Row>{})
            lines.push_back(std::get<core::history::DiffLine>(row).text);
        return lines;
    };
    open_project();
    show_git();
    ASSERT_EQ(status()->files, (std::vector<FileStatus>{{"mod", Change::Modified}}));
    const auto recorded = line("theirs");
    workspace().update(
        [](Workspace& self) { git::show_diff(self, {std::nullopt, {"mod", Change::Modified}}); });
    EXPECT_EQ(shown(), (std::vector<std::string>{recorded, line("paper/mod")}));

    workspace().update([](Workspace& self) { git::show_tab(self, Tab::Commits); });
    ASSERT_TRUE(wait_until([&] { return panel()->commits.size() == 2; }));
    workspace().update([&](Workspace& self) { git::select_commit(self, panel()->commits.front()); });
    ASSERT_TRUE(wait_until([&] { return panel()->picked && panel()->picked->listed(); }));
    const auto files = *panel()->picked->listed();
    const size_t k = std::ranges::find(files, "mod", &FileStatus::path) - files.begin();
    ASSERT_LT(k, files.size());
    click_on(ElementId("git-commit-file", k));
    EXPECT_EQ(shown(), std::vector<std::string>{recorded});
    EXPECT_FALSE(panel()->compared && panel()->compared->path == "mod");
}

TEST(GitDescribe, AddsTheCredentialAdviceOnlyWhereGitWantedAPassword) {
    const std::string advice = "\n\nQuorbin doesn't handle passwords or tokens.";
    auto refused = [](std::string said) { return Error(Error::Kind::ProgramFailed, std::move(said)); };
    EXPECT_TRUE(git::describe(refused("fatal: could not read Username for 'https://x'")).contains(advice));
    EXPECT_TRUE(git::describe(refused("Permission denied (publickey).")).contains(advice));
    EXPECT_EQ(git::describe(refused("fatal: not a tree")), "fatal: not a tree");
    // Only git's own words ask for a password: a file of the project may be named anything.
    EXPECT_EQ(git::describe(Error("authentication failed.tex").context("can't read")),
              "can't read: authentication failed.tex");
}

}  // namespace
}  // namespace quorbin::application
