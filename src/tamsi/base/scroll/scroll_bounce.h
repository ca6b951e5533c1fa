#pragma once

#include "platform/element/element.h"
#include "platform/entity/handler.h"
#include "platform/input/hitbox.h"
#include "platform/layout/style.h"
#include "tamsi/base/scroll/overscroll.h"
#include "tamsi/base/scroll/scrollbar_handle.h"

namespace quorbin::tamsi::base {

/// Scrolls its child vertically with the wheel and the trackpad. A gesture that pushes past either end
/// stretches the child like a rubber band. It is laid out as the child is.
class ScrollBounce : public ElementNode, public Fluent {
public:
    /// `handle` is the one that `child` tracks.
    ScrollBounce(ElementId id, AnyScrollHandle handle, Element child)
        : id_(id), handle_(std::move(handle)), child_(std::move(child)) {}

    /// Without it, as under reduced motion, the content just stops at its ends.
    QUORBIN_BUILDER(bounce, (bool bounce), self.bounce_ = bounce)
    QUORBIN_BUILDER(settings, (const Physics::Settings& settings), self.settings_ = settings)
    /// Called after an event has moved the content.
    QUORBIN_BUILDER(on_scroll, (Handler<> handler), self.on_scroll_ = std::move(handler))

    ElementId element_id() const override { return id_; }
    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    struct State;
    struct Wheel;

    bool stretches() const;

    ElementId id_;
    AnyScrollHandle handle_;
    Element child_;
    bool bounce_ = true;
    Physics::Settings settings_;
    Handler<> on_scroll_;

    State* state_ = nullptr;
    Hitbox hitbox_;
};

}  // namespace quorbin::tamsi::base
