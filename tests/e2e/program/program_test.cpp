#include "e2e/harness/quorbin.h"
#include "support/json.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::test {
namespace {

TEST(Quorbin, StartsDespiteDamagedPreferencesAndRemembersAcrossARestart) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("thesis/main.tex", "\\documentclass{article}").parent_path();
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
    EXPECT_EQ(Json::parse(home.read("config/Quorbin/prefs.json")).value()["recentProjects"],
              Json::array({project.string()}));

    Program second = start({});
    EXPECT_TRUE(becomes(20, 400, 0x0a0a0a));
    desktop.keep_picture("dashboard");
    desktop.close_window();
    EXPECT_TRUE(second.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
