/*
 * Drives the sample program on a virtual X desktop and judges it by its pixels and by the lines it
 * prints. A test of the fixture launches the program with `start`, sends it mouse and key events,
 * then polls screenshots or calls `wait_for_line`. That call consumes the lines it reads, passing
 * over those with another prefix, so reads must follow the order of the actions. One test runs
 * without a desktop, to see how the program fails.
 */
#include "e2e/harness/virtual_desktop.h"
#include "os/system.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace quorbin::test {
namespace {

class Sample : public testing::Test {
protected:
    // The scale is listed after the desktop's own factor of 1. Waiting for the window also makes
    // it the one that later mouse positions and screenshots are relative to.
    Program start(double scale = 1) {
        Program sample = desktop.launch(
            {.program = SAMPLE_PROGRAM, .environment = {{"QT_SCALE_FACTOR", fmt::format("{}", scale)}}});
        desktop.wait_for_window("^Sample$");
        return sample;
    }

    bool comes_to_show(int x, int y, std::uint32_t color) {
        return eventually([&] { return desktop.screenshot().color_at(x, y) == color; });
    }

    VirtualDesktop desktop;
};

class ScaledSample : public Sample, public testing::WithParamInterface<double> {
protected:
    // Turns a position at scale 1 into window pixels, dropping fractions: 283 at 1.5 is 424.5,
    // which gives 424.
    static int at(int logical) { return static_cast<int>(logical * GetParam()); }
};

TEST_P(ScaledSample, ShowsScrollsAndLeavesNoTraceOfAPopup) {
    Program sample = start(GetParam());
    desktop.move_mouse(at(300), at(30));
    ASSERT_TRUE(comes_to_show(at(22), at(76), 0x2563eb));
    const Screenshot before = desktop.screenshot();
    EXPECT_EQ(before.width, at(560));

    desktop.click(at(60), at(76));
    ASSERT_TRUE(comes_to_show(at(160), at(272), 0xfef3c7));
    const Screenshot with_popup = desktop.screenshot();
    EXPECT_EQ(with_popup.color_at(at(22), at(76)), 0x1e40af) << "hovered";
    EXPECT_LT(with_popup.color_at(at(160), at(283)), before.color_at(at(160), at(283))) << "the shadow";
    desktop.keep_picture(fmt::format("sample-{}", GetParam()));

    desktop.click(at(60), at(76));
    // A click's release can reach the program after the move that follows, and end the press elsewhere.
    ASSERT_TRUE(comes_to_show(at(160), at(272), before.color_at(at(160), at(272))));
    // The pointer returns to where it was for `before`; left on the button, its hover colour would
    // keep the two pictures from ever being equal.
    desktop.move_mouse(at(300), at(30));
    EXPECT_TRUE(eventually([&] { return desktop.screenshot() == before; }));

    desktop.click(at(400), at(300));
    const int row = std::stoi(sample.wait_for_line("row "));
    desktop.scroll(10);
    desktop.click(at(400), at(300));
    // Ten notches down are expected to move the text by three rows each, so the same point hits
    // `row + 30`, give or take 5.
    EXPECT_NEAR(std::stoi(sample.wait_for_line("row ")), row + 30, 5);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledSample, testing::Values(1.0, 1.5, 2.0));

TEST_F(Sample, ReadsKeysInEveryLayout) {
    // Numbers are key codes, so that the layout decides what they mean.
    const struct {
        const char* layout;
        // A space separates successive presses and a plus joins keys held together: `21 26` types
        // a dead accent and then its letter, `92+16` holds 92 while pressing 16.
        const char* keys;
        // Which kind of line must answer: 56 in the Russian layout is typed as и, but held with 37
        // it is a key, named ctrl-b by its Latin letter.
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"us", "shift+38", "typed ", "A"},
        {"us", "shift+34", "typed ", "{"},
        {"us", "shift+Tab", "key ", "shift-tab"},
        {"us", "KP_Enter", "key ", "enter"},
        {"us", "ctrl+shift+61", "key ", "ctrl-shift-/ as ?"},
        {"us", "ctrl+alt+34", "key ", "ctrl-alt-["},
        {"de", "21 26", "typed ", "é"},
        {"de", "49 65", "typed ", "^"},
        {"de", "92+16", "typed ", "{"},
        {"de", "92+20", "typed ", "\\"},
        {"de", "ctrl+shift+16", "key ", "ctrl-shift-7 as /"},
        {"ru", "56", "typed ", "и"},
        {"ru", "37+56", "key ", "ctrl-b"},
        {"ru", "37+50+33", "key ", "ctrl-shift-p"},
    };
    Program sample = start();
    for (const auto& [layout, keys, prefix, expected] : cases) {
        desktop.set_keyboard_layout(layout);
        desktop.press(keys);
        EXPECT_EQ(sample.wait_for_line(prefix), expected) << keys << " in " << layout;
    }
}

TEST_F(Sample, CountsClicks) {
    constexpr int tries = 5;
    Program sample = start();
    // A press before the first frame has nothing to land on.
    desktop.move_mouse(300, 30);
    ASSERT_TRUE(comes_to_show(22, 76, 0x2563eb));
    // Each try clicks away from the last, so that its first press starts a click of its own. A machine too
    // busy to press three times within the interval sent no triple click, and tells nothing of counting one.
    int x = 90;
    for (int attempt = 0;; ++attempt) {
        x = x == 60 ? 90 : 60;
        const auto apart = desktop.click(x, 76, 3);
        std::vector<std::string> counts;
        // All three lines are read even after a slow try, or the leftovers would be taken for the
        // counts of the next one.
        for (int press = 0; press < 3; ++press)
            counts.push_back(sample.wait_for_line("press "));
        // `apart` is an upper bound on the gap between presses, so a value below the interval
        // proves that they belong to one triple click.
        if (apart < double_click_interval) {
            EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "3"}))
                << "presses at most " << apart << " apart";
            break;
        }
        if (attempt + 1 == tries)
            GTEST_SKIP() << "the presses of every triple click were up to " << apart
                         << " apart; the last counted " << counts[0] << ", " << counts[1] << ", "
                         << counts[2];
    }
    desktop.click(x == 60 ? 90 : 60, 76);
    EXPECT_EQ(sample.wait_for_line("press "), "1");
}

TEST_F(Sample, SharesTheClipboardWithOtherPrograms) {
    Program sample = start();
    const struct {
        const char* type;
        const char* bytes;
        const char* pasted;
    } cases[] = {
        {"UTF8_STRING", "größer ", "größer "},
        {"text/html", "<i>é</i>", "<i>é</i>"},
        {"text/uri-list", "file:///a%20b.png\r\n", "/a b.png"},
    };
    for (const auto& [type, bytes, pasted] : cases) {
        desktop.set_clipboard(bytes, type);
        desktop.press("ctrl+v");
        EXPECT_EQ(sample.wait_for_line("typed "), pasted);
    }
    desktop.press("ctrl+c");
    // Without this wait the read could still get the last entry set above, since the program takes
    // the clipboard over in its own time.
    sample.wait_for_line("copied");
    EXPECT_EQ(desktop.clipboard(), "größer <i>é</i>/a b.png");
}

TEST_F(Sample, TakesAFileDraggedFromAnotherProgram) {
    Program sample = start();
    Program source = desktop.launch({.program = DRAG_SOURCE_PROGRAM});
    desktop.wait_for_window("^Drag source$");
    // Relative to the drag source, the window last waited for, while the moves below give screen
    // positions over the sample's window.
    desktop.move_mouse(20, 20);
    desktop.run("xdotool", {"mousedown", "1"});
    source.wait_for_line("dragging");
    for (const char* x : {"400", "300"})
        desktop.run("xdotool", {"mousemove", "--sync", x, "300"});
    // The release must wait until the target has accepted a copy, or the drag could end without a
    // drop.
    source.wait_for_line("welcome");
    desktop.run("xdotool", {"mouseup", "1"});
    EXPECT_EQ(sample.wait_for_line("dropped "), "/figures/a plot.png");
}

TEST(SampleWithoutADesktop, SaysSoWhenItsDisplayIsGone) {
    const auto run = os::run({.program = SAMPLE_PROGRAM, .environment = {{"DISPLAY", ":65000"}}});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->err.contains("cannot connect to the display")) << run->err;
}

TEST_F(Sample, PanelsAndPromptsAnswerLater) {
    TemporaryFolder folder;
    folder.write("figures/a.png", "");
    Program sample = start();
    const auto answer = [&](std::string_view opening_key, const std::string& title, std::string text,
                            std::string_view key) {
        // After the first round this waits for the keyboard to come back from the closed panel, so
        // that the opening key reaches the sample.
        desktop.wait_for_window("^Sample$");
        desktop.press(opening_key);
        desktop.wait_for_window(title);
        desktop.type(std::move(text));
        desktop.keep_picture(fmt::format("panel-{}", opening_key));
        desktop.press(key);
    };

    answer("ctrl+o", "Upload", folder / "figures", "Return");
    EXPECT_EQ(sample.wait_for_line("chose "), folder / "figures");
    answer("ctrl+o", "Upload", "", "Escape");
    EXPECT_EQ(sample.wait_for_line("chose "), "nothing");
    answer("ctrl+s", "Save", "", "Return");
    EXPECT_EQ(sample.wait_for_line("chose "), *os::environment_variable("HOME") + "/paper.pdf");
    answer("F2", "Convert", "", "Return");
    EXPECT_EQ(sample.wait_for_line("answer "), "0");
    answer("F2", "Convert", "", "Escape");
    EXPECT_EQ(sample.wait_for_line("answer "), "1");
}

TEST_F(Sample, OpensWhereAskedAndRemembersThatWhileMaximized) {
    Program sample = start();
    desktop.press("F4");
    EXPECT_EQ(sample.wait_for_line("window "), "windowed 20,10 560x440");
    desktop.press("F3");
    EXPECT_TRUE(eventually([&] {
        const Screenshot shot = desktop.screenshot();
        // The width is checked first because x 1570 lies outside the window while it is still 560
        // wide, and `color_at` would fail there. The colour then shows that the new area has been
        // drawn.
        return shot.width == 1600 && shot.color_at(1570, 76) == 0xf1f5f9;
    }));
    desktop.press("F4");
    EXPECT_EQ(sample.wait_for_line("window "), "maximized 20,10 560x440");
}

TEST_F(Sample, RunsItsQuitHookWhenClosedOrTerminated) {
    Program closed = start();
    desktop.close_window();
    closed.wait_for_line("quit");
    EXPECT_TRUE(closed.wait_for_exit().success());

    Program terminated = start();
    const int process = std::stoi(terminated.wait_for_line("process "));
    // Termination by signal must take the same way out as closing the window: the hook's line,
    // then a successful status.
    kill(process, SIGTERM);
    terminated.wait_for_line("quit");
    EXPECT_TRUE(terminated.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
