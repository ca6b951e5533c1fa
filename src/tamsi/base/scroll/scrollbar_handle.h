#pragma once

#include "platform/element/scroll_handle.h"

#include <concepts>
#include <memory>

namespace quorbin {
class ListState;
}

namespace quorbin::tamsi::base {

/// Something that scrolls, as scrollbars and the elastic bounce see it. An offset is 0 at the start and
/// negative further on.
class ScrollbarHandle {
public:
    virtual ~ScrollbarHandle() = default;

    /// In the window, as of the last layout.
    virtual Bounds viewport_bounds() const = 0;
    virtual Size content_size() const = 0;
    virtual Point offset() const = 0;
    virtual void set_offset(Point offset) = 0;

    /// Called before the first offset of a thumb drag is set, and after the last.
    virtual void start_drag() {}
    virtual void end_drag() {}

    /// How far the content can move on `axis`; never negative.
    float scroll_range(Axis axis) const;
};

/// A shared `ScrollbarHandle`. It converts from the handles of boxes and of all kinds of list.
class AnyScrollHandle {
public:
    AnyScrollHandle(ScrollHandle handle);
    AnyScrollHandle(ListState list);
    template <typename ListHandle>
        requires requires(const ListHandle& list) { list.base_handle(); }
    AnyScrollHandle(const ListHandle& list) : AnyScrollHandle(list.base_handle()) {}
    template <std::derived_from<ScrollbarHandle> Source>
    AnyScrollHandle(std::shared_ptr<Source> source) : source_(std::move(source)) {}

    ScrollbarHandle* operator->() const { return source_.get(); }

private:
    std::shared_ptr<ScrollbarHandle> source_;
};

}  // namespace quorbin::tamsi::base
