/*
 * Decides which trigger owns the window's one tooltip and passes requests on to the overlay. enter
 * takes ownership and leave gives it up, while press hides the tooltip and blocks its trigger
 * until the pointer moves out of the pressed bounds. After each frame the owner's token is
 * checked, so that a removed control does not leave its tooltip behind.
 */
#include "tamsi/component/tooltip/tooltip_layer.h"

#include "platform/element/canvas.h"
#include "platform/ui.h"
#include "tamsi/component/tooltip/tooltip_renderer.h"

namespace quorbin::tamsi {

TooltipLayer::TooltipLayer(Context& context)
    : overlay_(make_entity<base::TooltipOverlay>(tooltip_renderer())) {
    // Only the end of a frame tells whether the owner is still in it, and the layer need not draw in that
    // frame: the owner may lie in a view drawn again alone.
    keep(context.observe_frames(context.listener(this, &TooltipLayer::dismiss_removed_tooltip)));
}

WeakEntity<TooltipLayer> TooltipLayer::of(const Context& context) {
    const auto root = base::Root::of(context);
    return root ? root->plugin<TooltipLayer>() : Entity<TooltipLayer>();
}

void TooltipLayer::enter(const TooltipTrigger& trigger, base::TooltipRequest request) {
    // The bounds stand for the trigger here. Without a press pressed_ is empty and equals no
    // bounds.
    if (pressed_ == trigger.bounds)
        return;
    owner_ = trigger;
    request.bounds = trigger.bounds;
    overlay_.update(&base::TooltipOverlay::request_show, std::move(request));
}

void TooltipLayer::leave(const TooltipTrigger& trigger) {
    // If the pointer goes from A to B and B's enter arrives first, A's late leave must not hide
    // the tooltip of B.
    if (!owner_ || owner_->id != trigger.id)
        return;
    owner_.reset();
    overlay_.update(&base::TooltipOverlay::request_hide);
}

void TooltipLayer::press(const TooltipTrigger& trigger) {
    pressed_ = trigger.bounds;
    hide();
}

void TooltipLayer::hide() {
    // The owner is kept, so its later leave still reaches the overlay.
    overlay_.update(&base::TooltipOverlay::hide);
}

void TooltipLayer::dismiss_removed_tooltip() {
    if (!owner_ || !owner_->alive.expired())
        return;
    owner_.reset();
    hide();
}

Element TooltipLayer::render(Context& context) {
    return div().child(overlay_).child(canvas(context.listener(this, &TooltipLayer::listen_for_presses)));
}

void TooltipLayer::listen_for_presses(Context& context) {
    context.on_mouse_event<MouseDownEvent>(
        context.listener(this, [this](const MouseDownEvent&, DispatchPhase phase) {
            // The capture phase comes before the controls' own handlers, so one that stops the
            // event cannot keep the tooltip open.
            if (phase == DispatchPhase::Capture)
                hide();
        }));
    context.on_mouse_event<MouseMoveEvent>(
        context.listener(this, [this](const MouseMoveEvent& move, DispatchPhase) {
            if (pressed_ && !pressed_->contains(move.position))
                pressed_.reset();
        }));
}

}  // namespace quorbin::tamsi
