#pragma once

#include "platform/element/element.h"
#include "platform/entity/handler.h"
#include "platform/input/hitbox.h"
#include "platform/layout/style.h"

#include <functional>

namespace quorbin::tamsi::base {

/// Where a handle lies in its parent: inside its start or end edge, or reaching both ways from the start
/// edge.
enum class HandlePlacement : std::uint8_t { AtStart, AtEnd, Straddle };

enum class ResizeHandleState : std::uint8_t { Idle, Hovered, Pressed, Dragging };

struct ResizeHandleContext {
    /// That of the group: a horizontal one has upright handles.
    Axis axis;
    HandlePlacement placement;
    ResizeHandleState state;

    bool is_active() const {
        return state == ResizeHandleState::Pressed || state == ResizeHandleState::Dragging;
    }
};

/// Draws a handle, in a box that is one pixel thick. An empty element leaves the plain line.
using HandleAppearance = std::function<Element(const ResizeHandleContext&, Context&)>;

/// The view that follows the pointer while a handle is dragged: nothing to see.
class DragPanel : public View {
public:
    Element render(Context&) override { return {}; }
};

/// The line between two panels, with a margin by which it can be dragged.
class ResizeHandle : public ElementWrapper, public Fluent {
public:
    ResizeHandle(ElementId id, Axis axis) : id_(id), axis_(axis) {}

    QUORBIN_BUILDER(placement, (HandlePlacement placement), self.placement_ = placement)
    /// Called as a drag starts. Following the pointer is up to the owner.
    QUORBIN_BUILDER(on_drag, (Handler<> handler), self.on_drag_ = std::move(handler))
    QUORBIN_BUILDER(handle_appearance, (HandleAppearance appearance),
                    self.appearance_ = std::move(appearance))

    ElementId element_id() const override { return id_; }
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    Element build(Context& context) override;

    ElementId id_;
    Axis axis_;
    HandlePlacement placement_ = HandlePlacement::Straddle;
    Handler<> on_drag_;
    HandleAppearance appearance_;

    ResizeHandleState* state_ = nullptr;
    Hitbox hitbox_;
};

}  // namespace quorbin::tamsi::base
