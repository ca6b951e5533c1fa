/*
 * Resolves a node's style against its container, answers how large the node wants to be, and fixes
 * it at its final bounds. Constructing a `Box` turns lengths into pixels; the sizing methods then
 * prefer a given size, next one derived from the aspect ratio, and last the content, whose
 * measurements are cached on the node. Placing stores the bounds on the node and descends into its
 * children through the block or flex functions, which build boxes of their own. Absolute nodes
 * take a separate route that works out size and position from insets before ending in the same
 * `place`.
 */
#include "platform/layout/box.h"

#include <limits>

namespace quorbin::layout {

using enum Axis;

namespace {

constexpr float unlimited = std::numeric_limits<float>::infinity();

// 2 rems at a rem size of 16 become 32 pixels. Fractions and auto pass through unchanged, as they
// can only be settled once the container is known.
Length without_rems(const std::optional<Length>& length, Length fallback, float rem_size) {
    if (!length)
        return fallback;
    return length->unit == Length::Unit::Rems ? px(length->value * rem_size) : *length;
}

PerAxis<Length> without_rems(const SizeLengths& lengths, Length fallback, float rem_size) {
    return {without_rems(lengths.width, fallback, rem_size),
            without_rems(lengths.height, fallback, rem_size)};
}

Sides without_rems(const EdgeLengths& edges, Length fallback, float rem_size) {
    return {{without_rems(edges.left, fallback, rem_size), without_rems(edges.top, fallback, rem_size)},
            {without_rems(edges.right, fallback, rem_size), without_rems(edges.bottom, fallback, rem_size)}};
}

bool is_scroll_container(Overflow overflow) {
    return overflow == Overflow::Hidden || overflow == Overflow::Scroll;
}

/// Fractions in margins and padding refer to the container's width on all four sides.
Edges resolve_spacing(const Sides& sides, float width) {
    // `Edges` are listed clockwise from the top, whereas `Sides` pair left with top and right with
    // bottom.
    return {sides.start.vertical.to_pixels(0, width), sides.end.horizontal.to_pixels(0, width),
            sides.end.vertical.to_pixels(0, width), sides.start.horizontal.to_pixels(0, width)};
}

// Min-content and max-content room has no pixels to take away and is returned as it is. Definite
// room stops at 0.
AvailableSpace reduced(AvailableSpace room, float amount) {
    const auto pixels = room.definite();
    return pixels ? AvailableSpace(std::max(0.0F, *pixels - amount)) : room;
}

Measurement measure_leaf(Node& node, PartialSize known, AvailableSpace room) {
    const AvailableSpace height = known.vertical ? *known.vertical : AvailableSpace::max_content();
    return node.measure({known.horizontal, {room, height}});
}

float inner_width(const Box& box, AvailableSpace room) {
    Node& node = *box.node;
    std::optional<float> height;
    // The clamped height is never less than the frame, so what is left for the content can't be
    // negative.
    if (box.size.vertical)
        height = box.clamp(Vertical, *box.size.vertical) - box.frame.vertical();
    if (node.measure) {
        // Rounded up, so that neither snapping nor float error leaves text a hair too little room.
        const float width = measure_leaf(node, {std::nullopt, height}, room).size.width;
        // At a scale factor of 2, a width of 10.3 is 20.6 device pixels, which rounds up to 21 and
        // gives 10.5.
        return std::ceil(width * node.scale_factor) / node.scale_factor;
    }
    return node.style.display == BoxDisplay::Flex ? flex_content_width(node, room, height)
                                                  : block_content_width(node, room);
}

// Only for min-content or max-content room. A definite width would land in the max-content slot
// and be returned for later questions about other widths.
float cached_inner_width(const Box& box, AvailableSpace room) {
    auto& cached =
        room == AvailableSpace::min_content() ? box.node->min_content_width : box.node->max_content_width;
    if (!cached)
        cached = inner_width(box, room);
    return *cached;
}

float inner_height(Node& node, float width) {
    if (node.measure)
        return measure_leaf(node, {width, std::nullopt}, width).size.height;
    return node.style.display == BoxDisplay::Flex ? flex_content_height(node, width)
                                                  : block_content_height(node, width);
}

bool is_empty(const Node& node) {
    return !node.first_child && !node.measure;
}

/// The position on one axis of an absolute box of `length` in `container`, given at least one inset.
float inset_position(const Box& box, Axis axis, Bounds container, float length, std::optional<float> start,
                     std::optional<float> end) {
    // Relies on `end` being set whenever `start` is not. With the container ending at 400, an end
    // inset of 10, an end margin of 5 and a length of 100, the box starts at 285.
    if (!start)
        return container.end(axis) - *end - box.margin.end(axis) - length;
    const float position = container.start(axis) + *start + box.margin.start(axis);
    const Sides& margin = box.node->style.margin;
    if (!end || !margin.start[axis].is_auto())
        return position;
    // Auto margins share what both insets leave free. In a container of 400 with insets of 20 and
    // a length of 160, 200 is free, so two auto margins move the box by 100. When it is too long,
    // two auto margins leave it at the start inset, but a lone auto start margin goes negative and
    // keeps its end at the end inset.
    const float free = container.size[axis] - *start - *end - box.margins(axis) - length;
    return position + (margin.end[axis].is_auto() ? std::max(0.0F, free / 2) : free);
}

}  // namespace

// Unset sizes, limits and insets become auto, while unset gaps, margins and padding become 0. An
// aspect ratio of zero or less is dropped, so later code can divide by it.
NodeStyle::NodeStyle(const LayoutStyle& style, float rem_size, float scale_factor)
    : size(without_rems(style.size, auto_length, rem_size)),
      min_size(without_rems(style.min_size, auto_length, rem_size)),
      max_size(without_rems(style.max_size, auto_length, rem_size)),
      gap(without_rems(style.gap, 0_px, rem_size)),
      inset(without_rems(style.inset, auto_length, rem_size)),
      margin(without_rems(style.margin, 0_px, rem_size)),
      padding(without_rems(style.padding, 0_px, rem_size)),
      border(style.border_pixels(rem_size, scale_factor)),
      flex_basis(without_rems(style.flex_basis, auto_length, rem_size)),
      flex_grow(style.flex_grow.value_or(0)),
      flex_shrink(style.flex_shrink.value_or(1)),
      aspect_ratio(style.aspect_ratio > 0.0F ? style.aspect_ratio : std::nullopt),
      shrinks_below_content{is_scroll_container(style.overflow(Horizontal)),
                            is_scroll_container(style.overflow(Vertical))},
      display(style.display.value_or(BoxDisplay::Block)),
      position(style.position.value_or(Position::Relative)),
      direction(style.flex_direction.value_or(FlexDirection::Row)),
      wrap(style.flex_wrap.value_or(FlexWrap::NoWrap)),
      align_items(style.align_items.value_or(AlignItems::Stretch)),
      align_self(style.align_self),
      align_content(style.align_content.value_or(Distribution::Stretch)),
      justify_content(style.justify_content.value_or(Distribution::Start)) {}

std::optional<float> HeightCache::find(float width) const {
    // Limited to the entries stored so far, as an unused one could otherwise pass for an answer.
    // `stored_` keeps counting beyond the array's size, and from the fifth store on the oldest
    // entry is overwritten.
    for (std::size_t i = 0; i < std::min(stored_, entries_.size()); ++i) {
        if (entries_[i].width == width)
            return entries_[i].height;
    }
    return std::nullopt;
}

Box::Box(Node& box_node, PartialSize container) : node(&box_node) {
    const NodeStyle& style = node->style;
    // When the container's width is unknown, fractions in margins and padding count as 0, unlike a
    // fractional size below, which stays unset.
    margin = resolve_spacing(style.margin, container.horizontal.value_or(0));
    frame = resolve_spacing(style.padding, container.horizontal.value_or(0)) + style.border;
    for (const Axis axis : {Horizontal, Vertical}) {
        size[axis] = resolve(style.size[axis], container[axis]);
        // However small the style's size, a box keeps room for its padding and border. `clamp`
        // applies the maximum first, so this minimum wins when the two conflict.
        min[axis] = std::max(frame.size()[axis], resolve(style.min_size[axis], container[axis]).value_or(0));
        max[axis] = resolve(style.max_size[axis], container[axis]).value_or(unlimited);
    }
}

// Content that fits takes its max-content width. Content that doesn't takes all the room, or more
// if it can't get that narrow: text 500 wide in 300 wraps and takes 300, but with an unbreakable
// word of 340 it takes 340.
float Box::content_width(AvailableSpace room) const {
    if (is_empty(*node))
        return frame.horizontal();
    if (!room.definite())
        return frame.horizontal() + cached_inner_width(*this, room);

    const AvailableSpace inner_room = reduced(room, frame.horizontal());
    const float widest = cached_inner_width(*this, AvailableSpace::max_content());
    if (widest <= *inner_room.definite())
        return frame.horizontal() + widest;
    return frame.horizontal() + std::max(*inner_room.definite(), inner_width(*this, inner_room));
}

float Box::content_height(float width) const {
    if (is_empty(*node))
        return frame.vertical();
    // Cached heights are keyed by the width inside the frame and found by exact comparison, so
    // measuring and placing must arrive at the same float to share an entry.
    const float inner = std::max(0.0F, width - frame.horizontal());
    auto height = node->content_heights.find(inner);
    if (!height) {
        height = inner_height(*node, inner);
        node->content_heights.store(inner, *height);
    }
    return frame.vertical() + *height;
}

std::optional<float> Box::size_from_ratio(Axis axis, std::optional<float> other) const {
    const auto ratio = node->style.aspect_ratio;
    if (!ratio || !other)
        return std::nullopt;
    // The ratio is width to height. The known side is clamped first: a height of 400 limited to
    // 100 with a ratio of 2 gives a width of 200. The result is not yet clamped on its own axis;
    // the callers do that.
    const float length = clamp(other_axis(axis), *other);
    return axis == Horizontal ? length * *ratio : length / *ratio;
}

float Box::preferred_width(AvailableSpace room) const {
    const auto given = size.horizontal ? size.horizontal : size_from_ratio(Horizontal, size.vertical);
    // Margins come off the room only for content sizing; a given or derived width doesn't depend
    // on the room.
    return clamp(Horizontal, given ? *given : content_width(reduced(room, margin.horizontal())));
}

float Box::filling_width(float room) const {
    const auto given = size.horizontal ? size.horizontal : size_from_ratio(Horizontal, size.vertical);
    // Margins wider than the room make the difference negative, and `clamp` raises it to the
    // minimum again.
    return clamp(Horizontal, given.value_or(room - margin.horizontal()));
}

float Box::preferred_height(float width) const {
    const auto given = size.vertical ? size.vertical : size_from_ratio(Vertical, width);
    return clamp(Vertical, given ? *given : content_height(width));
}

float Box::baseline(Size box_size) const {
    // This is a trial layout at the origin that overwrites the bounds of the node and its
    // descendants, so the box has to be placed again afterwards.
    place({{}, box_size}, HeightKind::Definite);
    return node->baseline.value_or(box_size.height);
}

void Box::place(Bounds bounds, HeightKind height_kind) const {
    // Must be set before the children are placed, since absolute children and block baselines read
    // their parent's bounds.
    node->bounds = bounds;
    node->trailing_margin = {margin.right, margin.bottom};
    node->trailing_frame = {frame.right, frame.bottom};
    // The block code fills the baseline only while it is unset, so one from an earlier layout
    // would otherwise stick.
    node->baseline.reset();
    if (is_empty(*node))
        return;

    const Bounds content = bounds.inset(frame);
    if (node->measure) {
        // The size is already decided, so this measurement serves only the baseline, which is
        // moved from the content's top to the box's.
        const auto measured = measure_leaf(*node, {content.width(), content.height()}, content.width());
        if (measured.baseline)
            node->baseline = frame.top + *measured.baseline;
    } else if (node->style.display == BoxDisplay::Flex) {
        place_flex_children(*node, content, height_kind);
    } else {
        place_block_children(*node, content, height_kind);
    }
}

void Box::place_in_flow(Bounds bounds, HeightKind height_kind, PartialSize container) const {
    const Sides& inset = node->style.inset;
    for (const Axis axis : {Horizontal, Vertical}) {
        // The start inset wins when both are set. An end inset of 10 moves the box back by 10, and
        // a fraction of an unknown size moves nothing. Only the origin changes, so siblings stay
        // where they were.
        if (const auto start = resolve(inset.start[axis], container[axis]))
            bounds.origin[axis] += *start;
        else if (const auto end = resolve(inset.end[axis], container[axis]))
            bounds.origin[axis] -= *end;
    }
    place(bounds, height_kind);
}

void place_absolute(Node& node, const Node& parent, StaticPosition fallback) {
    // Insets count from the inner edge of the parent's border, so its padding belongs to the area.
    // The parent's bounds must already be final.
    const Bounds container = parent.bounds.inset(parent.style.border);
    const Box box(node, {container.width(), container.height()});
    PartialSize start;
    PartialSize end;
    for (const Axis axis : {Horizontal, Vertical}) {
        start[axis] = resolve(node.style.inset.start[axis], container.size[axis]);
        end[axis] = resolve(node.style.inset.end[axis], container.size[axis]);
    }
    const auto room = [&](Axis axis) {
        return container.size[axis] - start[axis].value_or(0) - end[axis].value_or(0);
    };

    Bounds bounds;
    // Two insets stretch the box: 10 and 30 in a container of 400 leave 360 including margins.
    // Otherwise it is sized by its content within that room. The width comes first because the
    // height can depend on it.
    bounds.size.width = start.horizontal && end.horizontal ? box.filling_width(room(Horizontal))
                                                           : box.preferred_width(room(Horizontal));
    // A box with an aspect ratio is left out, as its height follows from its width instead of from
    // the insets.
    const bool fills_height =
        start.vertical && end.vertical && !box.size.vertical && !node.style.aspect_ratio;
    bounds.size.height = fills_height ? box.clamp(Vertical, room(Vertical) - box.margin.vertical())
                                      : box.preferred_height(bounds.width());
    for (const Axis axis : {Horizontal, Vertical}) {
        if (start[axis] || end[axis]) {
            bounds.origin[axis] =
                inset_position(box, axis, container, bounds.size[axis], start[axis], end[axis]);
        } else {
            // In an area of 200, a box of 80 without margins has 120 free, and an alignment of 0.5
            // puts 60 before it. With an alignment of 0 the size of the area has no effect.
            const float free = fallback.area.size[axis] - box.margins(axis) - bounds.size[axis];
            bounds.origin[axis] =
                fallback.area.start(axis) + box.margin.start(axis) + free * fallback.alignment[axis];
        }
    }
    box.place(bounds, fills_height || box.size.vertical ? HeightKind::Definite : HeightKind::FromContent);
}

}  // namespace quorbin::layout
