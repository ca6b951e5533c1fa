/*
 * Implements the general box: its node requests layout around the children, then prepaints and
 * paints them in list order, while the movable builder owns that node until it becomes an element.
 */
#include "platform/element/div.h"

#include "platform/window/context.h"

namespace quorbin {

namespace detail {

DivNode::DivNode() = default;
DivNode::~DivNode() = default;

LayoutId DivNode::request_content_layout(Context& context) {
    return request_layout_around(children, style().layout, context);
}

std::vector<Bounds> DivNode::child_bounds(Context& context) const {
    std::vector<Bounds> bounds;
    bounds.reserve(children.size());
    for (const Element& child : children)
        bounds.push_back(context.layout_bounds(child.layout_id()));
    return bounds;
}

void DivNode::prepaint_content(Bounds, Point scroll_offset, Context& context) {
    const auto prepaint_children = [&] {
        for (Element& child : children)
            child.prepaint(context);
        // Runs after the loop but still inside any scroll offset scope, so the handler sees every
        // child already prepainted.
        if (on_children_prepainted)
            on_children_prepainted(child_bounds(context), context);
    };
    if (scroll_offset == Point{})
        prepaint_children();
    else
        context.with_element_offset(scroll_offset, prepaint_children);
}

// Needs no scroll offset here, since each child paints with the bounds it stored during prepaint.
void DivNode::paint_content(Bounds, Context& context) {
    for (Element& child : children)
        child.paint(context);
}

}  // namespace detail

Div::Div() : node_(new detail::DivNode) {}
Div::Div(Div&&) noexcept = default;
Div& Div::operator=(Div&&) noexcept = default;
Div::~Div() = default;

Element Div::into_element() && {
    // Gives the node away, so the builder's accessors must not be used afterwards.
    return Element(std::unique_ptr<ElementNode>(std::move(node_)));
}

Div div() {
    return {};
}

Div h_flex() {
    return div().h_flex();
}

Div v_flex() {
    return div().v_flex();
}

}  // namespace quorbin
