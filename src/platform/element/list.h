#pragma once

#include "platform/element/element.h"
#include "platform/layout/style.h"
#include "support/function_ref.h"
#include "support/range.h"

#include <functional>

namespace quorbin {

namespace detail {
class ListModel;
}

/// A scroll position as an item and a distance into it, which stays put when the items above change height.
struct ListOffset {
    std::size_t item = 0;
    float offset_in_item = 0;

    bool operator==(const ListOffset&) const = default;
};

/// The scroll position of a `List` and the heights of its items, measured as they come into view. Copies
/// share them. Nothing here draws a frame: notify the view.
class ListState {
public:
    /// Items up to `overdraw` pixels outside the viewport are measured ahead, so that scrolling is exact; a
    /// list shown for the first time does that in the frame after its first, which builds only what it shows,
    /// and so does one that jumps to items none of which it showed.
    explicit ListState(std::size_t count = 0, float overdraw = 0);

    /// Has every item measured, in view or not, so that the scrollbar is exact.
    ListState measure_all() const;

    std::size_t item_count() const;
    /// Starts afresh with `count` items, at the top.
    void reset(std::size_t count) const;
    /// Replaces the items of `range` by `count` new ones. If the top item goes, the first new one takes its
    /// place.
    void splice(Range range, std::size_t count) const;
    /// Has items measured again. Their old heights stand in until then.
    void remeasure() const;
    void remeasure_items(Range range) const;

    ListOffset logical_scroll_top() const;
    /// Whether the list stands where `top` left it, under the items' present heights: a top item that has
    /// since become shorter than the distance into it hands the rest on to the items after it, which moves
    /// the top without anything having scrolled, and at a new width the distance into the top item keeps
    /// its share of the item's height.
    bool stands_at(ListOffset top) const;
    void scroll_to(ListOffset top) const;
    /// A positive distance goes further down. Returns how far the top moved: less than asked only above the
    /// first item.
    float scroll_by(float distance) const;
    /// Has the next layout measure the items of `range` that are not measured as they are now, in view or
    /// not, also in a frame that otherwise builds only what it shows: for a place among them that must be
    /// known in that frame.
    void measure_at_next_layout(Range range) const;
    /// At the next layout, scrolls as little as it takes to show the item.
    void scroll_to_reveal_item(std::size_t index) const;

    // As of the last layout.

    Bounds viewport_bounds() const;
    /// The items that were drawn.
    Range visible_range() const;
    /// Where an item lies in the window, if it has been measured, placed from the top item down or up as
    /// the layout places it.
    std::optional<Bounds> bounds_for_item(std::size_t index) const;

    // For scrollbars. An item that was never measured counts as an average one.

    /// 0 at the top and negative further on.
    Point scroll_px_offset_for_scrollbar() const;
    Size max_offset_for_scrollbar() const;
    void set_offset_from_scrollbar(Point offset) const;
    /// Between these two, the content's height is reported as it was at the start.
    void scrollbar_drag_started() const;
    void scrollbar_drag_ended() const;

    /// Whether the two share one state.
    bool operator==(const ListState&) const = default;

private:
    friend class List;

    std::shared_ptr<detail::ListModel> model_;
};

/// A scrolling list of items of any height, of which only those in and near view are built. Its size comes
/// from its style alone. It follows an item's request to scroll something into view.
class List : public ElementNode, public WithStyle {
public:
    /// Runs after the `render` that made the list has returned.
    using ItemBuilder = std::function<Element(std::size_t index, Context&)>;

    List(ListState state, ItemBuilder build_item);
    List(List&&) noexcept;
    ~List() override;

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    class Frame;

    /// Runs `body` under the list's text style and clip.
    void within_box(Bounds bounds, Context& context, FunctionRef<void()> body) const;

    ListState state_;
    ItemBuilder build_item_;
    std::unique_ptr<Frame> frame_;
};

inline List list(ListState state, List::ItemBuilder build_item) {
    return {std::move(state), std::move(build_item)};
}

/// The items come from `build_item(view, index, context)`, which may be a member, in an update of `view`.
template <typename V, typename F>
List list(ListState state, V* view, F build_item) {
    return {std::move(state),
            [view = entity_from(view),
             build_item = std::move(build_item)](std::size_t index, Context& context) mutable -> Element {
                return view.update(build_item, index, context);
            }};
}

}  // namespace quorbin
