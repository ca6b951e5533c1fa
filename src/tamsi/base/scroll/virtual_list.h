#pragma once

#include "platform/element/interactive.h"
#include "platform/element/parent.h"
#include "support/range.h"

#include <span>

namespace quorbin::tamsi::base {

/// The scroll position of a `VirtualList`. Copies share it.
class VirtualListScrollHandle {
public:
    VirtualListScrollHandle() : state_(std::make_shared<State>()) {}

    const ScrollHandle& base_handle() const { return state_->base; }

    /// Carried out at the next layout, unless there is no such item.
    void scroll_to_item(std::size_t index, ScrollStrategy strategy = ScrollStrategy::Nearest) const {
        state_->pending_scroll = Request{index, strategy};
    }

private:
    friend class VirtualList;

    struct Request {
        std::size_t index;
        ScrollStrategy strategy;
    };

    struct State {
        ScrollHandle base;
        std::optional<Request> pending_scroll;
        Size last_viewport_size;
    };

    std::shared_ptr<State> state_;
};

/// The size of each item. Handing a list the same one again costs nothing.
using ItemSizes = std::shared_ptr<const std::vector<Size>>;

/// Where the items of a list lie along its axis, in whole device pixels.
class ItemSizeLayout {
public:
    /// Does nothing if all is as it was.
    void update(const ItemSizes& sizes, Axis axis, float gap, float scale_factor);

    std::size_t count() const { return edges_.size() - 1; }
    float length() const { return edges_.back(); }
    float origin(std::size_t index) const { return edges_[index]; }
    /// An item and the gap after it.
    float slot_size(std::size_t index) const { return edges_[index + 1] - edges_[index]; }
    float item_size(std::size_t index) const { return slot_size(index) - (index + 1 < count() ? gap_ : 0); }
    /// The items between `start` and `end`, and one more.
    Range visible_range(float start, float end) const;

private:
    ItemSizes sizes_;
    Axis axis_ = Axis::Vertical;
    float gap_ = 0;
    float scale_factor_ = 0;
    std::vector<float> edges_{0};
};

enum class VirtualListSizing : std::uint8_t {
    /// The style alone decides the list's size.
    Style,
    /// What the style and the parent leave open is the size of the content.
    Content,
};

/// A scrolling list of items whose sizes are known, of which only those in view are built.
class VirtualList : public InteractiveNode, public Styled, public Interactive {
public:
    /// Gives one element for each item of the range. It runs after the `render` that made the list has
    /// returned.
    using ItemBuilder = std::function<Elements(Range items, Context&)>;

    VirtualList(ElementId id, ItemSizes item_sizes, ItemBuilder build_items);

    /// Vertical by default.
    QUORBIN_BUILDER(axis, (Axis axis), self.axis_ = axis)
    QUORBIN_BUILDER(sizing, (VirtualListSizing sizing), self.sizing_ = sizing)
    /// The item that is measured to learn the content's size across the axis.
    QUORBIN_BUILDER(sample_item_index, (std::size_t index), self.sample_item_index_ = index)
    /// In place of measuring an item, for an owner that has just measured one itself.
    QUORBIN_BUILDER(sample_size, (Size size), self.sample_size_ = size)
    QUORBIN_BUILDER(track_scroll, (const VirtualListScrollHandle& handle), self.set_handle(handle))

    void paint(Bounds bounds, Context& context) override;

private:
    void set_handle(const VirtualListScrollHandle& handle);
    Size measure_sample(Context& context);
    void scroll_to_wanted_item(float viewport) const;

    LayoutId request_content_layout(Context& context) override;
    Size content_size(Bounds bounds, Context& context) override;
    void prepaint_content(Bounds bounds, Point scroll_offset, Context& context) override;
    void paint_content(Bounds bounds, Context& context) override;

    ItemSizes item_sizes_;
    ItemBuilder build_items_;
    Axis axis_ = Axis::Vertical;
    VirtualListSizing sizing_ = VirtualListSizing::Style;
    std::optional<std::size_t> sample_item_index_;
    std::optional<Size> sample_size_;
    VirtualListScrollHandle handle_;

    ItemSizeLayout* slots_ = nullptr;
    Size items_size_;
    Elements items_;
};

/// The items come from `build_items(view, range, context)`, which may be a member, in an update of `view`.
template <typename V, typename F>
VirtualList virtual_list(V* view, ElementId id, ItemSizes item_sizes, F build_items) {
    return {id, std::move(item_sizes),
            [view = entity_from(view), build_items = std::move(build_items)](
                Range range, Context& context) mutable { return view.update(build_items, range, context); }};
}

}  // namespace quorbin::tamsi::base
