/*
 * Keeps the heights of a list's items and a scroll position made of an item and a distance into
 * it, and answers questions about pixels by summing heights. The `ListState` methods work on one
 * shared `ListModel`: edits go through `splice`, measurements arrive through `set_height`, and
 * `moved` turns a distance into a new position. Until the estimate is settled, an item that was
 * never measured counts as 0 pixels high. Positions grow downwards, while scrollbar offsets are 0
 * or negative.
 */
#include "platform/element/list_model.h"

namespace quorbin {

namespace detail {

void ListModel::splice(Range range, std::size_t new_count) {
    range = range.clamped_to({0, count()});
    const bool had_items = count() > 0;
    const auto first = items_.begin() + static_cast<std::ptrdiff_t>(range.start);
    items_.insert(items_.erase(first, first + static_cast<std::ptrdiff_t>(range.size())), new_count, {});

    // With the top at item 7, replacing the range {2, 5} by one item gives 7 - 3 + 1 = 5, which is
    // the same item as before. A list that was empty is left out: its top of 0 would pass the
    // second test too and end up behind the new items.
    if (range.contains(top.item))
        top = {range.start, 0};
    else if (had_items && top.item >= range.end)
        top.item = top.item - range.size() + new_count;
    if (count() == new_count)  // Nothing that the estimate was taken from is left.
        estimate_.reset();
}

void ListModel::set_height(std::size_t index, float height) {
    if (index < count())
        items_[index] = {height, true};
}

void ListModel::mark_outdated(Range range) {
    for (std::size_t index = range.start; index < std::min(range.end, count()); ++index)
        items_[index].current = false;
}

void ListModel::settle_estimate() {
    if (estimate_)
        return;
    // Measured heights of 20 and 25 give 45 / 2 = 22.5, rounded up to 23. Unmeasured items add 0
    // to the total, as there is no estimate yet, and a total above 0 means that at least one item
    // was measured, so the divisor is not 0.
    const auto measured =
        std::ranges::count_if(items_, [](const Item& item) { return item.height.has_value(); });
    if (const float total = height_before(count()); total > 0)
        estimate_ = std::ceil(total / static_cast<float>(measured));
}

float ListModel::height_before(std::size_t index) const {
    double sum = 0;
    for (std::size_t i = 0; i < std::min(index, count()); ++i)
        sum += height(i);
    return static_cast<float>(sum);
}

double ListModel::distance(ListOffset from, ListOffset to) const {
    const auto heights = [this](std::size_t first, std::size_t end) {
        double sum = 0;
        for (std::size_t i = first; i < std::min(end, count()); ++i)
            sum += height(i);
        return sum;
    };
    const double items = from.item <= to.item ? heights(from.item, to.item) : -heights(to.item, from.item);
    return items + double{to.offset_in_item} - double{from.offset_in_item};
}

// With current heights of 40 each, 60 up from {2, 10} starts at -50, adds 40 twice and ends at {0,
// 30}; 60 down from there leads back to {2, 10}. The walk down stops at the last item, whose
// offset may then exceed its height.
ListOffset ListModel::moved(ListOffset from, float distance) const {
    std::size_t item = std::min(from.item, count());
    double offset = double{from.offset_in_item} + distance;
    // Above, an item whose height is not known as it is now keeps the rest of the distance, for layout to
    // sort out once it has measured it: an old height or the estimate would put the top inside it where its
    // real height may not reach, and the items in view would move by other than the distance.
    while (offset < 0 && item > 0 && is_current(item - 1))
        offset += height(--item);
    // Below, an item of which nothing is known yet keeps the rest of the distance.
    while (offset > 0 && item + 1 < count() && (estimate_ || was_measured(item)) && offset >= height(item))
        offset -= height(item++);
    // A negative offset remains only under an item whose height is not current; at item 0 it
    // becomes 0.
    return {item, static_cast<float>(item > 0 ? offset : std::max(0.0, offset))};
}

float ListModel::scroll_within_range(float distance) {
    const float position = scroll_position();
    // The upper limit does not fall below 0, so a top already past the maximum stays put on a
    // scroll downwards instead of being pulled back up.
    distance = std::clamp(distance, -position, std::max(0.0F, max_scroll_position() - position));
    top = moved(top, distance);
    return distance;
}

// If the item went from 100 to 50 pixels, a distance of 40 into it becomes 20.
ListOffset ListModel::rescaled(ListOffset top) const {
    if (rescaled_top && top.item == rescaled_top->item && top.offset_in_item > 0 && rescaled_top->from > 0)
        top.offset_in_item *= rescaled_top->to / rescaled_top->from;
    return top;
}

}  // namespace detail

ListState::ListState(std::size_t count, float overdraw) : model_(std::make_shared<detail::ListModel>()) {
    model_->overdraw = overdraw;
    reset(count);
}

ListState ListState::measure_all() const {
    model_->measures_all = true;
    return *this;
}

std::size_t ListState::item_count() const {
    return model_->count();
}

void ListState::reset(std::size_t count) const {
    splice({0, item_count()}, count);
    scroll_to({});
}

void ListState::splice(Range range, std::size_t count) const {
    model_->splice(range, count);
}

void ListState::remeasure() const {
    remeasure_items({0, item_count()});
}

void ListState::remeasure_items(Range range) const {
    model_->mark_outdated(range);
}

ListOffset ListState::logical_scroll_top() const {
    return model_->top;
}

bool ListState::stands_at(ListOffset top) const {
    return model_->moved(model_->rescaled(top), 0) == model_->top;
}

// An index at or past the end stands for the end of the list. A pending reveal is dropped, since
// it could move the list away from the place chosen here.
void ListState::scroll_to(ListOffset top) const {
    model_->top = top.item < item_count() ? top : ListOffset{item_count(), 0};
    model_->item_to_reveal.reset();
}

float ListState::scroll_by(float distance) const {
    const ListOffset from = model_->top;
    model_->top = model_->moved(from, distance);
    return static_cast<float>(model_->distance(from, model_->top));
}

void ListState::measure_at_next_layout(Range range) const {
    model_->to_measure = model_->to_measure ? model_->to_measure->hull(range) : range;
}

void ListState::scroll_to_reveal_item(std::size_t index) const {
    model_->item_to_reveal = index;
}

Bounds ListState::viewport_bounds() const {
    return model_->viewport;
}

Range ListState::visible_range() const {
    return model_->visible;
}

std::optional<Bounds> ListState::bounds_for_item(std::size_t index) const {
    if (index >= item_count() || !model_->was_measured(index))
        return std::nullopt;
    const auto y = static_cast<float>(model_->distance(model_->top, {index, 0}));
    return Bounds{model_->content.origin + Point{0, y}, {model_->content.width(), model_->height(index)}};
}

// During a drag the thumb stands for a share of the range, so that its two ends stay those of the list.

Point ListState::scroll_px_offset_for_scrollbar() const {
    const float position = model_->scroll_position();
    if (!model_->frozen_max_position || position == 0)
        return {0, -position};
    // With a maximum of 1000 at the start of the drag and 2000 now, position 500 is reported as
    // -1000 * 500 / 2000 = -250, and `set_offset_from_scrollbar` turns -250 back into 500.
    // Position 0 has already returned, which rules out 0 / 0.
    return {0, -*model_->frozen_max_position * std::min(1.0F, position / model_->max_scroll_position())};
}

Size ListState::max_offset_for_scrollbar() const {
    return {0, model_->frozen_max_position ? *model_->frozen_max_position : model_->max_scroll_position()};
}

// An offset at or past the reported end goes straight to the end of the list, because `moved` can
// stop early at an item of unknown height.
void ListState::set_offset_from_scrollbar(Point offset) const {
    const float reported = max_offset_for_scrollbar().height;
    if (!(offset.y < 0 && reported > 0))
        scroll_to({});
    else if (-offset.y >= reported)
        scroll_to({item_count(), 0});
    else
        scroll_to(model_->moved({}, -offset.y * (model_->max_scroll_position() / reported)));
}

void ListState::scrollbar_drag_started() const {
    model_->frozen_max_position = model_->max_scroll_position();
}

void ListState::scrollbar_drag_ended() const {
    model_->frozen_max_position.reset();
}

}  // namespace quorbin
