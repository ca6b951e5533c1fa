/*
 * Stacks the children of a block container from top to bottom, each as wide as the container
 * unless its style says otherwise. The two measuring functions find the size that the content
 * needs, and the placing function then walks the same children with the same width and height
 * rules, so the measured height agrees with the placed one. Vertical margins add up and do not
 * collapse.
 */
#include "platform/layout/box.h"

namespace quorbin::layout {

namespace {

/// The room left of a child, which auto margins fill with the width it leaves free.
float left_margin(const Box& box, float free) {
    // With 200 pixels free, two auto margins give 100 on the left and a lone auto left margin
    // gives 200. A child wider than its container has negative free space and stays at the left
    // edge.
    const Sides& margin = box.node->style.margin;
    if (!margin.start.horizontal.is_auto())
        return box.margin.left;
    return std::max(0.0F, margin.end.horizontal.is_auto() ? free / 2 : free);
}

}  // namespace

float block_content_width(Node& container, AvailableSpace room) {
    float width = 0;
    for (Node* child = container.first_child; child; child = child->next_sibling) {
        if (!child->is_in_flow())
            continue;
        // The container's width is still being worked out, so fractions have nothing to refer to
        // and margins given as fractions count as 0.
        const Box box(*child, {});
        width = std::max(width, box.preferred_width(room) + box.margin.horizontal());
    }
    return width;
}

float block_content_height(Node& container, float width) {
    float height = 0;
    for (Node* child = container.first_child; child; child = child->next_sibling) {
        if (!child->is_in_flow())
            continue;
        const Box box(*child, {width, std::nullopt});
        height += box.preferred_height(box.filling_width(width)) + box.margin.vertical();
    }
    // Negative margins can pull the sum below zero.
    return std::max(0.0F, height);
}

void place_block_children(Node& container, Bounds content, HeightKind height_kind) {
    PartialSize inner{content.width(), std::nullopt};
    if (height_kind == HeightKind::Definite)
        inner.vertical = content.height();

    float y = content.top();
    for (Node* child = container.first_child; child; child = child->next_sibling) {
        if (!child->is_in_flow()) {
            // An absolute child takes no room. Its fallback position is an empty area at the
            // current `y`, just where the next child in flow would begin.
            if (child->is_displayed())
                place_absolute(*child, container, {.area = {{content.left(), y}, {}}});
            continue;
        }
        const Box box(*child, inner);
        const float width = box.filling_width(content.width());
        const float height = box.preferred_height(width);
        const float x = content.left() + left_margin(box, content.width() - width - box.margin.horizontal());
        const bool definite = box.size.vertical || child->style.aspect_ratio;
        y += box.margin.top;
        box.place_in_flow({{x, y}, {width, height}},
                          definite ? HeightKind::Definite : HeightKind::FromContent, inner);
        // The first child with a baseline supplies the container's. Here `y` is the child's top
        // before any relative inset, so such a shift does not move the baseline.
        if (!container.baseline && child->baseline)
            container.baseline = y - container.bounds.top() + *child->baseline;
        y += height + box.margin.bottom;
    }
}

}  // namespace quorbin::layout
