/*
 * Stacks pages of given sizes into one column and maps between column positions and pages. The
 * constructor and `set_zoom` fill the table of page tops, which the vertical lookups then read,
 * while horizontal positions are worked out from the view width on demand. Point lookups go
 * through `page_at`, then `relative_to_page`, which needs at least one page.
 */
#include "pdf/page_layout.h"

#include <cmath>

namespace quorbin::pdf {

PageLayout::PageLayout(std::vector<PageSize> sizes, float zoom, float view_width)
    : sizes_(std::move(sizes)), view_width_(view_width) {
    for (const PageSize& size : sizes_)
        largest_ = {std::max(largest_.width, size.width), std::max(largest_.height, size.height)};
    set_zoom(zoom);
}

void PageLayout::set_zoom(float zoom) {
    // `bottom` reads `zoom_` and the top before it, so the zoom is set first and the tops are
    // filled in order. Two pages 800 points high at zoom 1 start at 16 and at 16 + 800 + 12 = 828.
    zoom_ = zoom;
    tops_.resize(sizes_.size());
    for (size_t page = 0; page < sizes_.size(); ++page)
        tops_[page] = page == 0 ? padding : bottom(page - 1) + page_gap;
}

float PageLayout::left(size_t page) const {
    return is_centred() ? (view_width_ - sizes_[page].width * zoom_) / 2 : padding;
}

float PageLayout::height_of(Range pages) const {
    pages = pages.clamped_to({0, page_count()});
    return pages.empty() ? 0 : bottom(pages.end - 1) - top(pages.start);
}

size_t PageLayout::page_at(float y) const {
    // A gap counts to the page above it, and a `y` in the top padding to page 0.
    return saturating_sub(std::ranges::upper_bound(tops_, y) - tops_.begin(), 1);
}

Range PageLayout::visible_range(size_t margin, float top, float height) const {
    top = std::fmax(top, 0.0f);
    const size_t last = page_at(top + std::fmax(height, 0.0f));
    return {saturating_sub(page_at(top), margin), std::min(saturating_add(last + 1, margin), page_count())};
}

PagePoint PageLayout::relative_to_page(float x, float y) const {
    const size_t page = page_at(y);
    return {page, (x - left(page)) / zoom_, (y - top(page)) / zoom_};
}

std::optional<PagePoint> PageLayout::hit(float x, float y) const {
    const auto point = nearest(x, y);
    // The two points are equal only if `nearest` had nothing to limit, so the point was on the
    // page.
    return point && *point == relative_to_page(x, y) ? point : std::nullopt;
}

std::optional<PagePoint> PageLayout::nearest(float x, float y) const {
    if (sizes_.empty())
        return std::nullopt;
    const PagePoint point = relative_to_page(x, y);
    const auto limited = [](float value, float most) { return std::fmax(std::fmin(value, most), 0.0f); };
    return PagePoint{point.page, limited(point.x, sizes_[point.page].width),
                     limited(point.y, sizes_[point.page].height)};
}

}  // namespace quorbin::pdf
