#include "e2e/harness/quorbin.h"
#include "support/strings.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorbin::test {
namespace {

/// The right end of the ink on the caret's line in the source column, which grows with its text.
int caret_line_end(const Screenshot& shot) {
    int end = 0;
    for (int y = shot.height / 10; y < shot.height * 7 / 10; ++y) {
        if (!on_caret_line(shot, y))
            continue;
        for (int x = shot.width * 19 / 100; x < shot.width * 55 / 100; ++x) {
            const std::uint32_t color = shot.color_at(x, y);
            if ((color >> 16 & 0xff) < 200 && (color >> 8 & 0xff) < 200)
                end = std::max(end, x);
        }
    }
    return end;
}

// Two copies of the program on one project: what each types reaches the file, and neither writes its older
// text over what the other saved. A later start with the same settings hands its path to the running program,
// so the second copy has settings of its own, as a second user's or a second desktop's would.
TEST(DiskSync, TwoInstancesOnOneProjectKeepWhatEachTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const TemporaryFolder other_home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    const auto launch = [&](const TemporaryFolder& settings) {
        return start_quorbin(desktop, settings.path(), {project.string()});
    };
    const auto windows = [&] {
        const auto found = desktop.run("xdotool", {"search", "--onlyvisible", "--name", "^Quorbin$"});
        std::vector<std::string> ids;
        for (const auto id : split_whitespace(found))
            ids.emplace_back(id);
        return ids;
    };
    // The windows lie on one another, and where one has not drawn yet, a screenshot of it shows what the
    // screen showed before: the other's editor, which keys typed then would not reach. So one is hidden.
    const auto minimize = [&](const std::string& window) {
        desktop.run("xdotool", {"windowminimize", "--sync", window});
    };
    // Until the keyboard has moved, screenshots would show the window that had it, and keys would go there.
    const auto focus = [&](const std::string& window) {
        desktop.run("xdotool", {"windowactivate", "--sync", window});
        ASSERT_TRUE(eventually([&] { return desktop.wait_for_window("^Quorbin$") == window; }));
    };
    const auto file_has = [&](std::initializer_list<std::string_view> parts) {
        const auto text = home.read("paper/main.tex");
        return std::ranges::all_of(parts, [&](std::string_view part) { return text.contains(part); });
    };

    Program first = launch(home);
    const auto first_window = desktop.wait_for_window("^Quorbin$");
    ASSERT_TRUE(wait_for_source_editor(desktop));
    desktop.type("one ");
    ASSERT_TRUE(eventually([&] { return file_has({"one ", "\\documentclass{article}"}); }));

    minimize(first_window);
    Program second = launch(other_home);
    ASSERT_TRUE(eventually([&] { return windows().size() == 1 && windows().front() != first_window; }));
    const auto second_window = windows().front();
    focus(second_window);
    ASSERT_TRUE(wait_for_source_editor(desktop));
    desktop.type("two ");
    ASSERT_TRUE(eventually([&] { return file_has({"one ", "two ", "\\documentclass{article}"}); }))
        << home.read("paper/main.tex");
    const int both_typed = caret_line_end(desktop.screenshot());
    ASSERT_GT(both_typed, 0);

    // The first has nothing unsaved, so it takes the second's version and goes on from there. What is typed
    // before it has, it would have to ask about.
    minimize(second_window);
    focus(first_window);
    ASSERT_TRUE(eventually([&] { return caret_line_end(desktop.screenshot()) >= both_typed - 2; }));
    desktop.type("three ");
    EXPECT_TRUE(eventually([&] { return file_has({"one ", "two ", "three ", "\\documentclass{article}"}); }))
        << home.read("paper/main.tex");
    desktop.press("ctrl+q");
    EXPECT_TRUE(first.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
