#pragma once

#include "pdf/page_layout.h"
#include "pdf/zoom.h"

#include <string_view>

// Where a view of the page column is, and where it goes. Each move gives the view at its new place, or
// unchanged if the page does not exist; keeping it above the column's end is left to whatever scrolls.
namespace quorbin::pdf {

/// The part of the column that is in view. Scrolling down makes `top` grow.
struct Viewport {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    bool operator==(const Viewport&) const = default;
};

/// The pages on screen; and those with their neighbours, which are the ones to lay out and render.
Range pages_on_screen(const PageLayout& layout, const Viewport& view);
Range pages_at_hand(const PageLayout& layout, const Viewport& view);

/// The page at the middle of the view, and the point of it that is nearest to the centre.
size_t current_page(const PageLayout& layout, const Viewport& view);
std::optional<PagePoint> center_of(const PageLayout& layout, const Viewport& view);

/// Lays the column out for `zoom` and the size of the view, which keeps the reader's place.
Viewport apply_zoom(PageLayout& layout, Viewport view, Zoom zoom);

/// To the top of a page, or to the target of a link `y` points below it.
Viewport at_page(const PageLayout& layout, Viewport view, size_t page, float y = 0);
Viewport at_next_page(const PageLayout& layout, const Viewport& view);
Viewport at_previous_page(const PageLayout& layout, const Viewport& view);
/// To what a source line produced, with a few lines of context above it.
Viewport at_source_box(const PageLayout& layout, Viewport view, const PageRect& box);
/// To a find match, a third of the way down.
Viewport at_match(const PageLayout& layout, Viewport view, const PageRect& first_line);

/// The index of the page nearest to a typed number, which counts from 1. None for any other text.
std::optional<size_t> typed_page(std::string_view text, size_t page_count);

}  // namespace quorbin::pdf
