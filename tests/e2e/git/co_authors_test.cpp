#include "core/git/command.h"
#include "core/review/anchor.h"
#include "core/review/store.h"
#include "e2e/harness/quorbin.h"
#include "os/files.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Two co-authors, each with a clone of one remote, comment, commit, pull and push through the git view with
// the mouse and the keys: the comments of each reach the other, a pull of branches that both moved merges
// them, a conflict is concluded in the view, and git never sees the program's own files.

namespace quorbin::test {
namespace {

using Names = std::vector<std::string>;

// In the window, where the git view draws its controls. Pull, Push and the refresh button keep their places
// at the right of the view's header, and the first change's check box lies below the banner of a merge.
constexpr int git_tool_x = 1151;
constexpr int git_tool_y = 52;
constexpr int pull_x = 594;
constexpr int push_x = 665;
constexpr int refresh_x = 720;
constexpr int header_y = 91;
constexpr int first_check_x = 216;
constexpr int first_check_y = 164;
constexpr int first_check_under_banner_y = 244;
/// A check's middle may lie on its mark, which is light; the box is filled dark above it.
constexpr int above_mark = 5;
// The commit button, found by its fill, moves as the lines below it come and go; the message box is above it.
constexpr int commit_x = 249;
constexpr int message_above_commit = 54;
constexpr std::uint32_t primary = 0x171717;

const core::review::Author ada{.kind = core::review::AuthorKind::Person, .name = "Ada"};
const core::review::Author bo{.kind = core::review::AuthorKind::Person, .name = "Bo"};

std::string git(const Path& folder, Names arguments) {
    auto printed =
        core::git::run(std::move(arguments), folder, core::git::local_time_limit, {}, core::git::Errand::Act);
    EXPECT_TRUE(printed) << (printed ? "" : printed.error().message());
    return printed.value_or("");
}

/// The middle of the enabled commit button; none while it is disabled or the view is not shown.
std::optional<int> commit_button(const Screenshot& shot) {
    int bottom = 0;
    for (int y = shot.height - 1; y > shot.height / 2; --y) {
        const bool dark = shot.color_at(commit_x, y) == primary;
        if (dark && !bottom)
            bottom = y;
        if (!dark && bottom)
            return bottom - y > 15 ? std::optional((bottom + y) / 2) : std::nullopt;
    }
    return std::nullopt;
}

/// Whether the check of the row at `y` is drawn ticked.
bool ticked(const Screenshot& shot, int y) {
    return shot.color_at(first_check_x, y - above_mark) == primary;
}

/// Whether the view shows the merge that stopped at a conflict: the commit button can conclude it, and the
/// conflicted file below the banner is left out, as a new conflict starts. Before the reading after the pull
/// lands, the button is disabled: the pull runs, or the view still knows nothing to commit.
bool shows_conflict(const Screenshot& shot) {
    return commit_button(shot) && !ticked(shot, first_check_under_banner_y);
}

/// Whether the header's button at `x` draws its label dark, as it does while it can be pressed: no operation
/// runs and nothing blocks it.
bool enabled(const Screenshot& shot, int x) {
    for (int y = header_y - 6; y <= header_y + 6; ++y)
        for (int dx = -25; dx <= 25; ++dx)
            if ((shot.color_at(x + dx, y) & 0xff) < 0x60)
                return true;
    return false;
}

class CoAuthors : public testing::Test {
protected:
    void SetUp() override {
        git(homes.path(), {"init", "--bare", "--initial-branch=main", remote.string()});
        homes.write("a/paper/main.tex", text);
        git(first, {"init", "--initial-branch=main"});
        identify(first, "Ada");
        git(first, {"add", "-A"});
        git(first, {"commit", "-m", "Start"});
        git(first, {"remote", "add", "origin", remote.string()});
        git(first, {"push", "--set-upstream", "origin", "main"});
        git(homes.path(), {"clone", remote.string(), second.string()});
        identify(second, "Bo");
    }
    void identify(const Path& folder, const std::string& name) {
        git(folder, {"config", "user.name", name});
        git(folder, {"config", "user.email", ascii::to_lower(name) + "@example.com"});
    }
    /// A thread on the word "Hello", as the program's comment command opens one.
    core::review::ThreadId comment(const Path& project, const core::review::Author& by, std::string body) {
        const std::string on_disk = os::read_file(project / "main.tex").value_or("");
        const size_t at = on_disk.find("Hello");
        auto anchor = core::review::Anchor::capture(on_disk, {at, at + 5});
        EXPECT_TRUE(anchor);
        auto opened = core::review::Store(project).open(by, "main.tex", *anchor, std::move(body));
        EXPECT_TRUE(opened);
        return *opened;
    }
    bool has_thread(const Path& project, const core::review::ThreadId& id, std::string_view reply = {}) {
        auto thread = os::read_file(core::review::Store(project).log(id));
        return thread && thread->contains(reply);
    }
    std::string head(const Path& folder) { return git(folder, {"rev-parse", "HEAD"}); }
    bool merged(const Path& folder) {
        return split_whitespace(git(folder, {"log", "-1", "--format=%P"})).size() == 2;
    }
    bool clean(const Path& folder) {
        return git(folder, {"status", "--porcelain", "--untracked-files=all", "--ignore-submodules=none"})
            .empty();
    }

    /// Opens the program on `project` and its git view, and waits for the commit button to read the changes.
    Program open(const Path& project, const TemporaryFolder& home) {
        Program program = start_quorbin(desktop, home.path(), {project.string()});
        EXPECT_TRUE(wait_for_source_editor(desktop));
        desktop.click(git_tool_x, git_tool_y);
        return program;
    }
    void read_again() { desktop.click(refresh_x, header_y); }
    /// Clicks Pull or Push once the operation before it has ended.
    void press_button(int x) {
        ASSERT_TRUE(eventually([&] { return enabled(desktop.screenshot(), x); }));
        desktop.click(x, header_y);
    }
    /// Writes `message` and clicks Commit, once the button can be pressed.
    void commit(const std::string& message) {
        std::optional<int> button;
        ASSERT_TRUE(eventually([&] { return (button = commit_button(desktop.screenshot())).has_value(); }));
        if (!message.empty()) {
            desktop.click(commit_x, *button - message_above_commit);
            desktop.type(message);
        }
        desktop.click(commit_x, *button);
    }
    void quit(Program& program) {
        desktop.press("ctrl+q");
        EXPECT_TRUE(program.wait_for_exit().success());
    }

    inline static const std::string text =
        "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";
    VirtualDesktop desktop;
    const TemporaryFolder homes;
    const TemporaryFolder first_home;
    const TemporaryFolder second_home;
    const Path remote = homes / "remote.git";
    const Path first = homes / "a/paper";
    const Path second = homes / "b/paper";
};

TEST_F(CoAuthors, TradeCommentsMergeAndConcludeAConflictThroughTheGitView) {
    // Bo has committed elsewhere, and Ada comments: her commit and Bo's diverge.
    homes.write("b/paper/appendix.tex", "Bo's appendix.\n");
    git(second, {"add", "-A"});
    git(second, {"commit", "-m", "Appendix"});
    git(second, {"push"});
    const auto adas = comment(first, ada, "Say more here.");

    Program program = open(first, first_home);
    commit("Ask for more");
    ASSERT_TRUE(eventually([&] { return git(first, {"log", "-1", "--format=%s"}) == "Ask for more\n"; }));
    EXPECT_TRUE(git(first, {"show", "--name-only", "--format=", "HEAD"}).contains(adas.text() + ".jsonl"));
    press_button(pull_x);
    ASSERT_TRUE(eventually([&] { return merged(first); }));
    EXPECT_TRUE(os::exists(first / "appendix.tex"));
    ASSERT_TRUE(eventually([&] { return commit_button(desktop.screenshot()) == std::nullopt; }))
        << "nothing is left to commit";
    press_button(push_x);
    ASSERT_TRUE(eventually([&] { return git(remote, {"rev-parse", "main"}) == head(first); }));
    desktop.keep_picture("co-authors-merged");
    quit(program);
    EXPECT_TRUE(clean(first)) << git(first, {"status", "--porcelain", "--untracked-files=all"});

    // Bo pulls Ada's comment, answers it, opens one of his own and rewrites the line they are on.
    program = open(second, second_home);
    press_button(pull_x);
    // The pull is through once his branch has moved: git makes a file before it writes it, and the reply
    // appended to a thread found empty then was written over by the thread itself.
    ASSERT_TRUE(eventually([&] {
        return head(second) == git(remote, {"rev-parse", "main"}) &&
               has_thread(second, adas, "Say more here.");
    }));
    ASSERT_TRUE(core::review::Store(second).reply(adas, bo, "Done."));
    const auto bos = comment(second, bo, "Is this the right greeting?");
    homes.write("b/paper/main.tex",
                "\\documentclass{article}\n\\begin{document}\nHello from Bo.\n\\end{document}\n");
    read_again();
    // The changed file is listed, ticked, so the reading came after all three writes.
    ASSERT_TRUE(eventually([&] { return ticked(desktop.screenshot(), first_check_y); }));
    commit("Answer Ada");
    ASSERT_TRUE(eventually([&] { return git(second, {"log", "-1", "--format=%s"}) == "Answer Ada\n"; }));
    press_button(push_x);
    ASSERT_TRUE(eventually([&] { return git(remote, {"rev-parse", "main"}) == head(second); }));
    quit(program);
    EXPECT_TRUE(clean(second)) << git(second, {"status", "--porcelain", "--untracked-files=all"});

    // Ada rewrote the same line meanwhile: her pull stops at the conflict, which she resolves and concludes.
    homes.write("a/paper/main.tex",
                "\\documentclass{article}\n\\begin{document}\nHello from Ada.\n\\end{document}\n");
    git(first, {"commit", "-am", "Greet"});
    program = open(first, first_home);
    press_button(pull_x);
    ASSERT_TRUE(eventually([&] { return git(first, {"status", "--porcelain"}).contains("UU main.tex"); }));
    EXPECT_TRUE(has_thread(first, adas, "Done."));
    EXPECT_TRUE(has_thread(first, bos));
    // Git has the conflict before the pull ends: the view shows it once the reading after the pull lands,
    // with the merge's banner above the conflicted file, which starts left out.
    ASSERT_TRUE(eventually([&] { return shows_conflict(desktop.screenshot()); }));
    desktop.keep_picture("co-authors-conflict");
    homes.write("a/paper/main.tex",
                "\\documentclass{article}\n\\begin{document}\nHello from Ada and Bo.\n\\end{document}\n");
    read_again();
    desktop.click(first_check_x, first_check_under_banner_y);
    ASSERT_TRUE(eventually([&] { return ticked(desktop.screenshot(), first_check_under_banner_y); }));
    commit("");
    ASSERT_TRUE(
        eventually([&] { return merged(first) && !git(first, {"status", "--porcelain"}).contains("U"); }));
    EXPECT_TRUE(git(first, {"log", "-1", "--format=%s"}).starts_with("Merge branch 'main'"));
    press_button(push_x);
    ASSERT_TRUE(eventually([&] { return git(remote, {"rev-parse", "main"}) == head(first); }));
    desktop.keep_picture("co-authors-concluded");
    quit(program);
    EXPECT_TRUE(clean(first)) << git(first, {"status", "--porcelain", "--untracked-files=all"});
    EXPECT_EQ(git(first, {"show", "HEAD:main.tex"}),
              "\\documentclass{article}\n\\begin{document}\nHello from Ada and Bo.\n\\end{document}\n");
}

}  // namespace
}  // namespace quorbin::test
