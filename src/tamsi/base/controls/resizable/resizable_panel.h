#pragma once

#include "platform/element/parent.h"
#include "tamsi/base/controls/resizable/resizable_state.h"
#include "tamsi/base/controls/resizable/resize_handle.h"

namespace quorbin::tamsi::base {

/// One panel of a `ResizablePanelGroup`.
class ResizablePanel : public WithStyle, public WithChildren {
public:
    /// The size that it starts with, along the group's axis. Without one it shares what the others leave.
    QUORBIN_BUILDER(size, (float size), self.size_ = size)
    QUORBIN_BUILDER(size_range, (SizeRange range), self.size_range_ = range)
    /// A hidden panel takes no room and has no handle, and comes back with the size it had.
    QUORBIN_BUILDER(visible, (bool visible), self.visible_ = visible)
    /// With a `size`: it keeps its size when the group's changes, and only its own handles move it, unless
    /// the group has no room for it beside the least sizes of the others.
    QUORBIN_BUILDER(fixed, (bool fixed = true), self.fixed_ = fixed)

private:
    friend class ResizablePanelGroup;

    bool is_fixed() const { return fixed_ && size_; }
    bool awaits_first_measurement(const ResizablePanelState& record) const {
        return !record.basis() && size_.value_or(0) != 0;
    }
    /// Whether it takes a share of the room that the group has left.
    bool grows(const ResizablePanelState& record) const {
        return visible_ && !is_fixed() && !awaits_first_measurement(record);
    }
    /// What the other visible panels of the group do.
    struct Others {
        /// Whether one of them takes the room that this one leaves.
        bool grow = false;
        /// The room that they leave at their least sizes, once the group has been laid out.
        std::optional<float> leave;
        /// Whether one of them is hidden, and lends its room to those beside it.
        bool hidden = false;
    };
    Style box_style(Axis axis, const ResizablePanelState& record, const Others& others) const;

    std::optional<float> size_;
    SizeRange size_range_;
    bool visible_ = true;
    bool fixed_ = false;
};

inline ResizablePanel resizable_panel() {
    return {};
}

/// Fills its parent with a row or a column of panels, between which the user can drag handles.
class ResizablePanelGroup : public Fluent {
public:
    explicit ResizablePanelGroup(ElementId id) : id_(id) {}

    /// Without it, the sizes are kept under the group's id.
    QUORBIN_BUILDER(with_state, (Entity<ResizableState> state), self.state_ = std::move(state))
    QUORBIN_BUILDER(with_handle_appearance, (HandleAppearance appearance),
                    self.appearance_ = std::move(appearance))
    /// Horizontal by default.
    QUORBIN_BUILDER(axis, (Axis axis), self.axis_ = axis)
    /// Across the axis.
    QUORBIN_BUILDER(size, (float size), self.size_ = size)
    /// Called when a drag ends.
    QUORBIN_BUILDER(on_resize, (Handler<Entity<ResizableState>> handler),
                    self.on_resize_ = std::move(handler))
    QUORBIN_BUILDER(child, (ResizablePanel panel), self.panels_.push_back(std::move(panel)))

    Element render(Context& context);

private:
    Element render_panel(std::size_t index, Context& context);
    ResizablePanel::Others others_than(std::size_t index) const;

    ElementId id_;
    Entity<ResizableState> state_;
    Axis axis_ = Axis::Horizontal;
    std::optional<float> size_;
    std::vector<ResizablePanel> panels_;
    Handler<Entity<ResizableState>> on_resize_;
    HandleAppearance appearance_;
};

}  // namespace quorbin::tamsi::base
