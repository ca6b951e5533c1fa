/*
 * Checks the preview's size, its place near the caret and its error line as plain calculations,
 * with no window.
 */
#include "app/visual/toolbar/math_preview.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::toolbar {
namespace {

// Height needed is the drawn height plus 14, so 50 gives 64; passing true adds 20 more.
TEST(MathPreview, WidePicturesAreHalvedToFit) {
    const auto wide = preview_size({960, 100}, false);
    EXPECT_EQ(wide.drawn.width, 480);
    EXPECT_EQ(wide.drawn.height, 50);
    EXPECT_EQ(wide.needed, 64);
    const auto narrow = preview_size({300, 40}, true);
    EXPECT_EQ(narrow.drawn.width, 300);
    EXPECT_EQ(narrow.needed, 40 + 14 + 20);
}

TEST(MathPreview, GoesAboveThenBelowOrNowhere) {
    const Bounds viewport{{0, 40}, {800, 600}};
    // 50 px below the viewport's top is too little for 60 px and the margin above.
    const Bounds caret{{100, 90}, {1, 18}};
    // The caret's bottom is 108, and a gap of 4 puts the preview at 112. Going below takes its 60
    // px plus 12, so a limit 71 px under the caret is refused and 72 is accepted.
    EXPECT_EQ(place_preview(caret, viewport, 700, 60), (PreviewPlace{{100, 112}, false}));
    EXPECT_EQ(place_preview(caret, viewport, 108 + 71, 60), std::nullopt);
    EXPECT_EQ(place_preview(caret, viewport, 108 + 72, 60), (PreviewPlace{{100, 112}, false}));
    const Bounds lower{{100, 300}, {1, 18}};
    EXPECT_EQ(place_preview(lower, viewport, 700, 60), (PreviewPlace{{100, 296}, true}));
    const Bounds scrolled_away{{100, 30}, {1, 18}};
    // The caret's top, 30, lies above the viewport's top, 40.
    EXPECT_EQ(place_preview(scrolled_away, viewport, 700, 60), std::nullopt);
}

TEST(MathPreview, ErrorLineIsTheFirstNonBlankLine) {
    EXPECT_EQ(error_line("\n  \r\n  Undefined control sequence.  \nl.3 \\foo"),
              "Undefined control sequence.");
    EXPECT_EQ(error_line(" \n\t\n"), "Could not be typeset");
    EXPECT_EQ(error_line(""), "Could not be typeset");
}

}  // namespace
}  // namespace quorbin::application::visual::toolbar
