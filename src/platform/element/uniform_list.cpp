/*
 * Lays out a long list from the height of its first row and builds just the rows in view. Layout
 * measures that row, `content_size` turns the count into a scroll range and carries out a wanted
 * scroll, and prepaint builds the visible range and keeps it for paint. The later steps all
 * compute with `row_height_`, so layout must run first.
 */
#include "platform/element/uniform_list.h"

#include "platform/window/context.h"

namespace quorbin {

UniformListScrollHandle::UniformListScrollHandle() : state_(std::make_shared<State>()) {}

void UniformListScrollHandle::scroll_to_item(std::size_t index, ScrollStrategy strategy) const {
    state_->wanted_row = index;
    state_->strategy = strategy;
}

UniformList::UniformList(ElementId id, std::size_t count, RowBuilder build_rows)
    : count_(count), build_rows_(std::move(build_rows)) {
    interactivity().id = id;
    style().overflow_x_hidden().overflow_y_scroll();
}

void UniformList::set_handle(const UniformListScrollHandle& handle) {
    handle_ = handle;
    interactivity().track_scroll(handle.base_handle());
}

Size UniformList::measure_row(Context& context) {
    // The sample is dropped after measuring, so row 0 may be built again in prepaint.
    Elements sample = count_ > 0 ? build_rows_({0, 1}, context) : Elements();
    return sample.empty() ? Size{} : sample.front().layout_as_root(AvailableSize::max_content(), context);
}

LayoutId UniformList::request_content_layout(Context& context) {
    const Size row = measure_row(context);
    row_height_ = row.height;
    return context.request_measured_layout(
        style().layout, [all = Size{row.width, row_start(count_)}](const MeasureRequest& request) {
            // Rows are cut to the list's width, so they hold nothing open.
            return Size{request.available.width == AvailableSpace::max_content() ? all.width : 0, all.height};
        });
}

Size UniformList::content_size(Bounds bounds, Context& context) {
    const float viewport = content_bounds(bounds, context).height();
    if (handle_)
        scroll_to_wanted_row(viewport);
    // Adds the space around the content back: 100 rows of 20 in a box of 300 with a viewport of
    // 280 give 2000 + 20 = 2020.
    return {bounds.width(), row_start(count_) + bounds.height() - viewport};
}

void UniformList::scroll_to_wanted_row(float viewport) const {
    UniformListScrollHandle::State& state = *handle_->state_;
    // Taken out of the state, so that one request moves the list only once.
    const auto row = std::exchange(state.wanted_row, std::nullopt);
    if (!row)
        return;
    const float offset = state.base.offset().y;
    const float start = row_start(*row);
    // At offset -100 and a viewport of 280, a row of 20 at 400 ends at 320 and is scrolled to.
    if (start + offset < 0 || start + offset + row_height_ > viewport)
        state.base.set_offset({0, offset_showing(start, row_height_, viewport, offset, state.strategy)});
}

void UniformList::prepaint_content(Bounds bounds, Point scroll_offset, Context& context) {
    if (!(row_height_ > 0))
        return;
    const Bounds content = content_bounds(bounds, context) + scroll_offset;
    const auto row_at = [&](float y) {
        return std::clamp((y - content.top()) / row_height_, 0.0F, static_cast<float>(count_));
    };
    const Bounds visible = bounds.intersect(context.content_mask());
    // Rows partly in view count: with rows of 20, a view from 50 to 130 into the content gives 2.5
    // and 6.5, so rows 2 to 6 are built.
    const Range range{static_cast<std::size_t>(row_at(visible.top())),
                      std::min(count_, static_cast<std::size_t>(std::ceil(row_at(visible.bottom()))))};
    if (range.empty())
        return;

    rows_ = build_rows_(range, context);
    const AvailableSize room = AvailableSize::exactly({content.width(), row_height_});
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].prepaint_as_root(content.origin + Point{0, row_start(range.start + i)}, room, context);
}

void UniformList::paint_content(Bounds, Context& context) {
    for (Element& row : rows_)
        row.paint(context);
}

}  // namespace quorbin
