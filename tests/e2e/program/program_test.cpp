/*
 * Starts the real program on a virtual desktop, drives it by keys and judges it by its pixels, its
 * saved files and the processes it leaves. Both tests quit right after a last change, so what they
 * then read from disk was written without a separate save. The count of TeX runs comes from the
 * system's process list, first to prove that a compile is under way and then that none outlives
 * the program.
 */
#include "e2e/harness/quorbin.h"
#include "os/files.h"
#include "support/json.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quorbin::test {
namespace {

/// The TeX runs whose arguments name something below `folder`.
int tex_runs_under(const Path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Only the entries of /proc named by a number alone are processes.
        if (!std::ranges::all_of(entry.path().filename().string(), ::isdigit))
            continue;
        // A process may end between the listing and the reading: it is no longer a run.
        const auto arguments = os::read_file(entry.path() / "cmdline");
        // The folder alone would not do: the program under test is itself started with a path
        // below it.
        count += arguments && arguments->contains("-interaction=nonstopmode") &&
                 arguments->contains(folder.string());
    }
    return count;
}

TEST(Quorbin, StartsDespiteDamagedPreferencesAndRemembersAcrossARestart) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("thesis/main.tex", "\\documentclass{article}").parent_path();
    // Cut off after the key, so it does not parse as JSON.
    home.write("config/Quorbin/prefs.json", "{\"view\": ");
    auto start = [&](std::vector<std::string> arguments) {
        return start_quorbin(desktop, home.path(), std::move(arguments));
    };
    // A point of the source editor once a project is open, and of the dashboard's background otherwise.
    auto becomes = [&](int x, int y, std::uint32_t color) {
        return eventually([&] { return desktop.screenshot().color_at(x, y) == color; });
    };

    Program first = start({project / "main.tex"});
    EXPECT_TRUE(becomes(500, 700, 0xffffff));
    desktop.press("ctrl+shift+d ctrl+q");
    EXPECT_TRUE(first.wait_for_exit().success());
    // The file was opened by its own path, but the project's folder is what is remembered.
    EXPECT_EQ(Json::parse(home.read("config/Quorbin/prefs.json")).value()["recentProjects"],
              Json::array({project.string()}));

    Program second = start({});
    // Dark, because the theme switched in the first run was kept.
    EXPECT_TRUE(becomes(20, 400, 0x0a0a0a));
    desktop.keep_picture("dashboard");
    desktop.close_window();
    EXPECT_TRUE(second.wait_for_exit().success());
}

TEST(Quorbin, QuitsDuringACompileWithTheTypedTextAndTheLastPreferenceWrittenAndNoTeXLeft) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    // A preamble that keeps TeX busy for seconds.
    const std::string document =
        "\\documentclass{article}\n\\newcount\\n\n\\loop\\advance\\n by 1 \\ifnum\\n<50000000 \\repeat\n"
        "\\begin{document}\nText.\n\\end{document}\n";
    const Path project = home.write("thesis/main.tex", document).parent_path();
    // A known start: one switch from light must end in dark.
    home.write("config/Quorbin/prefs.json", R"({"themeMode": "light"})");
    Program program = start_quorbin(desktop, home.path(), {(project / "main.tex").string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));

    desktop.press("ctrl+End ctrl+s");
    // Without this wait the quit could come before TeX starts, and the last check would pass
    // without proving anything.
    ASSERT_TRUE(eventually([&] { return tex_runs_under(home.path()) > 0; }));
    // No ctrl+s follows, so only quitting can bring this text into the file.
    desktop.type("% typed while it compiled");
    desktop.press("ctrl+shift+d ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
    EXPECT_EQ(home.read("thesis/main.tex"), document + "% typed while it compiled");
    EXPECT_EQ(Json::parse(home.read("config/Quorbin/prefs.json")).value()["themeMode"], Json("dark"));
    EXPECT_TRUE(eventually([&] { return tex_runs_under(home.path()) == 0; }));
}

}  // namespace
}  // namespace quorbin::test
