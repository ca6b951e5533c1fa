/*
 * Renders a modal layer and turns key actions and overlay presses into one closing sequence.
 * Dialog::render hands its callbacks to a shared Closing, whose run asks a guard first, then
 * changes the state and notifies. Open state lives in a DialogHandle or with the owner.
 * DialogTrigger opens through either, while DialogClose dispatches Cancel from its own place in
 * the element tree, so it takes the same path as the key.
 */
#include "tamsi/base/overlay/dialog.h"

#include "platform/element/anchored.h"
#include "platform/element/deferred.h"
#include "platform/ui.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/overlay/backdrop.h"
#include "tamsi/base/overlay/focus_trap.h"
#include "tamsi/base/overlay/priorities.h"

namespace quorbin::tamsi::base {

void DialogHandle::set_open(bool open, DialogChangeReason reason, Context& context) const {
    // The new state is stored before the handler runs, so a handler that sets the same value again
    // returns here instead of recursing.
    if (std::exchange(state_->open, open) == open)
        return;
    state_->on_change(open, reason, context);
    context.refresh();
}

void Dialog::Closing::run(DialogChangeReason reason, Context& context) const {
    const bool confirmed = reason == DialogChangeReason::ConfirmAction;
    // Reasons other than ConfirmAction, an overlay press included, ask on_cancel. An empty guard
    // agrees; one that returns false stops everything below, so nobody is notified.
    if (const Guard& guard = confirmed ? on_ok : on_cancel; guard && !guard({}, context))
        return;
    if (handle)
        handle->set_open(false, reason, context);
    else
        on_open_change(false, reason, context);
    request_close(confirmed, context);
    on_close({}, context);
}

Element Dialog::render(Context& context) {
    if (!(closing_.handle ? closing_.handle->is_open() : open_))
        return div();

    // Moves the callbacks out of the dialog, so the open check has to come first. The handlers
    // share one copy that lives as long as any of them.
    auto close_for = [closing =
                          std::make_shared<const Closing>(std::move(closing_))](DialogChangeReason reason) {
        return [closing, reason](Context& context) { closing->run(reason, context); };
    };
    const std::size_t instance = instance_.value_or(layer_);
    const Size viewport = context.viewport_size();
    Div host = quorbin::h_flex()
                   .id({"dialog-host", instance})
                   .justify_center()
                   .absolute()
                   .top(0_px)
                   .left(0_px)
                   .w(viewport.width)
                   .h(viewport.height)
                   .role(role_)
                   .aria_label(label_)
                   .aria_description(description_)
                   .aria_modal(modal_)
                   .on_action<Cancel>(close_for(DialogChangeReason::CancelAction))
                   .on_action<Confirm>(close_for(DialogChangeReason::ConfirmAction));
    if (use_key_context_)
        host.key_context("Dialog");
    if (overlay_) {
        Handler<> on_press = close_for(DialogChangeReason::OverlayPress);
        // The catcher is there even when a press may not close the dialog: it gets no handler but
        // still stops the press.
        host.child(press_catcher(overlay_top_, overlay_closable_ && modal_ ? on_press : nullptr)
                       .child(std::move(overlay_)));
    }
    host.child(std::move(content_)).children(take_children()).refine_style(style());

    const ElementId trap_id{"dialog", instance};
    // The keyed state keeps the same handle from render to render, so the focus is not lost when
    // the dialog is rebuilt.
    const FocusHandle focus =
        focus_ ? focus_ : context.keyed_state<FocusHandle>(trap_id, FocusHandle::create);
    Element layer = skip_focus_trap_ ? Element(std::move(host)) : focus_trap(std::move(host), trap_id, focus);
    // A dialog on layer 2 gets dialog_priority + 2 and so lies above one on layer 1.
    return deferred(anchored().position({}).child(std::move(layer)),
                    dialog_priority + static_cast<int>(layer_));
}

Element DialogTrigger::render(Context&) {
    auto open = [handle = handle_, on_open = on_open_](Context& context) {
        if (handle)
            handle->set_open(true, DialogChangeReason::TriggerPress, context);
        on_open(context);
        context.stop_propagation();
    };
    return div().on_mouse_down(MouseButton::Left, open).child(std::move(child_));
}

Handler<ClickEvent> DialogClose::activation() const {
    // Captures the shared pointer, not the handle: trigger() calls this before render has filled
    // the anchor, which is read only on the click.
    return [anchor = anchor_](Context& context) { context.dispatch_action(Cancel{}, *anchor); };
}

Element DialogClose::render(Context& context) {
    *anchor_ = context.keyed_state<FocusHandle>("dialog-close-anchor", FocusHandle::create);
    // Absolute and without size, the anchor marks a place in the tree without shifting the layout.
    Div box = div().id("dialog-close").child(div().absolute().size(0_px).track_focus(*anchor_));
    if (!trigger_)
        box.on_click(activation());
    return std::move(box).child(std::move(trigger_)).children(take_children()).refine_style(style());
}

}  // namespace quorbin::tamsi::base
