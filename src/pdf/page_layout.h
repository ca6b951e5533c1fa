#pragma once

#include "pdf/geometry.h"
#include "support/range.h"

#include <optional>
#include <span>
#include <vector>

namespace quorbin::pdf {

/// The column of pages at one zoom. Its coordinates are logical pixels from the top-left corner of the whole
/// column, wherever that is scrolled to; the zoom is pixels a point.
class PageLayout {
public:
    static constexpr float padding = 16;
    static constexpr float page_gap = 12;

    PageLayout() = default;
    explicit PageLayout(std::vector<PageSize> sizes, float zoom = 1, float view_width = 0);

    void set_zoom(float zoom);
    void set_view_width(float width) { view_width_ = width; }

    size_t page_count() const { return sizes_.size(); }
    std::span<const PageSize> sizes() const { return sizes_; }
    /// The greatest width and the greatest height of any page, in points.
    PageSize largest() const { return largest_; }
    float zoom() const { return zoom_; }

    /// Pages are centred while the widest fits the view, and otherwise all start at the left.
    bool is_centred() const { return largest_.width * zoom_ <= view_width_ - 2 * padding; }
    /// The edges of a page that exists.
    float left(size_t page) const;
    float top(size_t page) const { return tops_[page]; }
    float bottom(size_t page) const { return tops_[page] + zoom_ * sizes_[page].height; }
    /// The height of some pages with the gaps between them: that of a spacer that stands in for them.
    float height_of(Range pages) const;

    /// The last page that starts at or above `y`, else 0.
    size_t page_at(float y) const;
    /// The pages that a view shows, and `margin` more on each side.
    Range visible_range(size_t margin, float top, float height) const;
    /// The point of a page that lies under a point of the column.
    std::optional<PagePoint> hit(float x, float y) const;
    /// Like `hit`, but a point beside or below a page gives the page's edge. None only without pages.
    std::optional<PagePoint> nearest(float x, float y) const;

private:
    PagePoint relative_to_page(float x, float y) const;

    std::vector<PageSize> sizes_;
    std::vector<float> tops_;
    PageSize largest_;
    float zoom_ = 1;
    float view_width_ = 0;
};

}  // namespace quorbin::pdf
