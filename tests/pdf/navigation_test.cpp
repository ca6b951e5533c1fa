/*
 * Checks how page sizes, zoom and moves turn into scroll offsets and page numbers. Layouts of
 * equal 612 × 792 pages come from letter_pages, and Viewports are moved over them. The order of
 * the zoom checks matters, since apply_zoom changes the layout it is given as well as returning a
 * view.
 */
#include "pdf/navigation.h"

#include <gtest/gtest.h>

namespace quorbin::pdf {
namespace {

PageLayout letter_pages(size_t count, float view_width = 1000) {
    return PageLayout(std::vector<PageSize>(count, {612, 792}), 1, view_width);
}

TEST(PageLayout, PlacesPagesAndFindsPointsOnThem) {
    const PageLayout layout = letter_pages(10);
    // The margin of 16, page 0 and a gap of 12 come first: 16 + 792 + 12 = 820.
    EXPECT_EQ(layout.top(1), 820);
    EXPECT_EQ(layout.height_of({1, 3}), 2 * 792 + 12);
    EXPECT_EQ(layout.visible_range(0, -50, 800), (Range{0, 1}));
    EXPECT_EQ(layout.visible_range(0, 820, 10), (Range{1, 2}));
    // Past the end counts as page 9, and 2 extra pages before it make the start 7.
    EXPECT_EQ(layout.visible_range(2, 1e6, 800), (Range{7, 10}));
    EXPECT_EQ(layout.hit(204, 830), (PagePoint{1, 10, 10}));
    EXPECT_FALSE(layout.hit(204, 813));
    EXPECT_EQ(layout.nearest(0, 813), (PagePoint{0, 0, 792}));
    EXPECT_EQ(letter_pages(1, 600).hit(16, 16), (PagePoint{0, 0, 0}));

    EXPECT_EQ(PageLayout().visible_range(2, 0, 800), Range());
    EXPECT_FALSE(PageLayout().nearest(0, 0));
    EXPECT_EQ(at_next_page(PageLayout(), {}), Viewport());
}

TEST(Navigation, ZoomingKeepsThePlace) {
    PageLayout layout = letter_pages(10);
    const Viewport view = apply_zoom(layout, {30, layout.top(2) + 100, 600, 428}, Zoom::manual(2));
    EXPECT_EQ(view, (Viewport{60, layout.top(2) + 200, 600, 428}));
    EXPECT_EQ(apply_zoom(layout, {0, 0, 600, 428}, {ZoomMode::FitWidth}).top, 0);
    EXPECT_NEAR(layout.zoom(), 0.928, 0.001);
    apply_zoom(layout, view, {ZoomMode::FitPage});
    // The height decides, as the tighter fit: (428 - 2 × 16) / 792 = 0.5, where the width would
    // allow 0.928.
    EXPECT_EQ(layout.zoom(), 0.5f);
    apply_zoom(layout, {}, {ZoomMode::FitPage});
    EXPECT_EQ(layout.zoom(), 1);
}

TEST(Navigation, ZoomButtonsClimbTheLadder) {
    // Only the first row names std::array, from which the loop deduces the type of the others. At
    // either end of the ladder the zoom stays as it is.
    for (const auto& [from, out, in] : {std::array{1.01f, 0.9f, 1.1f},
                                        {0.26f, 0.25f, 0.33f},
                                        {0.25f, 0.25f, 0.33f},
                                        {4.95f, 4.0f, 4.95f}}) {
        EXPECT_EQ(zoomed_out(from), Zoom::manual(out));
        EXPECT_EQ(zoomed_in(from), Zoom::manual(in));
    }
    EXPECT_EQ(zoom_label(1.374f), "137%");
}

TEST(Navigation, MovesToPagesAndPlaces) {
    const PageLayout layout = letter_pages(3);
    const Viewport view{5, 900, 1000, 600};
    EXPECT_EQ(at_previous_page(layout, view).top, 0);
    EXPECT_EQ(at_next_page(layout, at_next_page(layout, view)).top, layout.top(2) - 16);
    // The box lies at 820 + 100 = 920 and is shown 80 below the view's top; at_match leaves 200
    // above it and keeps the left offset.
    EXPECT_EQ(at_source_box(layout, view, {1, {0, 100}}), (Viewport{0, 840, 1000, 600}));
    EXPECT_EQ(at_source_box(layout, view, {3, {0, 100}}), view);
    EXPECT_EQ(at_match(layout, view, {1, {0, 100}}), (Viewport{5, 720, 1000, 600}));

    // Typed numbers count from 1 and results from 0; numbers out of range are clamped, but a sign
    // of minus or stray letters give no page.
    const std::pair<const char*, std::optional<size_t>> typed[] = {
        {"0", 0}, {"999", 9}, {" 7 ", 6}, {"+3", 2}, {"-3", {}}, {"3a", {}}, {"", {}}};
    for (const auto& [text, page] : typed)
        EXPECT_EQ(typed_page(text, 10), page) << text;
}

}  // namespace
}  // namespace quorbin::pdf
