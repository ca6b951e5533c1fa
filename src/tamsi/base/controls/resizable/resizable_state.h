#pragma once

#include "platform/entity/model.h"
#include "platform/layout/geometry.h"

#include <limits>
#include <span>

// A size here is a length along the group's axis.
namespace quorbin::tamsi::base {

struct SizeRange {
    float min = 100;
    float max = std::numeric_limits<float>::max();

    bool operator==(const SizeRange&) const = default;
};

/// What a panel reports of itself once it is laid out.
struct PanelMeasurement {
    Bounds bounds;
    SizeRange size_range;
    /// It keeps its size when the group's changes, and only its own handles move it.
    bool fixed = false;

    bool operator==(const PanelMeasurement&) const = default;
};

struct ResizablePanelState : PanelMeasurement {
    /// A drag while other panels were hidden: the `size` it committed, and what that looked like.
    struct Dragged {
        float size;
        float display_size;
    };

    /// The size to lay it out with; none until its first measurement is committed.
    std::optional<float> basis() const;

    /// Its share of the group as it is now, without the hidden panels.
    float working_size = 100;
    /// Its size when no panel is hidden.
    std::optional<float> size;
    std::optional<float> size_at_layout;
    std::optional<Dragged> dragged;
    bool hidden = false;
    bool measured = false;
    /// The first measurement waits to be committed until no panel is hidden.
    bool needs_initial_size = false;
};

/// A resize has ended, be it a drag or `resize_panel`.
struct ResizablePanelEvent {};

/// The sizes of the panels of a `ResizablePanelGroup`. Emits `ResizablePanelEvent`.
class ResizableState : public Model {
public:
    std::span<const ResizablePanelState> panels() const { return panels_; }
    std::vector<float> sizes() const;
    /// During a drag: the panel before the handle.
    std::optional<std::size_t> resizing() const { return resizing_; }
    std::optional<std::size_t> visible_before(std::size_t index) const;
    /// The group's extent along its axis when it was last laid out.
    float container_size() const { return bounds_.size[axis_]; }

    /// Gives a panel `size`, as far as the limits allow, by moving the handle after it; for the last one, the
    /// handle before it. A hidden or missing panel is ignored.
    void resize_panel(std::size_t index, float size);
    /// Moves the handle after a panel. A neighbour at its minimum passes the rest of the move on.
    void resize_panel_at_handle(std::size_t index, float size);

    // For the group. They notify only if something has changed, so they can be called in every frame.

    void sync_panels_count(Axis axis, std::size_t count);
    void sync_panel_visibility(const std::vector<bool>& visible);
    void update_panel_size(std::size_t index, const PanelMeasurement& measurement);
    void set_container_bounds(Bounds bounds);

    void begin_resize(std::size_t index) { resizing_ = index; }
    /// Moves the handle that is being dragged.
    void drag_to(Point pointer);
    void end_resize();

private:
    bool is_visible(std::size_t index) const { return index < panels_.size() && !panels_[index].hidden; }
    bool any_hidden() const;
    std::optional<std::size_t> visible_after(std::size_t index) const;
    float measured_size(std::size_t index) const { return panels_[index].bounds.size[axis_]; }
    void commit(std::span<const float> sizes);

    enum class Fit : std::uint8_t { Fill, ShrinkOnly };
    /// Scales the panels that are not fixed to the room that the others leave.
    void fit_to_container(Fit fit);
    void adjust_to_container_size();

    std::vector<ResizablePanelState> panels_;
    std::optional<std::size_t> resizing_;
    Bounds bounds_;
    Axis axis_ = Axis::Horizontal;
};

}  // namespace quorbin::tamsi::base
