#pragma once

#include "platform/element/list.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorbin::detail {

/// What a `ListState` holds: the items' heights, as far as they are known, and the scroll position.
class ListModel {
public:
    std::size_t count() const { return items_.size(); }
    void splice(Range range, std::size_t count);

    /// The last measured height, or else the estimate.
    float height(std::size_t index) const { return items_[index].height.value_or(estimate_.value_or(0)); }
    bool was_measured(std::size_t index) const { return items_[index].height.has_value(); }
    bool is_current(std::size_t index) const { return items_[index].current; }
    void set_height(std::size_t index, float height);
    void mark_outdated(Range range);
    /// Takes the average of the heights so far for the unmeasured items. It is taken once, so that measuring
    /// one item never moves the pixel offsets of the others.
    void settle_estimate();

    float height_before(std::size_t index) const;
    /// How far `to` lies below `from`, from the heights of the items between them alone: as exact far down
    /// a long list as at its top, where two pixel positions there would differ by a multiple of several
    /// pixels.
    double distance(ListOffset from, ListOffset to) const;
    float scroll_position() const { return height_before(top.item) + top.offset_in_item; }
    float max_scroll_position() const { return std::max(0.0F, height_before(count()) - content.height()); }
    /// The position `distance` pixels below `from`, within the items.
    ListOffset moved(ListOffset from, float distance) const;
    /// Scrolls as far as there is room to, and returns how far that was.
    float scroll_within_range(float distance);
    /// `top` with the distance into its item in proportion to the item's height at the last layout, where
    /// that was at a new width.
    ListOffset rescaled(ListOffset top) const;

    float overdraw = 0;
    bool measures_all = false;
    /// The frame that first showed the list, which leaves the items around the view to the next one; none
    /// until one has.
    std::optional<std::uint64_t> first_shown_in;
    /// The last frame that showed items none of which the layout before it had in view, or showed them at
    /// another width, which leaves the items around them to the next one too.
    std::optional<std::uint64_t> shown_afresh_in;
    ListOffset top;
    std::optional<std::size_t> item_to_reveal;
    /// Items that the next layout measures, in view or not.
    std::optional<Range> to_measure;
    /// While a scrollbar's thumb is dragged: what `max_scroll_position` was when that began.
    std::optional<float> frozen_max_position;
    /// Set at a new width, until the next layout.
    bool width_changed = false;
    /// The top item's height before and after the last layout, when that was at a new width: a place inside
    /// it keeps its share of the item's height, not its distance from the item's top.
    struct Rescaled {
        std::size_t item = 0;
        float from = 0;
        float to = 0;
    };
    std::optional<Rescaled> rescaled_top;

    // As of the last layout.

    Bounds viewport;
    /// The viewport inside its padding.
    Bounds content;
    Range visible;

private:
    struct Item {
        std::optional<float> height;
        bool current = false;
    };

    std::vector<Item> items_;
    std::optional<float> estimate_;
};

}  // namespace quorbin::detail
