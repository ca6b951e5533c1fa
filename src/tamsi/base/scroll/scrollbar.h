#pragma once

#include "platform/element/element.h"
#include "platform/layout/style.h"
#include "tamsi/base/scroll/scrollbar_handle.h"
#include "tamsi/base/scroll/scrollbar_style.h"

#include <vector>

namespace quorbin::tamsi::base {

class ScrollbarState;

enum class ScrollbarAxis : std::uint8_t { Vertical, Horizontal, Both };

/// Where the two bars meet.
enum class ScrollbarCorner : std::uint8_t { BottomRight, BottomLeft, TopRight, TopLeft };

/// A scrollbar's own look. What is unset comes from the normal style, and then from the theme.
struct ScrollbarStyles {
    ScrollbarTrackStyle track_style, track_hover_style, track_active_style;
    ScrollbarThumbStyle thumb_style, thumb_hover_style, thumb_active_style;
};

/// The bars of one scroll source, laid over its parent. Put it after the content, beside what scrolls. An
/// axis on which the content fits gets no bar.
class Scrollbar : public ElementNode, public Fluent {
public:
    /// Fade, hover and drag are kept under the id, which by default stands for the calling line.
    explicit Scrollbar(AnyScrollHandle handle, std::source_location where = std::source_location::current());
    Scrollbar(Scrollbar&&) noexcept;
    ~Scrollbar() override;

    QUORBIN_BUILDER(id, (ElementId id), self.id_ = id)
    QUORBIN_BUILDER(axis, (ScrollbarAxis axis), self.axis_ = axis)
    QUORBIN_BUILDER(corner, (ScrollbarCorner corner), self.corner_ = corner)
    QUORBIN_BUILDER(styles, (const ScrollbarStyles& styles), self.styles_ = styles)
    /// In place of the theme's.
    QUORBIN_BUILDER(visibility, (ScrollbarVisibility mode), self.visibility_ = mode)
    /// The bars line the edges of the parent, not those of the handle's viewport.
    QUORBIN_BUILDER(use_layout_bounds, (), self.use_layout_bounds_ = true)
    /// The bars line the edges of `area`.
    QUORBIN_BUILDER(explicit_bounds, (Bounds area), self.explicit_bounds_ = area)
    /// A narrower area for the horizontal bar, as beside a gutter that does not scroll.
    QUORBIN_BUILDER(horizontal_area, (Bounds area), self.horizontal_area_ = area)
    QUORBIN_BUILDER(explicit_viewport_size, (Size size), self.explicit_viewport_size_ = size)
    QUORBIN_BUILDER(explicit_content_size, (Size size), self.explicit_content_size_ = size)

    /// The room that a vertical bar of these styles needs beside the content.
    static float full_width(const ScrollbarStyles& styles = {});
    static float themed_track_width();

    ElementId element_id() const override { return id_; }
    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    struct Bar;

    Size viewport_size() const { return explicit_viewport_size_.value_or(area_.size); }
    Size content_size() const;
    bool has_bar(Axis axis) const;
    /// Whether the bar for `axis` lies at the left or the top.
    bool is_at_start_edge(Axis axis) const;
    Bar lay_out_bar(Axis axis, Context& context) const;

    ElementId id_;
    AnyScrollHandle handle_;
    ScrollbarAxis axis_ = ScrollbarAxis::Both;
    ScrollbarCorner corner_ = ScrollbarCorner::BottomRight;
    ScrollbarStyles styles_;
    std::optional<ScrollbarVisibility> visibility_;
    bool use_layout_bounds_ = false;
    std::optional<Bounds> explicit_bounds_;
    std::optional<Bounds> horizontal_area_;
    std::optional<Size> explicit_viewport_size_;
    std::optional<Size> explicit_content_size_;

    ScrollbarState* state_ = nullptr;
    Bounds area_;
    std::vector<Bar> bars_;
};

}  // namespace quorbin::tamsi::base
