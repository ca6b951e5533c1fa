/*
 * Keeps the sizes of a group's panels and shifts them when a handle moves or the group changes. At
 * render the group syncs count and visibility, and the layout then reports back through
 * update_panel_size() and set_container_bounds(). Moves start from the measured bounds, not from
 * the stored sizes, and commit() writes the result. While a panel is hidden, `working_size`
 * follows the group as shown and `size` keeps what the panel returns to.
 */
#include "tamsi/base/controls/resizable/resizable_state.h"

#include <algorithm>
#include <cmath>

namespace quorbin::tamsi::base {
namespace {

/// How far a panel may lie from its fitted size, in logical pixels, for the layout to count as fitted: each
/// of its edges snaps to a device pixel.
constexpr float fitted_slack = 1;

}  // namespace

// The displayed size counts only while `size` is still the one the drag committed. After a drag
// that stored 240 and showed 340 this gives 340; once `size` is set to 200 it gives 200.
std::optional<float> ResizablePanelState::basis() const {
    return dragged && dragged->size == size ? dragged->display_size : size;
}

std::vector<float> ResizableState::sizes() const {
    std::vector<float> sizes;
    sizes.reserve(panels_.size());
    for (const ResizablePanelState& panel : panels_)
        sizes.push_back(panel.working_size);
    return sizes;
}

bool ResizableState::any_hidden() const {
    return std::ranges::any_of(panels_, &ResizablePanelState::hidden);
}

std::optional<std::size_t> ResizableState::visible_before(std::size_t index) const {
    while (index > 0) {
        if (is_visible(--index))
            return index;
    }
    return std::nullopt;
}

std::optional<std::size_t> ResizableState::visible_after(std::size_t index) const {
    while (++index < panels_.size()) {
        if (is_visible(index))
            return index;
    }
    return std::nullopt;
}

void ResizableState::resize_panel(std::size_t index, float size) {
    if (!is_visible(index))
        return;
    // The last visible panel has no handle after it, so the one before it gets what remains of the
    // two: measured at 200 and 100, asking 150 for the last sets the other to 150.
    if (visible_after(index))
        resize_panel_at_handle(index, size);
    else if (const auto previous = visible_before(index))
        resize_panel_at_handle(*previous, measured_size(*previous) + measured_size(index) - size);
    end_resize();
}

void ResizableState::resize_panel_at_handle(std::size_t index, float size) {
    const auto next = is_visible(index) ? visible_after(index) : std::nullopt;
    if (!next || std::isnan(size))
        return;
    std::vector<float> moved;
    moved.reserve(panels_.size());
    for (std::size_t i = 0; i < panels_.size(); ++i)
        moved.push_back(panels_[i].hidden ? 0 : measured_size(i));

    // The panel on one side of the handle takes, and those on the other side give, nearest first.
    // With 200, 100 and 300, all at a minimum of 100, moving the first to 350 takes nothing from
    // the second and 150 from the third: 350, 100, 150.
    const bool forward = size > moved[index];
    const std::size_t taker = forward ? index : *next;
    const std::size_t neighbour = forward ? *next : index;
    // Negative if the taker already lies above its maximum; the loop then moves nothing.
    float wanted = std::min(std::abs(size - moved[index]), panels_[taker].size_range.max - moved[taker]);
    for (std::optional giver = neighbour; giver && wanted > 0;
         giver = forward ? visible_after(*giver) : visible_before(*giver)) {
        // A fixed panel gives room only at its own handle; a move passed on skips it.
        if (giver != neighbour && panels_[*giver].fixed)
            continue;
        // A panel already below its minimum gives nothing, rather than a negative amount.
        const float given = std::clamp(moved[*giver] - panels_[*giver].size_range.min, 0.0F, wanted);
        moved[*giver] -= given;
        moved[taker] += given;
        wanted -= given;
    }
    if (moved != sizes())
        commit(moved);
}

void ResizableState::commit(std::span<const float> sizes) {
    const bool some_hidden = any_hidden();
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        ResizablePanelState& panel = panels_[i];
        panel.working_size = sizes[i];
        if (panel.hidden)
            continue;
        panel.size = sizes[i];
        // Measured from the last layout, so several moves before the next one do not add up twice.
        // A panel with size 200 that was laid out at 300 and is dragged to 340 keeps 240, and is
        // shown at 340.
        if (some_hidden && panel.size_at_layout) {
            // The panel has spread into room that is only lent to it: just the move itself is to last.
            panel.size =
                std::max(panel.size_range.min, *panel.size_at_layout + (sizes[i] - measured_size(i)));
            panel.dragged = {*panel.size, sizes[i]};
        }
    }
    notify();
}

void ResizableState::drag_to(Point pointer) {
    // The handle lies at the end of its panel, so the size asked for is the distance from the
    // panel's start to the pointer.
    if (resizing_ && is_visible(*resizing_))
        resize_panel_at_handle(*resizing_, pointer[axis_] - panels_[*resizing_].bounds.start(axis_));
}

void ResizableState::end_resize() {
    resizing_.reset();
    emit(ResizablePanelEvent{});
    notify();
}

void ResizableState::sync_panels_count(Axis axis, std::size_t count) {
    if (axis == axis_ && count == panels_.size())
        return;
    axis_ = axis;
    // Records go by index: this drops the last ones or appends some without a size, which hold
    // back the fitting until they are measured.
    panels_.resize(count);
    adjust_to_container_size();
}

void ResizableState::sync_panel_visibility(const std::vector<bool>& visible) {
    bool changed = false;
    bool some_shown = false;
    for (std::size_t i = 0; i < std::min(panels_.size(), visible.size()); ++i) {
        ResizablePanelState& panel = panels_[i];
        // The two flags have opposite senses, so unequal means that nothing has changed.
        if (panel.hidden != visible[i])
            continue;
        panel.hidden = !visible[i];
        panel.working_size = panel.hidden ? 0 : ResizablePanelState().working_size;
        changed = true;
        some_shown |= visible[i];
    }
    if (!changed)
        return;

    // What a drag displayed held for the panels shown at that time. When one comes back, the
    // visible panels return to their own sizes, and shrink only if these no longer fit: 400 and
    // 400 in a room of 600 become 300 each.
    for (ResizablePanelState& panel : panels_) {
        panel.dragged.reset();
        if (some_shown && !panel.hidden && panel.size)
            panel.working_size = *panel.size;
    }
    if (some_shown)
        fit_to_container(Fit::ShrinkOnly);
    resizing_.reset();
    notify();
}

void ResizableState::update_panel_size(std::size_t index, const PanelMeasurement& measurement) {
    if (index >= panels_.size())
        return;
    ResizablePanelState& panel = panels_[index];
    const float size = measurement.bounds.size[axis_];
    // Replaces only the measured part of the record; its sizes and flags stay.
    static_cast<PanelMeasurement&>(panel) = measurement;

    if (!panel.measured && size > 0) {
        panel.measured = panel.needs_initial_size = true;
        panel.working_size = size;
    }
    // While another panel is hidden this one may have spread into its room, and that size must not
    // become the lasting one.
    if (panel.needs_initial_size && !any_hidden()) {
        panel.size = panel.working_size = size;
        panel.needs_initial_size = false;
        notify();
    }
    // Belongs to the bounds stored above; commit() relies on the pair to tell a move from lent
    // room.
    panel.size_at_layout = panel.size;
}

void ResizableState::set_container_bounds(Bounds bounds) {
    // The bounds are stored in any case, but only a new extent along the axis refits the panels.
    if (std::exchange(bounds_, bounds).size[axis_] != bounds.size[axis_])
        adjust_to_container_size();
}

void ResizableState::adjust_to_container_size() {
    // A visible panel without a size would be left out of the total, and the others would be
    // scaled over its room.
    if (std::ranges::all_of(panels_,
                            [](const ResizablePanelState& panel) { return panel.hidden || panel.size; }))
        fit_to_container(Fit::Fill);
}

void ResizableState::fit_to_container(Fit fit) {
    const auto takes_part = [](const ResizablePanelState& panel) { return !panel.hidden && panel.size; };
    float room = bounds_.size[axis_];
    float total = 0;
    for (const ResizablePanelState& panel : panels_) {
        if (takes_part(panel) && panel.fixed)
            room -= panel.working_size;
        else if (takes_part(panel))
            total += panel.working_size;
    }
    // Keeps the division below from a zero total, and is negated so that NaN returns as well.
    if (!(room > 0 && total > 0 && std::isfinite(total)) || (fit == Fit::ShrinkOnly && total <= room))
        return;

    // A group laid out anew at a new size already shares its room in proportion (see `ResizablePanel`), and
    // drawing it again with the fitted sizes would lay it out where it lies. While a panel is hidden the
    // others are laid out from the sizes they have with it shown, which fitting leaves alone: they lie
    // elsewhere only where a fixed panel, cut to the room that the group's last size left, was cut wrongly.
    const bool some_hidden = any_hidden();
    // Negated so that NaN counts as off.
    const auto off = [](float size, float fitted) { return !(std::abs(size - fitted) <= fitted_slack); };
    bool lies_elsewhere = false;
    float laid_out = 0;
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        ResizablePanelState& panel = panels_[index];
        if (!takes_part(panel))
            continue;
        // With a room of 600 and a fixed panel of 100, panels of 100 and 300 share 500 and become
        // 125 and 375.
        if (!panel.fixed)
            panel.working_size = room * (panel.working_size / total);
        if (!some_hidden)
            panel.size = panel.working_size;
        lies_elsewhere |= (panel.fixed || !some_hidden) && off(measured_size(index), panel.working_size);
        laid_out += measured_size(index);
    }
    // The panels that are not fixed go unchecked above while one is hidden, so the sum has to show
    // whether the layout fills the group.
    lies_elsewhere |= off(laid_out, bounds_.size[axis_]);
    if (lies_elsewhere)
        notify();
}

}  // namespace quorbin::tamsi::base
