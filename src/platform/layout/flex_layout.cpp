/*
 * Lays out the children of a flex container, and measures the container's width and height from
 * them. A request for the height or for placement builds a temporary FlexLayout. Its constructor
 * gathers the in-flow children into items, splits them into lines and, where the main size is
 * known, flexes them and then sizes them across. The height is read off that result, or `place`
 * turns it into bounds. Flexing comes before the cross sizes because the height of a row's item
 * depends on its final width. The intrinsic width takes a shorter path, which adds up or compares
 * the children's widths without forming lines.
 */
#include "platform/layout/box.h"

#include <memory_resource>
#include <utility>
#include <vector>

namespace quorbin::layout {

using enum Axis;

namespace {

/// Sums of fractions may exceed the whole by this much without wrapping or shrinking anything.
constexpr float rounding_slack = 0.01F;

Axis main_axis(const NodeStyle& style) {
    return style.direction == FlexDirection::Row || style.direction == FlexDirection::RowReverse ? Horizontal
                                                                                                 : Vertical;
}

// The working state of one in-flow child. Main and cross sizes leave out the margins, which are
// added wherever an outer size is needed.
struct Item {
    Item(Node& node, PartialSize container) : box(node, container) {}

    Box box;
    AlignItems align = AlignItems::Stretch;
    // Not held to the minimum and maximum, but never below the box's frame, so the shrink weight
    // taken from it cannot be negative.
    float base_size = 0;
    /// The flexed size on the main axis; until then, the base size within its limits.
    float main_size = 0;
    // Known from the start in a column, since heights depend on it. In a row it stays 0 until
    // `size_across`, or until `place_line` for an item stretched to a given height.
    float cross_size = 0;
    /// From the start of the line to the item's baseline, if it is aligned by that.
    std::optional<float> ascent;
    /// How far the last round of flexing had to move `main_size` to keep it within its limits.
    float violation = 0;
    // Set only if the cross size is not given and neither cross margin is auto; `align` alone does
    // not tell.
    bool stretches = false;
    bool frozen = false;
    /// The automatic minimum is costly to find, and most items are never squeezed enough to need it.
    bool minimum_pending = false;
};

struct Line {
    // A view into `FlexLayout::items_`, which must not reallocate once lines exist.
    std::span<Item> items;
    float cross_size = 0;
    float ascent = 0;
};

// The space before the first item or line, and what is added between neighbours on top of the gap.
struct Spacing {
    float leading = 0;
    float between = 0;
};

// `count` must not be 0, as SpaceAround divides by it. With 60 free and three items, SpaceBetween
// gives 0 and 30, SpaceAround 10 and 20, SpaceEvenly 15 and 15. Negative free space passes through
// End and Center, so the content overflows at the start or on both sides; the other cases treat it
// as none.
Spacing distribute(Distribution distribution, float free, std::size_t count) {
    const float room = std::max(0.0F, free);
    const auto parts = static_cast<float>(count);
    switch (distribution) {
    case Distribution::End: return {free, 0};
    case Distribution::Center: return {free / 2, 0};
    case Distribution::SpaceBetween: return {0, count > 1 ? room / (parts - 1) : 0};
    case Distribution::SpaceAround: return {room / parts / 2, room / parts};
    case Distribution::SpaceEvenly: return {room / (parts + 1), room / (parts + 1)};
    case Distribution::Start:
    case Distribution::Stretch: break;
    }
    return {};
}

/// The share of the free space that lies before an item.
float leading_share(AlignItems align) {
    return align == AlignItems::End ? 1 : align == AlignItems::Center ? 0.5F : 0;
}

float gaps(float gap, std::size_t count) {
    // The check also keeps `count - 1` from wrapping around when there are no items.
    return count > 1 ? gap * static_cast<float>(count - 1) : 0;
}

/// One run of the flex algorithm over a container's children. Positions are worked out from the start of the
/// flex direction, and mirrored at the very end where that is reversed.
class FlexLayout {
public:
    /// The height of `inner` is missing while it is being measured.
    FlexLayout(Node& container, PartialSize inner, HeightKind height_kind);

    float content_height() const;
    void place(Bounds content);

private:
    // The constructor runs these steps in order: lines refer to collected items, and flexing works
    // on one line at a time.
    void collect_items();
    float base_size(Item& item) const;
    void apply_automatic_minimum(Item& item) const;
    void break_lines();
    float free_space(std::span<const Item> items) const;
    void flex(std::span<Item> items) const;
    void size_across(Line& line) const;
    void place_line(const Line& line, Bounds content, float cross_start);
    float cross_offset(const Item& item, const Line& line) const;
    void place_absolute_children(Bounds content) const;

    /// The margin or margin length at the start of the flex direction on `axis`.
    float leading(const Edges& edges, Axis axis) const {
        return reversed_[axis] ? edges.end(axis) : edges.start(axis);
    }
    bool leading_is_auto(const Item& item, Axis axis) const {
        const Sides& margin = item.box.node->style.margin;
        return (reversed_[axis] ? margin.end : margin.start)[axis].is_auto();
    }
    bool trailing_is_auto(const Item& item, Axis axis) const {
        const Sides& margin = item.box.node->style.margin;
        return (reversed_[axis] ? margin.start : margin.end)[axis].is_auto();
    }
    float outer_main_size(const Item& item) const { return item.main_size + item.box.margins(main_); }
    bool is_single_line() const { return style_.wrap == FlexWrap::NoWrap; }

    Node& container_;
    const NodeStyle& style_;
    // The constructor derives `main_` from `style_` and `cross_` from `main_`, so these members
    // must stay declared in this order.
    const Axis main_;
    const Axis cross_;
    // The space to lay out in. It keeps a height that came from the content, which `definite_`
    // drops: such a height can be shared out, but fractions must not refer to it.
    PartialSize inner_;
    /// What the children's fractions refer to.
    PartialSize definite_;
    PerAxis<float> gap_;
    PerAxis<bool> reversed_;

    // Most containers have a handful of children, and those never reach the heap.
    alignas(Item) std::array<std::byte, 8 * sizeof(Item) + 2 * sizeof(Line)> buffer_;
    // Declared after its buffer and before the vectors, so that it outlives them and never hands
    // out memory that is not there yet.
    std::pmr::monotonic_buffer_resource memory_{buffer_.data(), buffer_.size()};
    std::pmr::vector<Item> items_{&memory_};
    std::pmr::vector<Line> lines_{&memory_};
};

FlexLayout::FlexLayout(Node& container, PartialSize inner, HeightKind height_kind)
    : container_(container),
      style_(container.style),
      main_(main_axis(style_)),
      cross_(other_axis(main_)),
      inner_(inner),
      definite_(inner) {
    // A fraction of a height that itself comes from the children would be circular, so it is left
    // without a reference.
    if (height_kind == HeightKind::FromContent)
        definite_.vertical.reset();
    for (const Axis axis : {Horizontal, Vertical})
        gap_[axis] = resolve(style_.gap[axis], definite_[axis]).value_or(0);
    reversed_[main_] =
        style_.direction == FlexDirection::RowReverse || style_.direction == FlexDirection::ColumnReverse;
    reversed_[cross_] = style_.wrap == FlexWrap::WrapReverse;

    collect_items();
    break_lines();
    // Without a main size, as when a column's height is measured, there is nothing to share out.
    // The items keep their limited base sizes, which `content_height` adds up.
    if (!inner_[main_])
        return;
    for (Line& line : lines_) {
        flex(line.items);
        size_across(line);
    }
}

void FlexLayout::collect_items() {
    std::size_t count = 0;
    for (const Node* child = container_.first_child; child; child = child->next_sibling)
        ++count;
    // Counts children out of the flow too, so it may reserve too much but never too little. The
    // vector then never grows, which would leave the old block unused in the monotonic buffer.
    items_.reserve(count);

    for (Node* child = container_.first_child; child; child = child->next_sibling) {
        if (!child->is_in_flow())
            continue;
        Item& item = items_.emplace_back(*child, definite_);
        const Box& box = item.box;
        item.align = child->style.align_self.value_or(style_.align_items);
        item.stretches =
            item.align == AlignItems::Stretch && !box.size[cross_] && !box.has_auto_margin(cross_);
        if (main_ == Vertical) {
            // The width must be present here, as it is from both functions that create a
            // FlexLayout. A column's item needs its width first, because `base_size` may measure
            // its content height at that width.
            const float room = *inner_.horizontal;
            item.cross_size = item.stretches && is_single_line()
                                  ? box.clamp(Horizontal, room - box.margins(Horizontal))
                                  : box.preferred_width(room);
        }
        item.minimum_pending =
            child->style.min_size[main_].is_auto() && !child->style.shrinks_below_content[main_];
        // `base_size` may raise the box's minimum, so it has to run before the clamp that follows.
        item.base_size = std::max(base_size(item), box.frame.size()[main_]);
        item.main_size = box.clamp(main_, item.base_size);
    }
}

// Takes the first that is available: the flex basis, the size on the main axis, a size derived
// from the aspect ratio, and last the size of the content.
float FlexLayout::base_size(Item& item) const {
    const Box& box = item.box;
    if (const auto basis = resolve(box.node->style.flex_basis, definite_[main_])) {
        // Only an explicit basis can start out below the automatic minimum.
        apply_automatic_minimum(item);
        return *basis;
    }
    if (box.size[main_])
        return *box.size[main_];

    // For the ratio, a row's item that will be stretched in a single line of definite height can
    // already count on that height.
    std::optional<float> cross = main_ == Vertical ? item.cross_size : box.size.vertical;
    if (!cross && item.stretches && is_single_line() && definite_.vertical)
        cross = *definite_.vertical - box.margins(Vertical);
    if (const auto derived = box.size_from_ratio(main_, cross))
        return *derived;
    return main_ == Vertical ? box.content_height(item.cross_size)
                             : box.content_width(AvailableSpace::max_content());
}

// Raises the minimum to the content's size, but not past a given size or maximum: content of 120
// in an item with a size of 80 gives a minimum of 80. The exchange makes sure that the content is
// measured at most once per item. The caller has to clamp `main_size` again afterwards.
void FlexLayout::apply_automatic_minimum(Item& item) const {
    if (!std::exchange(item.minimum_pending, false))
        return;
    Box& box = item.box;
    const float content = main_ == Vertical ? box.content_height(item.cross_size)
                                            : box.content_width(AvailableSpace::min_content());
    const float from_ratio = box.size_from_ratio(main_, box.size[cross_]).value_or(0);
    const float wanted = std::max(content, from_ratio);
    box.min[main_] =
        std::max(box.min[main_], std::min({wanted, box.size[main_].value_or(wanted), box.max[main_]}));
}

// Lines are broken by the sizes before flexing. In a room of 100 with gaps of 10, items of 40, 40
// and 30 reach 90 and then 130, so the third starts a new line. The search starts at the second
// item, so no line is empty, and an item too large for the room gets a line to itself.
void FlexLayout::break_lines() {
    if (items_.empty())
        return;
    const std::span<Item> items(items_);
    std::size_t first = 0;
    if (!is_single_line() && inner_[main_]) {
        float used = outer_main_size(items[0]);
        for (std::size_t i = 1; i < items.size(); ++i) {
            used += gap_[main_] + outer_main_size(items[i]);
            if (used > *inner_[main_] + rounding_slack) {
                lines_.push_back({items.subspan(first, i - first)});
                first = i;
                used = outer_main_size(items[i]);
            }
        }
    }
    lines_.push_back({items.subspan(first)});
}

// Negative when the items overflow. A missing main size counts as 0, which makes the result the
// negated length of the items with their gaps.
float FlexLayout::free_space(std::span<const Item> items) const {
    float free = inner_[main_].value_or(0) - gaps(gap_[main_], items.size());
    for (const Item& item : items)
        free -= outer_main_size(item);
    return free;
}

/// Shares out the line's free space, again and again, each time without the items that hit a limit.
void FlexLayout::flex(std::span<Item> items) const {
    const float excess = free_space(items);
    if (std::abs(excess) <= rounding_slack)
        return;
    // Decided once, from the sizes within their limits, and kept for all rounds even if the
    // remaining space changes sign.
    const bool growing = excess > 0;
    const auto factor = [&](const Item& item) {
        return growing ? item.box.node->style.flex_grow : item.box.node->style.flex_shrink;
    };
    // Shrinking is in proportion to the size inside the frame as well: with equal factors, items
    // of 100 and 300 inside their frames give up 10 and 30 of a deficit of 40.
    const auto weight = [&](const Item& item) {
        return growing ? factor(item) : factor(item) * (item.base_size - item.box.frame.size()[main_]);
    };

    // An item without a factor keeps its size, and so does one whose limit already moved it
    // against the direction of flexing: with a base size of 200 and a maximum of 150, it stays at
    // 150 while others grow.
    for (Item& item : items) {
        item.frozen = factor(item) <= 0 ||
                      (growing ? item.base_size > item.main_size : item.base_size < item.main_size);
        if (!item.frozen && !growing)
            apply_automatic_minimum(item);
    }

    std::optional<float> initial_free;
    // Three items with a base size of 0 and equal grow factors share 300. If one has a maximum of
    // 50, the first round offers 100 to each and freezes that one at 50; the second splits the
    // remaining 250 into 125 each. Each round freezes at least one item, so the loop ends.
    while (!std::ranges::all_of(items, &Item::frozen)) {
        float factors = 0;
        float weights = 0;
        for (Item& item : items) {
            if (item.frozen)
                continue;
            // Back to the base size, so that `free_space` below counts frozen items at their final
            // size and the rest as not yet flexed.
            item.main_size = item.base_size;
            factors += factor(item);
            weights += weight(item);
        }
        float free = free_space(items);
        // Fixed in the first round, so that later rounds still measure the claimed share against
        // the whole: a lone factor of 0.25 takes 25 of 100.
        initial_free = initial_free.value_or(free);
        // Factors that add up to less than one claim only that share of the space.
        if (factors < 1 && std::abs(*initial_free * factors) < std::abs(free))
            free = *initial_free * factors;

        float violations = 0;
        for (Item& item : items) {
            if (item.frozen)
                continue;
            // The weights add up to 0 when the items left to shrink are nothing but frame; the
            // check avoids dividing by that.
            const float wanted = item.base_size + (weights > 0 ? free * weight(item) / weights : 0);
            item.main_size = item.box.clamp(main_, wanted);
            // Positive if a minimum held the item up, negative if a maximum held it down. The sign
            // of the sum decides which of the two kinds is frozen; a sum of 0 freezes all.
            item.violation = item.main_size - wanted;
            violations += item.violation;
        }
        // Negated comparisons, so that lengths which are not numbers end the loop too.
        for (Item& item : items)
            item.frozen = item.frozen ||
                          !(violations > 0 ? item.violation <= 0 : violations < 0 && item.violation >= 0);
    }
}

void FlexLayout::size_across(Line& line) const {
    // Only a single line takes over the container's cross size. Wrapped lines are sized by their
    // items, and `place` may enlarge them later.
    const std::optional<float> given = is_single_line() ? inner_[cross_] : std::nullopt;
    float descent = 0;
    for (Item& item : line.items) {
        // A row's items are measured at their flexed width, except those stretched to a given
        // height, which `place_line` sizes. A column's items have their width already, but one
        // that follows from an aspect ratio has to be derived again from the flexed height.
        const Box& box = item.box;
        if (main_ == Horizontal && !(given && item.stretches))
            item.cross_size = box.preferred_height(item.main_size);
        else if (main_ == Vertical && !item.stretches && !box.size.horizontal && box.node->style.aspect_ratio)
            item.cross_size = box.clamp(Horizontal, *box.size_from_ratio(Horizontal, item.main_size));

        const float outer = item.cross_size + box.margins(cross_);
        if (main_ == Horizontal && item.align == AlignItems::Baseline && !box.has_auto_margin(cross_)) {
            const float from_top = box.margin.top + box.baseline({item.main_size, item.cross_size});
            // With wrap-reverse, a line starts at its bottom, so the ascent is measured from
            // there.
            item.ascent = reversed_[cross_] ? outer - from_top : from_top;
            line.ascent = std::max(line.ascent, *item.ascent);
            descent = std::max(descent, outer - *item.ascent);
        }
        line.cross_size = std::max(line.cross_size, outer);
    }
    // Aligned baselines can need more room than the tallest item: 20 above and 5 below next to 12
    // above and 15 below take 35, though the taller item is only 27.
    line.cross_size = given.value_or(std::max(line.cross_size, line.ascent + descent));
}

// A column's height is the length of its items and gaps; a row's is the sum of its lines and the
// gaps between them. Negative margins cannot take a column below 0.
float FlexLayout::content_height() const {
    if (main_ == Vertical)
        return std::max(0.0F, -free_space(items_));
    float height = gaps(gap_[cross_], lines_.size());
    for (const Line& line : lines_)
        height += line.cross_size;
    return height;
}

void FlexLayout::place(Bounds content) {
    // Comes before the early return, since a container may have absolute children and no items at
    // all.
    place_absolute_children(content);
    if (lines_.empty())
        return;

    float free = content.size[cross_] - gaps(gap_[cross_], lines_.size());
    for (const Line& line : lines_)
        free -= line.cross_size;
    // Stretching enlarges the lines themselves, and `distribute` adds no spacing for it. Stretched
    // items follow, because `place_line` reads the line's size only afterwards.
    const bool stretch = style_.align_content == Distribution::Stretch && free > 0;
    const Spacing spacing = distribute(style_.align_content, free, lines_.size());

    float position = spacing.leading;
    for (Line& line : lines_) {
        if (stretch)
            line.cross_size += free / static_cast<float>(lines_.size());
        place_line(line, content, position);
        position += line.cross_size + gap_[cross_] + spacing.between;
    }
}

// Sets the bounds of one line's items, advancing `position` along the main axis from the start of
// the flex direction. The line must not be empty.
void FlexLayout::place_line(const Line& line, Bounds content, float cross_start) {
    const float free = free_space(line.items);
    int auto_margins = 0;
    for (const Item& item : line.items)
        auto_margins += int{leading_is_auto(item, main_)} + int{trailing_is_auto(item, main_)};
    // Auto margins take the free space before `justify_content` sees any: with 60 free and both
    // margins of one item auto, each gets 30. If nothing is free they count as 0, and
    // `justify_content` deals with the overflow.
    const float auto_margin = auto_margins > 0 && free > 0 ? free / static_cast<float>(auto_margins) : 0;
    const Spacing spacing =
        auto_margin > 0 ? Spacing{} : distribute(style_.justify_content, free, line.items.size());

    // The container's baseline is that of its first line: of the items aligned by it, else of the first item.
    const auto aligned =
        std::ranges::find_if(line.items, [](const Item& item) { return item.ascent.has_value(); });
    const Item* baseline_item = aligned != line.items.end() ? &*aligned : &line.items.front();

    float position = spacing.leading;
    for (Item& item : line.items) {
        const Box& box = item.box;
        if (item.stretches)
            item.cross_size = box.clamp(cross_, line.cross_size - box.margins(cross_));
        if (leading_is_auto(item, main_))
            position += auto_margin;

        Bounds bounds;
        bounds.size[main_] = item.main_size;
        bounds.size[cross_] = item.cross_size;
        bounds.origin[main_] = position + leading(box.margin, main_);
        bounds.origin[cross_] = cross_start + cross_offset(item, line) + leading(box.margin, cross_);
        // Mirrored while still relative to the content box, before its origin is added: in a width
        // of 300, an item of 50 placed at 20 ends up at 230.
        for (const Axis axis : {Horizontal, Vertical}) {
            if (reversed_[axis])
                bounds.origin[axis] = content.size[axis] - bounds.end(axis);
        }
        bounds.origin += content.origin;
        // Passes on `definite_` rather than the full content size, so fractions resolve here as
        // they did when the items were collected.
        box.place_in_flow(bounds, HeightKind::Definite, definite_);

        // A baseline that is already set is kept, so later lines do not replace that of the first.
        // An item without a baseline contributes its bottom edge.
        if (!container_.baseline && &item == baseline_item)
            container_.baseline =
                bounds.top() - container_.bounds.top() + box.node->baseline.value_or(bounds.height());
        position += outer_main_size(item) + gap_[main_] + spacing.between;
        if (trailing_is_auto(item, main_))
            position += auto_margin;
    }
}

// The offset of the item's outer edge from the start of its line. Auto margins override the
// alignment, and unlike it they never move an overflowing item past the start of the line.
float FlexLayout::cross_offset(const Item& item, const Line& line) const {
    if (item.ascent)
        return line.ascent - *item.ascent;
    const float free = line.cross_size - item.cross_size - item.box.margins(cross_);
    if (!item.box.has_auto_margin(cross_))
        return free * leading_share(item.align);
    if (!leading_is_auto(item, cross_))
        return 0;
    return std::max(0.0F, trailing_is_auto(item, cross_) ? free / 2 : free);
}

/// Without insets, an absolute child goes where it would as the container's only item.
void FlexLayout::place_absolute_children(Bounds content) const {
    for (Node* child = container_.first_child; child; child = child->next_sibling) {
        if (child->is_in_flow() || !child->is_displayed())
            continue;
        StaticPosition fallback{.area = content};
        // One unit of free space for one item turns the distribution into a fraction: 1 for End,
        // 0.5 for Center, SpaceAround and SpaceEvenly, and 0 for the rest.
        fallback.alignment[main_] = distribute(style_.justify_content, 1, 1).leading;
        fallback.alignment[cross_] = leading_share(child->style.align_self.value_or(style_.align_items));
        for (const Axis axis : {Horizontal, Vertical}) {
            if (reversed_[axis])
                fallback.alignment[axis] = 1 - fallback.alignment[axis];
        }
        place_absolute(*child, container_, fallback);
    }
}

/// The width that an item of a row adds to the row's intrinsic width.
float row_contribution(const Box& box, AvailableSpace room) {
    const NodeStyle& style = box.node->style;
    float width = box.preferred_width(room);
    if (const auto basis = resolve(style.flex_basis, std::nullopt)) {
        const bool held_open = style.min_size.horizontal.is_auto() && !style.shrinks_below_content.horizontal;
        const float least = held_open ? box.content_width(AvailableSpace::min_content()) : 0;
        if (width > *basis ? style.flex_grow <= 0 : style.flex_shrink <= 0)
            width = box.clamp(Horizontal, std::max(*basis, std::min(width, least)));
    }
    return width + box.margin.horizontal();
}

}  // namespace

float flex_content_width(Node& container, AvailableSpace room, std::optional<float> height) {
    const NodeStyle& style = container.style;
    if (main_axis(style) == Vertical)
        return block_content_width(container, room);

    // A row that does not fit its room is squeezed as far as it goes.
    if (room.definite())
        room = AvailableSpace::min_content();
    float sum = 0;
    float widest = 0;
    std::size_t count = 0;
    for (Node* child = container.first_child; child; child = child->next_sibling) {
        if (!child->is_in_flow())
            continue;
        // The container's width is what is being worked out, so there is none for fractions to
        // refer to.
        Box box(*child, {std::nullopt, height});
        if (height && !box.size.vertical &&
            child->style.align_self.value_or(style.align_items) == AlignItems::Stretch)
            box.size.vertical = *height - box.margin.vertical();  // An aspect ratio makes a width of it.
        const float width = row_contribution(box, room);
        sum += width;
        widest = std::max(widest, width);
        ++count;
    }
    // At its narrowest, a wrapping row can put each item on a line of its own, so the widest one
    // decides and gaps do not count.
    if (style.wrap != FlexWrap::NoWrap && room == AvailableSpace::min_content())
        return widest;
    return std::max(0.0F, sum + gaps(resolve(style.gap.horizontal, std::nullopt).value_or(0), count));
}

// Runs the layout up to the cross sizes and places nothing. The missing height also keeps a
// wrapping column in one line.
float flex_content_height(Node& container, float width) {
    return FlexLayout(container, {width, std::nullopt}, HeightKind::FromContent).content_height();
}

// Lays out afresh with the final size. `height_kind` tells whether the children's fractions may
// refer to the height.
void place_flex_children(Node& container, Bounds content, HeightKind height_kind) {
    FlexLayout(container, {content.width(), content.height()}, height_kind).place(content);
}

}  // namespace quorbin::layout
