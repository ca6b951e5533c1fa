#include "e2e/harness/quorbin.h"
#include "support/strings.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <optional>

// A writer's first hour, by keyboard and mouse alone: a project from a template, a line typed, saved and
// compiled, the page seen, a jump to the PDF and back, a broken line found through its card, and the text
// still there after a restart. The program is only looked at from outside: what it saved, and its pixels.

namespace quorbin::test {
namespace {

struct Point {
    int x = 0;
    int y = 0;
};

/// A part of the window, as fractions of its size.
struct Region {
    double left = 0;
    double top = 0;
    double right = 1;
    double bottom = 1;
};

/// The PDF pane lies on the right of a window that shows files, source and PDF side by side.
constexpr Region pdf_pane{.left = 0.64, .top = 0.15, .right = 0.98, .bottom = 0.85};
/// Where the log panel opens: under the source, left of the PDF.
constexpr Region log_panel{.left = 0.15, .top = 0.7, .right = 0.62, .bottom = 1};

constexpr std::uint32_t page_white = 0xffffff;
/// The forward search's mark over a white page.
constexpr std::uint32_t forward_mark = 0xedd6a7;
/// The stripe at the left of an error card.
constexpr std::uint32_t error_stripe = 0xeb1515;

/// The middle of the first run of `height` pixels near `wanted`, one above the other, scanning by rows.
std::optional<Point> find(const Screenshot& shot, Region region, std::uint32_t wanted, int height = 1) {
    const int left = static_cast<int>(region.left * shot.width);
    const int right = static_cast<int>(region.right * shot.width);
    const int top = static_cast<int>(region.top * shot.height);
    const int bottom = static_cast<int>(region.bottom * shot.height) - height;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            bool run = true;
            for (int step = 0; run && step < height; ++step)
                run = near(shot.color_at(x, y + step), wanted);
            if (run)
                return Point{x, y + height / 2};
        }
    }
    return std::nullopt;
}

/// The source editor's column, right of the line numbers and left of the PDF.
constexpr Region source_column{.left = 0.19, .top = 0.1, .right = 0.6, .bottom = 0.7};

/// Whether the editor shows lines of text, rather than nothing yet.
bool shows_source_text(const Screenshot& shot) {
    int inked = 0;
    for (int y = static_cast<int>(source_column.top * shot.height);
         y < static_cast<int>(source_column.bottom * shot.height); ++y) {
        for (int x = static_cast<int>(source_column.left * shot.width);
             x < static_cast<int>(source_column.right * shot.width); ++x) {
            const std::uint32_t color = shot.color_at(x, y);
            inked += (color >> 16 & 0xff) < 200 && (color >> 8 & 0xff) < 200;
        }
    }
    return inked > 200;
}

/// Whether the window shows the project, its files and its source, rather than the Projects screen, which has
/// ink in the source's column too.
bool shows_project(const Screenshot& shot) {
    return shows_project_frame(shot) && shows_source_text(shot);
}

/// The top of the first line of text in the editor, by its ink.
std::optional<int> first_text_row(const Screenshot& shot) {
    for (int y = static_cast<int>(source_column.top * shot.height);
         y < static_cast<int>(source_column.bottom * shot.height); ++y) {
        for (int x = static_cast<int>(source_column.left * shot.width);
             x < static_cast<int>(source_column.right * shot.width); ++x) {
            const std::uint32_t color = shot.color_at(x, y);
            if ((color >> 16 & 0xff) < 200 && (color >> 8 & 0xff) < 200)
                return y;
        }
    }
    return std::nullopt;
}

/// Whether the caret's line came to lie at least `rows` pixels below `before`.
bool caret_went_below(const Screenshot& shot, std::optional<int> before, int pixels) {
    const auto row = caret_row(shot);
    return row && before && *row > *before + pixels;
}

/// Whether most of the pane's middle column is page, not the grey around it.
bool shows_a_page(const Screenshot& shot) {
    const int x = static_cast<int>((pdf_pane.left + pdf_pane.right) / 2 * shot.width);
    const int top = static_cast<int>(0.25 * shot.height);
    const int bottom = static_cast<int>(0.75 * shot.height);
    int white = 0;
    for (int y = top; y < bottom; ++y)
        white += shot.color_at(x, y) == page_white;
    return white > (bottom - top) * 9 / 10;
}

std::string line_of(const std::string& text, std::size_t number) {
    const auto lines = split(text, '\n');
    return number <= lines.size() ? std::string(lines[number - 1]) : std::string();
}

class MainRoad : public ::testing::Test {
protected:
    Program start(std::vector<std::string> arguments = {}) {
        return start_quorbin(desktop, home.path(), std::move(arguments));
    }

    std::string source() const { return home.read(project / "main.tex"); }

    /// Moves the caret to the start of a line of the source.
    void go_to_line(int number) const {
        desktop.press("ctrl+Home");
        for (int line = 1; line < number; ++line)
            desktop.press("Down");
    }

    /// Moves the caret to the first line, and gives the top of its band once the editor shows it there: a
    /// screenshot taken sooner may still show it where it was.
    std::optional<int> caret_to_first_line() const {
        desktop.press("ctrl+Home");
        std::optional<int> top;
        const bool shown = eventually([&] {
            const Screenshot shot = desktop.screenshot();
            const auto text = first_text_row(shot);
            top = caret_row(shot);
            return top && text && *top <= *text;
        });
        EXPECT_TRUE(shown) << "the caret is not seen on the first line";
        return shown ? top : std::nullopt;
    }

    VirtualDesktop desktop;
    const TemporaryFolder home;
    const std::filesystem::path project = home / "projects" / "Road test";
};

TEST_F(MainRoad, FromATemplateToAComparedPageAndBackAfterARestart) {
    std::filesystem::create_directories(home / "projects");
    Program first = start();

    desktop.press("ctrl+shift+n");
    desktop.type("Road test");
    desktop.press("Return");
    desktop.wait_for_window("^Create project here$");
    desktop.type((home / "projects").string());
    desktop.press("Return");
    ASSERT_TRUE(eventually([&] { return !source().empty(); }));
    desktop.wait_for_window("^Quorbin$");
    ASSERT_TRUE(eventually([&] { return shows_project(desktop.screenshot()); }));
    ASSERT_EQ(line_of(source(), 10), "\\section{Introduction}");
    EXPECT_FALSE(shows_a_page(desktop.screenshot()));

    // Saving compiles, and the page comes into the pane.
    go_to_line(11);
    desktop.type("Quorbin writes this line.");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return line_of(source(), 11) == "Quorbin writes this line."; }));
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(project / ".quorbin/build/main.pdf"); }));
    EXPECT_TRUE(eventually([&] { return shows_a_page(desktop.screenshot()); }));
    desktop.keep_picture("main-road-compiled");

    // From the line to its place in the PDF, and from that place back to the line.
    desktop.press("alt+Right");
    std::optional<Point> mark;
    ASSERT_TRUE(eventually([&] { return (mark = find(desktop.screenshot(), pdf_pane, forward_mark, 3)); }));
    std::optional<int> top = caret_to_first_line();
    ASSERT_TRUE(top);
    // A busy machine may send the presses further apart than a double click's, as two clicks that search
    // nothing: the double click is tried again, a little aside so that its first press starts a click of its
    // own. One that did search, though its presses may have been far apart, only searches the place again.
    constexpr int tries = 5;
    for (int attempt = 0;; ++attempt) {
        const auto apart = desktop.click(mark->x + 20 + (attempt % 2) * 4, mark->y, 2);
        if (apart < double_click_interval)
            break;
        if (attempt + 1 == tries)
            GTEST_SKIP() << "the presses of every double click on the page were up to " << apart << " apart";
    }
    // Ten lines down: the inverse search moved the caret, and typing goes to the editor again.
    ASSERT_TRUE(eventually([&] { return caret_went_below(desktop.screenshot(), top, 100); }));
    desktop.type("Z");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return line_of(source(), 11).contains('Z'); })) << source();
    EXPECT_EQ(line_of(source(), 1), "\\documentclass{article}");

    // A broken line gives a card, and the card leads to what broke.
    desktop.press("End");
    desktop.type(" \\undefinedthing");
    desktop.press("Escape ctrl+s");
    std::optional<Point> stripe;
    ASSERT_TRUE(
        eventually([&] { return (stripe = find(desktop.screenshot(), log_panel, error_stripe, 8)); }));
    desktop.keep_picture("main-road-card");
    top = caret_to_first_line();
    ASSERT_TRUE(top);
    desktop.click(stripe->x + 120, stripe->y);
    ASSERT_TRUE(eventually([&] { return caret_went_below(desktop.screenshot(), top, 100); }));
    desktop.type("%");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return line_of(source(), 11).ends_with("%\\undefinedthing"); })) << source();

    desktop.press("ctrl+q");
    EXPECT_TRUE(first.wait_for_exit().success());

    // After a restart the same text is in the editor: what is typed at its end lands at the file's end.
    const std::string saved = source();
    Program second = start({project.string()});
    ASSERT_TRUE(eventually([&] { return shows_project(desktop.screenshot()); }));
    desktop.press("ctrl+End");
    desktop.type("% reopened");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return source() == saved + "% reopened"; })) << source();
    desktop.press("ctrl+q");
    EXPECT_TRUE(second.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
