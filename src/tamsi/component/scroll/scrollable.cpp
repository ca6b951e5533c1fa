/*
 * Wraps a box so that its content scrolls inside a frame. The outer element takes the box's place
 * in its parent, the viewport scrolls, and the box itself becomes the content. One `ScrollHandle`,
 * kept under the box's id, joins the viewport, the bounce, the wheel mask and the scrollbar.
 */
#include "tamsi/component/scroll/scrollable.h"

#include "platform/ui.h"
#include "tamsi/base/scroll/scroll_bounce.h"
#include "tamsi/base/scroll/scrollable_mask.h"

namespace quorbin::tamsi {
namespace {

/// What decides the place of a box in its parent.
Style place_of(const LayoutStyle& box) {
    Style place;
    place.layout.size = box.size;
    place.layout.min_size = box.min_size;
    place.layout.max_size = box.max_size;
    place.layout.flex_grow = box.flex_grow;
    place.layout.flex_shrink = box.flex_shrink;
    place.layout.flex_basis = box.flex_basis;
    place.layout.align_self = box.align_self;
    return place;
}

}  // namespace

Scrollable::Scrollable(Div content, ScrollbarAxis axis, std::source_location where) : axis_(axis) {
    base_ = std::move(content);
    // Boxes made by the same line, as in a loop, get the same fallback id, so they need ids of
    // their own to be told apart.
    if (!interactivity().id)
        id(ElementId::here(where));
}

Element Scrollable::render(Context& context) {
    // Read before `base_` is given its "area" id below, as the scroll position is stored under
    // this one.
    const ElementId own_id = interactivity().id;
    const ScrollHandle handle = context.keyed_state<ScrollHandle>(own_id);
    Div outer = div().id(own_id).relative().flex_col().size_full().refine_style(place_of(style().layout));
    Div viewport =
        div().id({own_id, "content"}).flex_col().size_full().restrict_scroll_to_axis().track_scroll(handle);
    // Without `flex_none` the content could shrink to fit the viewport and leave nothing to
    // scroll.
    base_.id({own_id, "area"}).flex_none();
    if (axis_ != ScrollbarAxis::Vertical) {
        outer.overflow_x_hidden();
        viewport.flex_row().overflow_x_scroll();
        // The box's own width now belongs to `outer`. With a width of 200 and children 500 wide,
        // the content fills at least 200 and grows to 500.
        base_.w(auto_length).min_w(quorbin::relative(1)).max_w(auto_length);
    }
    if (axis_ != ScrollbarAxis::Horizontal) {
        outer.overflow_y_hidden();
        viewport.overflow_y_scroll();
        base_.h(auto_length).min_h(quorbin::relative(1)).max_h(auto_length);
    }
    if (axis_ == ScrollbarAxis::Both)
        viewport.items_start();

    outer.child(base::ScrollBounce({own_id, "bounce"}, handle, std::move(viewport).child(std::move(base_)))
                    .bounce(bounce_));
    // The box itself follows trackpads sideways; a mouse has only its wheel, and that turns sideways here.
    if (axis_ == ScrollbarAxis::Horizontal)
        outer.flex_row().child(base::ScrollableMask(Axis::Horizontal, handle).wheel_to_horizontal());
    return std::move(outer).child(scrollbar_layer(handle, axis_));
}

Element scrollbar_layer(base::AnyScrollHandle handle, ScrollbarAxis axis, std::source_location where) {
    return div().absolute().inset(0_px).child(base::Scrollbar(std::move(handle), where).axis(axis));
}

}  // namespace quorbin::tamsi
