/*
 * Works out which pages a view shows and where it should move. The functions keep no state: they
 * take a layout and a viewport and return a range, a page or a new viewport. Only `apply_zoom`
 * changes the layout. The jumps all go through `showing`, which turns a height in points on a page
 * into a scroll position.
 */
#include "pdf/navigation.h"

#include "support/numbers.h"
#include "support/strings.h"

namespace quorbin::pdf {
namespace {

constexpr size_t neighbouring_pages = 2;
/// Pages are wanted before the view has been measured.
constexpr float least_view_height = 800;
constexpr float source_box_inset = 80;

Range pages_near(const PageLayout& layout, const Viewport& view, size_t margin) {
    return layout.visible_range(margin, view.top, std::max(view.height, least_view_height));
}

/// With `y` of `page` lying `inset` pixels below the top of the view.
Viewport showing(const PageLayout& layout, Viewport view, size_t page, float y, float inset) {
    // With the page's top at 1000, `y` 100, zoom 2 and inset 80, the view starts at 1120. A page
    // out of range leaves the view alone, and the result never lies above the start of the layout.
    if (page < layout.page_count())
        view.top = std::max(layout.top(page) + y * layout.zoom() - inset, 0.0f);
    return view;
}

}  // namespace

Range pages_on_screen(const PageLayout& layout, const Viewport& view) {
    return pages_near(layout, view, 0);
}

Range pages_at_hand(const PageLayout& layout, const Viewport& view) {
    return pages_near(layout, view, neighbouring_pages);
}

size_t current_page(const PageLayout& layout, const Viewport& view) {
    // The page under the middle of the view counts as current, not the one at its top edge.
    return layout.page_at(view.top + view.height / 2);
}

std::optional<PagePoint> center_of(const PageLayout& layout, const Viewport& view) {
    return layout.nearest(view.left + view.width / 2, view.top + view.height / 2);
}

// Keeps the point at the top of the view in place while the zoom changes. `before`, `anchor` and
// `depth` must be taken while the layout still has the old zoom.
Viewport apply_zoom(PageLayout& layout, Viewport view, Zoom zoom) {
    const float before = layout.zoom();
    const float after = zoom.factor(layout.largest(), view.width, view.height);
    // Done even if the factor stays the same, since the view may have been resized.
    layout.set_view_width(view.width);
    if (after == before)
        return view;
    const size_t anchor = layout.page_at(view.top);
    // Depth is in unzoomed points: 200 pixels into a page at zoom 1 is 200, which puts the view
    // 400 pixels into it at zoom 2. Without pages, -1 leaves the height alone.
    const float depth = layout.page_count() > 0 ? (view.top - layout.top(anchor)) / before : -1;
    layout.set_zoom(after);
    view.left *= after / before;
    // The padding above the first page does not grow, so a view that shows it stays where it is.
    return depth < 0 ? view : showing(layout, view, anchor, depth, 0);
}

Viewport at_page(const PageLayout& layout, Viewport view, size_t page, float y) {
    return showing(layout, view, page, y, PageLayout::padding);
}

Viewport at_next_page(const PageLayout& layout, const Viewport& view) {
    // On the last page this stays there. In an empty layout it asks for page 0, which `showing`
    // ignores.
    return at_page(layout, view,
                   std::min(current_page(layout, view) + 1, saturating_sub(layout.page_count(), 1)));
}

Viewport at_previous_page(const PageLayout& layout, const Viewport& view) {
    return at_page(layout, view, saturating_sub(current_page(layout, view), 1));
}

Viewport at_source_box(const PageLayout& layout, Viewport view, const PageRect& box) {
    // The view goes back to the left edge, but only if the jump will take place.
    if (box.page < layout.page_count())
        view.left = 0;
    return showing(layout, view, box.page, box.rect.y0, source_box_inset);
}

Viewport at_match(const PageLayout& layout, Viewport view, const PageRect& first_line) {
    // Leaves a third of the view above the match as context: 300 pixels in a view 900 high.
    return showing(layout, view, first_line.page, first_line.rect.y0, view.height / 3);
}

std::optional<size_t> typed_page(std::string_view text, size_t page_count) {
    const auto number = parse_integer<size_t>(trim(text));
    if (!number || page_count == 0)
        return std::nullopt;
    // Typed pages count from 1 and the result from 0. Numbers out of range go to the nearest page:
    // of 10 pages, "0" gives 0 and "99" gives 9.
    return std::clamp<size_t>(*number, 1, page_count) - 1;
}

}  // namespace quorbin::pdf
