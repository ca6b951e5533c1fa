/*
 * Adapts boxes and lists to the one interface that scrollbars use, and wraps either in a shared
 * pointer, so copies of an AnyScrollHandle act on the same source. Only the list is told when a
 * thumb drag starts and ends.
 */
#include "tamsi/base/scroll/scrollbar_handle.h"

#include "platform/element/list.h"

#include <algorithm>
#include <memory>

namespace quorbin::tamsi::base {
namespace {

class BoxSource final : public ScrollbarHandle {
public:
    explicit BoxSource(ScrollHandle box) : box_(std::move(box)) {}

    Bounds viewport_bounds() const override { return box_.bounds(); }
    Size content_size() const override { return box_.content_size(); }
    Point offset() const override { return box_.offset(); }
    void set_offset(Point offset) override { box_.set_offset(offset); }

private:
    ScrollHandle box_;
};

class ListSource final : public ScrollbarHandle {
public:
    explicit ListSource(ListState list) : list_(std::move(list)) {}

    Bounds viewport_bounds() const override { return list_.viewport_bounds(); }
    // Built so that scroll_range gives back the list's own maximum: a viewport of 400 and a
    // maximum of 600 make 1000, which leaves 600.
    Size content_size() const override { return viewport_bounds().size + list_.max_offset_for_scrollbar(); }
    Point offset() const override { return list_.scroll_px_offset_for_scrollbar(); }
    void set_offset(Point offset) override { list_.set_offset_from_scrollbar(offset); }
    void start_drag() override { list_.scrollbar_drag_started(); }
    void end_drag() override { list_.scrollbar_drag_ended(); }

private:
    ListState list_;
};

}  // namespace

float ScrollbarHandle::scroll_range(Axis axis) const {
    // Content of 300 in a viewport of 500 gives 0, not -200.
    return std::max(0.0F, content_size()[axis] - viewport_bounds().size[axis]);
}

AnyScrollHandle::AnyScrollHandle(ScrollHandle handle)
    : source_(std::make_shared<BoxSource>(std::move(handle))) {}

AnyScrollHandle::AnyScrollHandle(ListState list) : source_(std::make_shared<ListSource>(std::move(list))) {}

}  // namespace quorbin::tamsi::base
