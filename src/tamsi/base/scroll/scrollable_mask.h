#pragma once

#include "platform/element/div.h"

namespace quorbin::tamsi::base {

/// Lies over its parent and scrolls a box along one axis. Events that it has no use for go on to the
/// scrollers around it, and it keeps no other event from the content.
class ScrollableMask : public ElementNode, public Fluent {
public:
    ScrollableMask(Axis axis, ScrollHandle handle,
                   std::source_location where = std::source_location::current())
        : id_(ElementId::here(where)), axis_(axis), handle_(std::move(handle)) {}

    QUORBIN_BUILDER(id, (ElementId id), self.id_ = id)
    QUORBIN_BUILDER(fill, (Hsla color), self.fill_ = color)
    /// Only the vertical steps of a mouse wheel are taken, and they scroll sideways.
    QUORBIN_BUILDER(wheel_to_horizontal, (bool enabled = true), self.wheel_to_horizontal_ = enabled)

    ElementId element_id() const override {
        return {id_, axis_ == Axis::Horizontal ? "horizontal" : "vertical"};
    }
    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    ElementId id_;
    Axis axis_;
    ScrollHandle handle_;
    std::optional<Hsla> fill_;
    bool wheel_to_horizontal_ = false;
    Hitbox hitbox_;
};

/// Paints over what lies outside the rounded corners of its parent, since clipping is always square.
struct RoundedFrameCover {
    /// The theme's background if unset.
    std::optional<Hsla> color;
    CornerLengths corner_radii;
    /// How far the frame lies outside the parent.
    float outset = 0;

    Element render(Context& context);
};

/// `content` in a frame of the parent's width, in which it scrolls sideways only. The caller keeps `handle`.
Element horizontal_scroll_area(ElementId id, const ScrollHandle& handle, const StyleFields& frame,
                               Element content);

}  // namespace quorbin::tamsi::base
