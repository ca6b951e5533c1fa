#pragma once

#include "platform/element/interactive.h"
#include "platform/element/parent.h"
#include "support/range.h"

namespace quorbin {

/// The scroll position of a `UniformList`. Copies share it.
class UniformListScrollHandle {
public:
    UniformListScrollHandle();

    /// For scrollbars.
    const ScrollHandle& base_handle() const { return state_->base; }

    /// At the next layout, brings a row to `strategy`, unless all of it is in view already.
    void scroll_to_item(std::size_t index, ScrollStrategy strategy = ScrollStrategy::Nearest) const;

private:
    friend class UniformList;

    struct State {
        ScrollHandle base;
        std::optional<std::size_t> wanted_row;
        ScrollStrategy strategy = ScrollStrategy::Nearest;
    };

    std::shared_ptr<State> state_;
};

/// A scrolling list whose rows are all as high as the first, of which only those in view are built. Unless
/// its style or its parent gives it a height, it is as high as all its rows.
class UniformList : public InteractiveNode, public Styled, public Interactive {
public:
    /// Gives one element for each row of the range. It runs after the `render` that made the list has
    /// returned.
    using RowBuilder = std::function<Elements(Range rows, Context&)>;

    UniformList(ElementId id, std::size_t count, RowBuilder build_rows);

    QUORBIN_BUILDER(track_scroll, (const UniformListScrollHandle& handle), self.set_handle(handle))

private:
    void set_handle(const UniformListScrollHandle& handle);
    Size measure_row(Context& context);
    float row_start(std::size_t row) const { return row_height_ * static_cast<float>(row); }
    void scroll_to_wanted_row(float viewport) const;

    LayoutId request_content_layout(Context& context) override;
    Size content_size(Bounds bounds, Context& context) override;
    void prepaint_content(Bounds bounds, Point scroll_offset, Context& context) override;
    void paint_content(Bounds bounds, Context& context) override;

    std::size_t count_;
    RowBuilder build_rows_;
    std::optional<UniformListScrollHandle> handle_;
    float row_height_ = 0;
    Elements rows_;
};

inline UniformList uniform_list(ElementId id, std::size_t count, UniformList::RowBuilder build_rows) {
    return {id, count, std::move(build_rows)};
}

/// The rows come one by one from `build_row(view, index, context)`, which may be a member, in an update of
/// `view`.
template <typename V, typename F>
UniformList uniform_list(ElementId id, std::size_t count, V* view, F build_row) {
    return {
        id, count,
        [view = entity_from(view), build_row = std::move(build_row)](Range range, Context& context) mutable {
            Elements rows;
            for (std::size_t index = range.start; index < range.end; ++index)
                rows.push_back(view.update(build_row, index, context));
            return rows;
        }};
}

}  // namespace quorbin
