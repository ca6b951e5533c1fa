/*
 * Runs a popover: a trigger, content shown beside it through Popup, and a state that outlives the
 * frame. Presses, keys, DismissEvent and the owner's open setting all end in
 * PopoverState::transition_to, which does nothing if the state already fits. The state holds a
 * registration just while it is open, which also tells nested popovers apart when a press lands
 * outside.
 */
#include "tamsi/base/overlay/popover.h"

#include "platform/ui.h"
#include "platform/window/accessibility.h"
#include "tamsi/base/actions.h"

namespace quorbin::tamsi::base {

// Starting open only registers: no focus is moved and no handler is told.
PopoverState::PopoverState(bool open, Context& context) {
    if (open)
        registration_ = GlobalState::register_deferred_popover();
    keep(subscribe_in<DismissEvent>(context, entity_from(this), &PopoverState::dismiss));
}

void PopoverState::transition_to(bool open, Cause cause, Context& context) {
    if (open == is_open())
        return;
    registration_ = open ? GlobalState::register_deferred_popover() : nullptr;

    std::optional<FocusHandle> restore;
    // Opening stores the present focus; closing clears the store and yields what was kept there.
    const FocusHandle focus_before = std::exchange(restore_focus_, open ? context.focused() : FocusHandle());
    // The focus goes back only if it is still in the content. If the user has moved it elsewhere,
    // it stays there.
    if (!open && focus_.contains_focused(context))
        restore = focus_before;

    if (cause == Cause::Interaction) {
        // The focus moves before the handler runs, so a handler that sets the focus has the last
        // word.
        move_focus(open, restore, context);
        on_open_change_(open, context);
    } else {
        // The owner's change comes in the middle of a render, so the focus has to wait until that
        // is done.
        defer_in(context, [this, open, restore](Context& context) { move_focus(open, restore, context); });
    }
    notify();
}

void PopoverState::move_focus(bool open, const std::optional<FocusHandle>& restore, Context& context) {
    // A deferred call may find that the popover has changed again; its move is then out of date.
    if (open != is_open())
        return;
    if (open)
        context.focus(tracked_focus_ ? tracked_focus_ : focus_);
    else if (restore)
        context.focus(*restore);
}

void PopoverState::pressed_outside(Context& context) {
    if (!GlobalState::has_deferred_popover_after(registration_))
        return dismiss(context);
    // The press may be inside a popover that opened from this one. If it is not, that one closes first.
    defer_in(context, [this](Context& context) {
        // If the later popover is still open, the press was its own business and this one stays.
        // If it has closed, this one follows.
        if (!GlobalState::has_deferred_popover_after(registration_))
            dismiss(context);
    });
}

void Popover::init() {
    // The content lies within the box that has the "Popover" context. NoAction keeps Enter and
    // Space in the content from toggling the popover.
    app().bind_keys({
        {"escape", Cancel{}, "Popover"},
        {"enter", Confirm{}, "Popover"},
        {"space", Confirm{}, "Popover"},
        {"escape", Cancel{}, "PopoverContent"},
        {"enter", NoAction{}, "PopoverContent"},
        {"space", NoAction{}, "PopoverContent"},
    });
}

Element Popover::render(Context& context) {
    using Cause = PopoverState::Cause;
    const auto state = context.keyed_entity<PopoverState>(id_, default_open_, context);
    state.update([&](PopoverState& self) {
        self.tracked_focus_ = track_focus_;
        self.on_open_change_ = on_open_change_;
        // Applied on each render, so a change made by the user is undone at the next one while
        // open_ is set.
        if (open_)
            self.transition_to(*open_, Cause::Owner, context);
    });
    if (!trigger_)
        return div().id("empty");

    // Keys toggle the live state, unlike the press below, which uses the drawn one.
    auto on_confirm = context.listener(state, [](PopoverState& self, Context& context) {
        self.transition_to(!self.is_open(), Cause::Interaction, context);
    });
    // Aimed at the opposite of what is drawn, so that a press which has already closed it from outside does
    // not reopen it.
    const bool open = state->is_open();
    auto on_press = context.listener(state, [open](PopoverState& self, Context& context) {
        context.stop_propagation();
        // Drawn open, the target is closed; if the outside press got there first, transition_to
        // returns at once.
        self.transition_to(!open, Cause::Interaction, context);
    });
    return Popup(id_, trigger_(open, context))
        .refine_style(style())
        .anchor(anchor_)
        .gap(gap_)
        .boundary(boundary_)
        .on_position(on_position_)
        .key_context("Popover")
        .on_action<Confirm>(on_confirm)
        .on_mouse_down(trigger_button_, on_press)
        .content(open ? content_box(state, context) : Element());
}

Element Popover::content_box(const Entity<PopoverState>& state, Context& context) {
    Div box = div()
                  .id("content")
                  .role(Role::Dialog)
                  .occlude()
                  .track_focus(state->focus_handle())
                  .tab_stop()
                  .key_context("PopoverContent")
                  .on_action<Cancel>(context.listener(state, &PopoverState::dismiss));
    if (content_)
        box.child(state.update(content_, context));
    if (dismiss_on_outside_press_)
        box.on_mouse_down_out(context.listener(state, &PopoverState::pressed_outside));
    return box;
}

}  // namespace quorbin::tamsi::base
