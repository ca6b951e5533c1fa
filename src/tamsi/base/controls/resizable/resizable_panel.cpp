#include "tamsi/base/controls/resizable/resizable_panel.h"

#include "platform/element/canvas.h"
#include "platform/ui.h"

#include <algorithm>

namespace quorbin::tamsi::base {
namespace {

/// Follows a drag of one of the group's handles wherever the pointer goes, and ends it.
void follow_drag(const Entity<ResizableState>& state, const Handler<Entity<ResizableState>>& on_resize,
                 Context& context) {
    const auto finish = [=](Context& context) {
        if (!state->resizing())
            return;
        state.update(&ResizableState::end_resize);
        on_resize(state, context);
    };
    if (state->resizing() && !context.active_drag())
        context.defer(finish);

    context.on_mouse_event<MouseMoveEvent>(
        [state](const MouseMoveEvent& event, DispatchPhase phase, Context& context) {
            if (phase == DispatchPhase::Bubble && context.active_drag())
                state.update(&ResizableState::drag_to, event.position);
        });
    context.on_mouse_event<MouseUpEvent>(
        [finish](const MouseUpEvent&, DispatchPhase phase, Context& context) {
            if (phase == DispatchPhase::Bubble)
                finish(context);
        });
}

}  // namespace

Style ResizablePanel::box_style(Axis axis, const ResizablePanelState& record, const Others& others) const {
    Style box = Style().flex().grow().size_full().relative().refine_style(style());
    box.layout.min_size[axis] = size_range_.min;
    if (size_range_.max < SizeRange().max)
        box.layout.max_size[axis] = size_range_.max;

    const auto basis = record.basis();
    if (basis) {
        box.flex_basis(std::max(size_range_.min, std::min(*basis, size_range_.max)));
        // A group that grows shares the room among its panels in proportion to their sizes, as the group
        // fits them to it once laid out, so that the first frame at a new size lays them out where the
        // next one keeps them, not once more. A group that shrinks does so already. The room of a hidden
        // panel is shared out evenly.
        if (*basis > 0 && !others.hidden)
            box.grow(*basis);
    } else if (size_) {
        box.flex_basis(*size_);
    }

    if (is_fixed()) {
        box.grow(0).shrink(0);
        // In a group too narrow for it beside the others at their least, it would push the last one off the
        // edge.
        if (others.leave && basis)
            box.flex_basis(std::max(size_range_.min, std::min({*basis, size_range_.max, *others.leave})));
    } else if (awaits_first_measurement(record)) {
        // Its default size, or less where the group has no room for it: while another panel is hidden the
        // first measurement waits, and a window narrower than the defaults would cut it off. Where nothing
        // else takes the rest of the group, it does, rather than leave it empty.
        if (others.grow)
            box.grow(0);
    } else if (!size_) {
        box.shrink();
        // It takes the room that the others leave, down to its least size, before they give way.
        if (!basis)
            box.flex_basis(0_px);
    }
    return box;
}

Element ResizablePanelGroup::render(Context& context) {
    if (!state_)
        state_ = context.keyed_entity<ResizableState>(id_);
    std::vector<bool> visible;
    visible.reserve(panels_.size());
    for (const ResizablePanel& panel : panels_)
        visible.push_back(panel.visible_);
    state_.update([&](ResizableState& state) {
        state.sync_panels_count(axis_, panels_.size());
        state.sync_panel_visibility(visible);
    });

    Div group = (axis_ == Axis::Horizontal ? h_flex() : v_flex()).id(id_).size_full();
    if (size_)
        group.style().layout.size[other_axis(axis_)] = *size_;
    for (std::size_t index = 0; index < panels_.size(); ++index)
        group.child(render_panel(index, context));
    return std::move(group)
        .on_prepaint(
            [state = state_](Bounds bounds) { state.update(&ResizableState::set_container_bounds, bounds); })
        .child(canvas([state = state_, on_resize = on_resize_](Context& context) {
            follow_drag(state, on_resize, context);
        }));
}

ResizablePanel::Others ResizablePanelGroup::others_than(std::size_t index) const {
    const std::span<const ResizablePanelState> records = state_->panels();
    ResizablePanel::Others others;
    float least = 0;
    for (std::size_t other = 0; other < panels_.size(); ++other) {
        others.hidden |= !panels_[other].visible_;
        if (other == index || !panels_[other].visible_)
            continue;
        others.grow |= panels_[other].grows(records[other]);
        least += panels_[other].size_range_.min;
    }
    if (state_->container_size() > 0)
        others.leave = state_->container_size() - least;
    return others;
}

Element ResizablePanelGroup::render_panel(std::size_t index, Context& context) {
    ResizablePanel& panel = panels_[index];
    Div box = div().id({"resizable-panel", index});
    if (!panel.visible_)
        return box;

    box.refine_style(panel.box_style(axis_, state_->panels()[index], others_than(index)))
        .on_prepaint([state = state_, index, range = panel.size_range_,
                      fixed = panel.is_fixed()](Bounds bounds) {
            state.update(&ResizableState::update_panel_size, index, PanelMeasurement{bounds, range, fixed});
        })
        .children(std::move(panel.child_list()));
    if (const auto previous = state_->visible_before(index)) {
        box.child(ResizeHandle({"resizable-handle", *previous}, axis_)
                      .handle_appearance(appearance_)
                      .on_drag(context.listener(state_, [previous](ResizableState& state, Context& context) {
                          state.begin_resize(*previous);
                          state.drag_to(context.mouse_position());
                      })));
    }
    return box;
}

}  // namespace quorbin::tamsi::base
