#include "core/history/store.h"
#include "e2e/harness/quorbin.h"
#include "support/strings.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quorbin::test {
namespace {

/// How long after a question opens the program still hands keys on to the text they were typed into.
constexpr std::chrono::milliseconds typing_pause{750};

/// Ends the line after "kept " and, once the editor shows that and while it is still unsaved, writes another
/// version of the file. Changed before the edit is in, the file would be read again with nothing unsaved, and
/// no question asked. Says whether it came to the change: on a machine so busy that the autosave came first,
/// there is nothing unsaved to ask about.
bool change_on_disk_after_an_edit(const VirtualDesktop& desktop, const TemporaryFolder& home) {
    const std::optional<int> line = caret_row(desktop.screenshot());
    EXPECT_TRUE(line);
    desktop.type("more");
    desktop.press("Return");
    EXPECT_TRUE(eventually([&] { return caret_row(desktop.screenshot()) > line; }));
    if (home.read("paper/main.tex") != "kept \\documentclass{article}\n")
        return false;
    home.write("paper/main.tex", "theirs\n");
    return true;
}

TEST(DiskSync, EscapeAtTheQuestionAboutAnOutsideChangeKeepsWhatWasTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    desktop.type("kept ");
    ASSERT_TRUE(eventually([&] { return home.read("paper/main.tex") == "kept \\documentclass{article}\n"; }));
    if (!change_on_disk_after_an_edit(desktop, home))
        GTEST_SKIP() << "the edit was saved before the file could change on disk";
    desktop.wait_for_window("changed on disk");
    desktop.keep_picture("outside-change-question");
    desktop.press("Escape");
    desktop.wait_for_window("^Quorbin$");
    // Keeping it counts as an edit: the autosave then writes it over the other version.
    EXPECT_TRUE(eventually([&] {
        return home.read("paper/main.tex") == "kept more\n\\documentclass{article}\n";
    })) << home.read("paper/main.tex");
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

// The question comes once the typing pauses, and the user goes on typing just as it opens.
TEST(DiskSync, KeysTypedAsTheQuestionAboutAnOutsideChangeOpensReachTheTextAndAnswerNothing) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    const VirtualDesktop::WindowId editor = desktop.wait_for_window("^Quorbin$");
    desktop.type("kept ");
    ASSERT_TRUE(eventually([&] { return home.read("paper/main.tex") == "kept \\documentclass{article}\n"; }));
    if (!change_on_disk_after_an_edit(desktop, home))
        GTEST_SKIP() << "the edit was saved before the file could change on disk";
    const VirtualDesktop::WindowId question = desktop.wait_for_window("changed on disk");
    // In one run of the tool, as a user's keys come: each one soon after the one before.
    desktop.press("a n d space Escape Return o n space");
    // The keys go on to the text only if the first came soon after the question did, as the program can tell
    // by the window system's clock. A machine too busy to send it in that time pressed it later, as a user
    // who reads the question and answers it does.
    const auto late = std::chrono::steady_clock::now() - desktop.window_came_after();
    if (late >= typing_pause)
        GTEST_SKIP() << "the keys came up to " << std::chrono::duration_cast<std::chrono::milliseconds>(late)
                     << " after the question";
    desktop.keep_picture("keys-under-way-at-a-question");
    EXPECT_EQ(trim(desktop.run("xdotool", {"getwindowfocus"})), question);
    // Once the typing has paused, Escape answers it.
    std::string focus;
    const bool answered = eventually([&] {
        desktop.press("Escape");
        focus = trim(desktop.run("xdotool", {"getwindowfocus"}));
        return focus == editor;
    });
    if (!answered)
        desktop.keep_picture("outside-change-question-left-open");
    EXPECT_TRUE(answered) << "the keyboard stayed with " << focus << " ("
                          << trim(desktop.run("xdotool", {"getwindowname", focus})) << ")";
    EXPECT_TRUE(eventually([&] {
        return home.read("paper/main.tex") == "kept more\nand \non \\documentclass{article}\n";
    })) << home.read("paper/main.tex");
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

TEST(DiskSync, AWindowDestroyedFromOutsideEndsTheProgramAndKeepsWhatWasTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    const VirtualDesktop::WindowId window = desktop.wait_for_window("^Quorbin$");
    desktop.type("last words ");
    desktop.run("xdotool", {"windowclose", window});
    EXPECT_TRUE(program.wait_for_exit().success());
    EXPECT_EQ(home.read("paper/main.tex"), "last words \\documentclass{article}\n");
}

// Nobody is left to ask, so an edit that the file's encoding cannot store is kept in history.
TEST(DiskSync, AWindowDestroyedFromOutsideKeepsWhatCannotBeSavedInHistory) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const std::string latin = "\\documentclass{article}\n\\usepackage[latin1]{inputenc}\ncaf\xe9\n";
    const Path project = home.write("paper/main.tex", latin).parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    const VirtualDesktop::WindowId window = desktop.wait_for_window("^Quorbin$");
    // By its key in a layout that has it: xdotool types a letter that the layout lacks by remapping a key for
    // a moment, which the program may read too late.
    desktop.set_keyboard_layout("gr");
    desktop.press("38");
    desktop.run("xdotool", {"windowclose", window});
    EXPECT_TRUE(program.wait_for_exit().success());
    EXPECT_EQ(home.read("paper/main.tex"), latin);
    const core::history::Store store(project);
    const auto versions = store.versions();
    ASSERT_TRUE(versions && !versions->empty());
    const auto& kept = versions->back().files;
    ASSERT_TRUE(kept.contains("main.tex"));
    EXPECT_EQ(store.read(kept.at("main.tex")).value_or(""),
              "α\\documentclass{article}\n\\usepackage[latin1]{inputenc}\ncafé\n");
}

}  // namespace
}  // namespace quorbin::test
