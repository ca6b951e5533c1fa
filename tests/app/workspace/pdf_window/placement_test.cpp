/*
 * Checks where the PDF window first opens: filling the visible part of another screen if there is
 * one, else at 760 by 860 or less on the main window's screen.
 */
#include "app/workspace/pdf_window/placement.h"

#include <gmock/gmock.h>

namespace quorbin::application::pdf_window {
namespace {

Display screen(DisplayId id, Bounds visible) {
    return {.id = id, .bounds = visible, .visible_bounds = visible};
}

TEST(PdfWindowPlacement, TakesASecondScreenElseStaysBesideTheMainWindow) {
    const Display laptop = screen(1, {{0, 25}, {1440, 875}});
    const Display monitor = screen(2, {{1440, 0}, {1920, 1080}});
    const Display small = screen(3, {{0, 0}, {1280, 700}});

    EXPECT_EQ(first_opening(1, std::vector{laptop, monitor}), WindowBounds{.bounds = monitor.visible_bounds});
    EXPECT_EQ(first_opening(2, std::vector{laptop, monitor}), WindowBounds{.bounds = laptop.visible_bounds});
    // Centred in the visible area: (1440 - 760) / 2 = 340 across, and 25 + (875 - 860) / 2 = 32.5
    // down.
    EXPECT_EQ(first_opening(1, std::vector{laptop}).bounds, Bounds({340, 32.5f}, {760, 860}));
    // Only 700 high, so the height is cut to fit.
    EXPECT_EQ(first_opening(3, std::vector{small}).bounds.size, Size(760, 700));
    EXPECT_EQ(first_opening(std::nullopt, std::vector{laptop, monitor}).bounds.size, Size(760, 860));
    EXPECT_EQ(first_opening(1, {}).bounds.size, Size(760, 860));
}

}  // namespace
}  // namespace quorbin::application::pdf_window
