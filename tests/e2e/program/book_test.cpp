#include "e2e/harness/quorbin.h"
#include "support/strings.h"
#include "testing/book.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

// A book of over 300 pages, by keyboard and mouse: a chapter opened from the main file's \include, a jump
// from one of its lines to a page far into the PDF, a cross-reference there that lights up under the pointer,
// names its page and is followed, and a double click at its target that opens the chapter it lies in, which
// was not open, with the caret's line on screen after the chapter's formulas got their pictures, which use
// the notation of a file that the preamble inputs.

namespace quorbin::test {
namespace {

struct Point {
    int x = 0;
    int y = 0;
};

/// The PDF pane lies on the right of a window that shows files, source and PDF side by side.
constexpr double pane_left = 0.64;
constexpr double pane_right = 0.98;
constexpr double pane_top = 0.15;
constexpr double pane_bottom = 0.85;

constexpr std::uint32_t page_white = 0xffffff;
/// The forward search's mark over a white page.
constexpr std::uint32_t forward_mark = 0xedd6a7;

/// Whether a pixel is of the red that the book's cross-references are drawn in, at the edges of small glyphs
/// too.
bool is_link_red(std::uint32_t color) {
    const int red = static_cast<int>(color >> 16 & 0xff);
    const int green = static_cast<int>(color >> 8 & 0xff);
    const int blue = static_cast<int>(color & 0xff);
    return red > 200 && green < red - 90 && blue < red - 90;
}

/// The first pixel of which `wanted` holds in the pane's rows from `top` to `bottom`, scanning by rows.
std::optional<Point> find_in_pane(const Screenshot& shot, const std::function<bool(std::uint32_t)>& wanted,
                                  int top = 0, int bottom = 1 << 20) {
    const int left = static_cast<int>(pane_left * shot.width);
    const int right = static_cast<int>(pane_right * shot.width);
    top = std::max(top, static_cast<int>(pane_top * shot.height));
    bottom = std::min(bottom, static_cast<int>(pane_bottom * shot.height));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (wanted(shot.color_at(x, y)))
                return Point{x, y};
        }
    }
    return std::nullopt;
}

/// Whether most of the pane's middle column is page, not the grey around it.
bool shows_a_page(const Screenshot& shot) {
    const int x = static_cast<int>((pane_left + pane_right) / 2 * shot.width);
    const int top = static_cast<int>(0.25 * shot.height);
    const int bottom = static_cast<int>(0.75 * shot.height);
    int white = 0;
    for (int y = top; y < bottom; ++y)
        white += shot.color_at(x, y) == page_white;
    return white > (bottom - top) * 9 / 10;
}

/// The share of the pane's pixels that differ between two screenshots.
double pane_change(const Screenshot& before, const Screenshot& after) {
    const int left = static_cast<int>(pane_left * after.width);
    const int right = static_cast<int>(pane_right * after.width);
    const int top = static_cast<int>(pane_top * after.height);
    const int bottom = static_cast<int>(pane_bottom * after.height);
    int changed = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            changed += before.color_at(x, y) != after.color_at(x, y);
    }
    return static_cast<double>(changed) / ((right - left) * (bottom - top));
}

/// Whether the source editor's column, left of the PDF, differs between two screenshots.
bool source_changed(const Screenshot& before, const Screenshot& after) {
    for (int y = static_cast<int>(0.1 * after.height); y < static_cast<int>(0.7 * after.height); ++y) {
        for (int x = static_cast<int>(0.19 * after.width); x < static_cast<int>(0.6 * after.width); ++x) {
            if (before.color_at(x, y) != after.color_at(x, y))
                return true;
        }
    }
    return false;
}

/// Whether the source editor draws the band of the caret's line anywhere down its height: after a jump the
/// line may lie lower than where the log panel could open.
bool shows_caret_line(const Screenshot& shot) {
    for (int y = static_cast<int>(0.1 * shot.height); y < static_cast<int>(0.97 * shot.height); ++y) {
        if (on_caret_line(shot, y))
            return true;
    }
    return false;
}

/// Whether the visual editor's column shows its formulas drawn: a formula that TeX failed on says so in red,
/// brighter than the red of the labels in the caret's block of source, and one still typeset is a grey box
/// that says so; at least one picture has been drawn into the cache.
bool formulas_drawn(const Screenshot& shot, const std::filesystem::path& cache) {
    constexpr std::uint32_t danger = 0xee3a3a;
    constexpr std::uint32_t pending = 0xfafafa;
    constexpr int pending_run = 30;
    size_t pictures = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(cache, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        pictures += it->path().extension() == ".ink" && it->path().parent_path().filename() == "visual";
    }
    if (pictures == 0)
        return false;
    for (int y = static_cast<int>(0.1 * shot.height); y < static_cast<int>(0.9 * shot.height); ++y) {
        int run = 0;
        for (int x = static_cast<int>(0.19 * shot.width); x < static_cast<int>(0.6 * shot.width); ++x) {
            const std::uint32_t color = shot.color_at(x, y);
            if (near(color, danger))
                return false;
            run = color == pending ? run + 1 : 0;
            if (run >= pending_run)
                return false;
        }
    }
    return true;
}

/// The line of `text` from 1 that holds `needle`; 0 if none does.
int line_holding(const std::string& text, std::string_view needle) {
    int number = 0;
    for (const std::string_view line : split(text, '\n')) {
        ++number;
        if (line.contains(needle))
            return number;
    }
    return 0;
}

TEST(Book, FarLinksLightUpAndLeadOnAndAJumpIntoAnUnopenedChapterShowsItsLine) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const auto project = home / "projects" / "Thesis";
    const Book book = write_book(project);
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    ASSERT_EQ(program.wait_for_line("showing "), "main.tex");

    // Three hundred pages take a while to compile.
    desktop.press("ctrl+s");
    const auto page_shown = [&] { return shows_a_page(desktop.screenshot()); };
    ASSERT_TRUE(eventually(page_shown) || eventually(page_shown));

    // The chapter, by Go to Definition on its \include, and a line of it that refers to other chapters. Each
    // step waits until the program shows that the one before it has landed, as a user would: a machine under
    // load takes the keys in bursts, and a chapter that opens after the next keys were sent would go on with
    // main.tex instead, or open beside a prompt that those keys opened.
    const std::string main = home.read(project / "main.tex");
    const std::optional<int> first_row = caret_row(desktop.screenshot());
    ASSERT_TRUE(first_row);
    desktop.press("ctrl+l");
    desktop.type(std::to_string(line_holding(main, "\\include{chapters/estimates}")));
    desktop.press("Return End Left");
    std::optional<Screenshot> in_main;
    ASSERT_TRUE(eventually([&] {
        Screenshot shot = desktop.screenshot();
        const std::optional<int> row = caret_row(shot);
        if (row && *row > *first_row)
            in_main = std::move(shot);
        return in_main.has_value();
    }));
    desktop.press("F12");
    // The chapter opens with the caret on its first line. A screen that holds still says nothing of a
    // program that may be stopped just then, so the program's own word is waited for.
    ASSERT_EQ(program.wait_for_line("showing "), "chapters/estimates.tex");
    ASSERT_TRUE(eventually([&] {
        const Screenshot shot = desktop.screenshot();
        return source_changed(*in_main, shot) && caret_row(shot) == first_row;
    }));
    const BookKey* reference = nullptr;
    for (const BookKey& key : book.references) {
        if (key.place.file == "chapters/estimates.tex" && key.key.starts_with("thm:")) {
            reference = &key;
            break;
        }
    }
    ASSERT_TRUE(reference);
    desktop.press("ctrl+l");
    desktop.type(std::to_string(reference->place.line));
    desktop.press("Return");
    // The PDF's SyncTeX is read a moment after its pages show; a jump asked for sooner waits for it.
    desktop.press("alt+Right");
    const auto is_mark = [](std::uint32_t color) { return near(color, forward_mark, 3); };
    std::optional<Point> mark;
    const bool marked = eventually([&] { return (mark = find_in_pane(desktop.screenshot(), is_mark)); });
    desktop.keep_picture("book-forward-search");
    ASSERT_TRUE(marked);
    ASSERT_TRUE(eventually([&] { return !find_in_pane(desktop.screenshot(), is_mark); }));

    // A cross-reference on that line lights up and names its page under the pointer, and a click follows it.
    std::optional<Point> link;
    ASSERT_TRUE(eventually([&] {
        return (link = find_in_pane(desktop.screenshot(), is_link_red, mark->y - 12, mark->y + 12));
    }));
    const Screenshot before = desktop.screenshot();
    desktop.move_mouse(link->x + 1, link->y);
    EXPECT_TRUE(eventually([&] { return shows_a_new_surface(before, desktop.screenshot(), 40, 400); }));
    desktop.keep_picture("book-link-hover");
    desktop.click(link->x + 1, link->y);
    ASSERT_TRUE(eventually([&] { return pane_change(before, desktop.screenshot()) > 0.2; }));
    desktop.move_mouse(static_cast<int>(0.3 * before.width), static_cast<int>(0.5 * before.height));
    desktop.keep_picture("book-link-followed");

    // The target is at the top of the view. A double click there opens the chapter that it lies in, one of
    // those that the chapter's line referred to, which shows the caret's line once its formulas are drawn.
    std::vector<const BookKey*> targets;
    for (const BookKey& other : book.references) {
        if (other.place.file == reference->place.file &&
            std::abs(other.place.line - reference->place.line) <= 3)
            targets.push_back(&book.label(other.key));
    }
    const Screenshot followed = desktop.screenshot();
    desktop.click(static_cast<int>((pane_left + pane_right) / 2 * followed.width),
                  static_cast<int>(pane_top * followed.height) + 24, 2);
    const std::string jumped_into = program.wait_for_line("showing ");
    EXPECT_TRUE(std::ranges::any_of(targets, [&](const BookKey* target) {
        return target->place.file == std::filesystem::path(jumped_into);
    })) << jumped_into;
    EXPECT_TRUE(eventually([&] {
        const Screenshot shot = desktop.screenshot();
        return source_changed(followed, shot) && shows_caret_line(shot);
    }));
    desktop.keep_picture("book-inverse-search");

    desktop.press("End");
    desktop.type("% seen here");
    desktop.press("ctrl+s");
    const auto lands_at_a_target = [&] {
        return std::ranges::any_of(targets, [&](const BookKey* target) {
            const int line = line_holding(home.read(project / target->place.file), "% seen here");
            return line != 0 && std::abs(line - target->place.line) <= 8;
        });
    };
    EXPECT_TRUE(eventually(lands_at_a_target));

    // The chapter's formulas are written in the notation of macros.tex, which the preamble inputs: in the
    // visual editor TeX draws every one of them, and none fails on a command it does not know.
    ASSERT_TRUE(switch_to_visual_editor(desktop));
    EXPECT_TRUE(eventually([&] { return formulas_drawn(desktop.screenshot(), home / "cache"); }));
    desktop.keep_picture("book-visual");

    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
