#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <optional>

// The pointer of a writer who rests it on a reference: the card comes without a key or a click, and goes when
// the pointer leaves. The program is only looked at through its pixels.

namespace quorbin::test {
namespace {

struct Point {
    int x = 0;
    int y = 0;
};

/// The source editor's column, right of the line numbers and left of the PDF, in window pixels.
constexpr int column_left = 240;
constexpr int column_right = 870;
constexpr int column_top = 80;
constexpr int column_bottom = 600;

/// A label's name in the source, at rest.
constexpr std::uint32_t label_red = 0xc5060b;
/// The lower edge of a card, drawn in one grey over the white editor.
constexpr std::uint32_t card_edge = 0xc9c9c9;
/// No line of text draws a grey this long.
constexpr int card_edge_length = 200;

/// The middle of the lowest line of the column that has a label's name in it: the reference, when it comes
/// after its label.
std::optional<Point> last_label_name(const Screenshot& shot) {
    std::optional<int> bottom;
    for (int y = column_bottom; !bottom && y > column_top; --y) {
        for (int x = column_left; !bottom && x < column_right; ++x) {
            if (near(shot.color_at(x, y), label_red))
                bottom = y;
        }
    }
    if (!bottom)
        return std::nullopt;
    // The name's glyphs stand on one baseline, and its line is well over this tall.
    constexpr int glyph_height = 8;
    int left = column_right;
    int right = column_left;
    for (int y = *bottom - glyph_height; y <= *bottom; ++y) {
        for (int x = column_left; x < column_right; ++x) {
            if (near(shot.color_at(x, y), label_red)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return Point{(left + right) / 2, *bottom - glyph_height / 2};
}

bool shows_a_card(const Screenshot& shot) {
    for (int y = column_top; y < column_bottom; ++y) {
        int run = 0;
        for (int x = column_left; x < shot.width; ++x) {
            run = near(shot.color_at(x, y), card_edge, 4) ? run + 1 : 0;
            if (run >= card_edge_length)
                return true;
        }
    }
    return false;
}

TEST(HoverCard, ComesWhereThePointerRestsOnAReferenceAndGoesWhenItLeaves) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project =
        home.write("paper/main.tex",
                   "\\documentclass{article}\n\\begin{document}\n"
                   "\\section{Intro}\\label{sec:intro}\nSee Section~\\ref{sec:intro} for more.\n"
                   "\\end{document}\n")
            .parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    std::optional<Point> reference;
    ASSERT_TRUE(eventually([&] { return (reference = last_label_name(desktop.screenshot())); }));
    EXPECT_FALSE(shows_a_card(desktop.screenshot()));

    // As a hand moves it: in steps from the left, then at rest.
    constexpr int steps = 6;
    constexpr int step = 12;
    for (int left = steps; left >= 0; --left)
        desktop.move_mouse(reference->x - left * step, reference->y);
    EXPECT_TRUE(eventually([&] { return shows_a_card(desktop.screenshot()); }));
    desktop.keep_picture("hover-card");

    // Below the text, away from the reference and the card.
    desktop.move_mouse(reference->x, column_bottom);
    EXPECT_TRUE(eventually([&] { return !shows_a_card(desktop.screenshot()); }));
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
