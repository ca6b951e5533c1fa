/*
 * Turns the state of a window's layers into elements: the sheet at the bottom, the dialogs over
 * it, the notifications on top. Each frame runs the stored builders anew, and `build_dialog` joins
 * what they describe to the lasting part of a dialog, such as its id, focus handle and exit
 * progress. Changes to the focus or to the stack are deferred rather than made while the elements
 * are being built.
 */
#include "tamsi/component/window/window_layers.h"

#include "platform/element/deferred.h"
#include "platform/ui.h"
#include "tamsi/base/motion/presence.h"
#include "tamsi/base/overlay/focus_trap.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/notification/notification_list.h"

#include <algorithm>
#include <unordered_set>

namespace quorbin::tamsi {
namespace {

/// Goes through the tab stops until `arrived`. Returns false if it has been round them all.
bool move_focus_until(Context& context, base::FocusDirection direction, FunctionRef<bool()> arrived) {
    // The focus at the start is noted before the first move, so the loop ends once a stop comes
    // round again, or at once if a move leads nowhere.
    std::unordered_set<FocusId> seen;
    while (seen.insert(context.focused().id()).second) {
        direction == base::FocusDirection::Next ? context.focus_next() : context.focus_prev();
        if (arrived())
            return true;
    }
    return false;
}

void focus_first_control(const FocusHandle& dialog, Context& context) {
    // If the focus is no longer on the dialog's own handle, someone has already placed it, and it
    // stays there. A dialog without a control to stop at gets the focus back itself.
    if (dialog.is_focused(context) && !move_focus_until(context, base::FocusDirection::Next,
                                                        [&] { return dialog.contains_focused(context); }))
        context.focus(dialog);
}

void keep_focus_out_of(const std::vector<FocusHandle>& closing, Context& context) {
    auto is_outside = [&] {
        return std::ranges::none_of(
            closing, [&](const FocusHandle& dialog) { return dialog.contains_focused(context); });
    };
    // With Shift held the search runs backwards, so that a Shift+Tab into a closing dialog carries
    // on the way the user was going.
    const auto direction =
        context.modifiers().shift ? base::FocusDirection::Previous : base::FocusDirection::Next;
    if (!is_outside() && !move_focus_until(context, direction, is_outside))
        context.blur();
}

/// The topmost with a backdrop dims the window; one that is closing only if no other would.
void choose_dimming_dialog(std::vector<Dialog>& dialogs) {
    Dialog* chosen = nullptr;
    for (Dialog& dialog : dialogs) {
        // An open dialog below a closing one keeps the backdrop, and an open one above a closing
        // one takes it over. If both are closing, the upper one has it.
        if (dialog.has_overlay() && (!chosen || chosen->place().closing || !dialog.place().closing))
            chosen = &dialog;
    }
    if (chosen)
        chosen->place().draws_overlay = true;
}

}  // namespace

Element WindowStateLayers::render(Context& context) {
    Div layers = div().absolute().inset(0_px);
    Style beside_sheet;
    // The slot is copied, so that the builder can close or replace the sheet while it runs.
    if (const std::optional<ActiveSheet> slot = state_->sheet_) {
        Sheet sheet;
        slot->builder(sheet, context);
        sheet.focus_handle(slot->focus_handle)
            .selection_scope(slot->selection_scope)
            .placement(in_reading_direction(slot->placement));
        // Must be read before the sheet is moved into the layers. The notifications use it to stay
        // clear of the sheet.
        beside_sheet = sheet.margin_to_clear();
        layers.child(std::move(sheet));
    }
    return std::move(layers).child(dialog_layer(context)).child(notification_layer(beside_sheet, context));
}

Element WindowStateLayers::dialog_layer(Context& context) const {
    std::vector<Dialog> dialogs;
    std::vector<FocusHandle> closing;
    // The copy holds shared pointers, so a builder that changes the stack neither upsets this loop
    // nor frees the entry in hand.
    for (std::size_t index = 0; const auto& entry : std::vector(state_->dialogs_)) {
        if (auto dialog = build_dialog(*entry, context)) {
            dialog->place().stack_index = index;
            // Leaves out the closing dialogs below: a stack of closing, open, open has the indexes
            // 0, 1, 2 but the depths 0, 0, 1.
            dialog->place().stack_depth = index - closing.size();
            dialogs.push_back(std::move(*dialog));
        }
        if (entry->closing)
            closing.push_back(entry->focus_handle);
        ++index;
    }
    if (dialogs.empty())
        return {};
    choose_dimming_dialog(dialogs);
    if (!closing.empty())
        context.defer([closing](Context& context) { keep_focus_out_of(closing, context); });
    return div().children(dialogs, [](Dialog& dialog) {
        // Named by the dialog's id and not its position, so that the element keeps its identity
        // when a dialog below it goes.
        const auto id = std::to_underlying(dialog.place().id);
        return Element(div().id({"dialog-instance", id}).child(std::move(dialog)));
    });
}

std::optional<Dialog> WindowStateLayers::build_dialog(ActiveDialog& entry, Context& context) const {
    Dialog dialog;
    entry.builder(dialog, context);

    const base::Presence presence{
        {"dialog-presence", std::to_underlying(entry.id)}, !entry.closing, dialog.motion_transition()};
    // `WindowState::close_dialog` reads this to decide whether to wait for an exit or drop the
    // entry at once.
    entry.animated = presence.transition.duration != Duration::zero();
    const base::PresenceSample sample = presence.sample(context);
    if (entry.closing && sample.phase == base::PresencePhase::Hidden) {
        // Removal changes the stack and notifies, so it waits until this frame is done with both.
        // It goes by id, since positions may have shifted by then.
        context.defer(
            context.listener(state_, [id = entry.id](WindowState& state) { state.remove_dialog(id); }));
        return std::nullopt;
    }
    if (!entry.closing && std::exchange(entry.initial_focus_pending, false))
        context.defer(
            [focus = entry.focus_handle](Context& context) { focus_first_control(focus, context); });

    // Replaces the whole place, so the stack position and the backdrop flag can only be set after
    // this, in `dialog_layer`.
    dialog.place() = {
        .id = entry.id,
        .focus_handle = entry.focus_handle,
        .selection_scope = entry.selection_scope,
        .progress = std::clamp(sample.progress, 0.0f, 1.0f),
        .closing = entry.closing,
        .active = state_->topmost_dialog() == entry.id,
    };
    return dialog;
}

Element WindowStateLayers::notification_layer(const StyleFields& beside_sheet, Context& context) const {
    if (state_->notifications_->empty())
        return {};
    const Bounds visible = context.fully_visible_bounds();
    Div area =
        div()
            .absolute()
            .left(visible.left())
            .top(visible.top())
            .w(visible.width())
            .h(visible.height())
            .child(div().absolute().inset(0_px).refine_style(beside_sheet).child(state_->notifications_));
    // The priority grows with the stack, closing dialogs included: three dialogs give
    // `dialog_priority` + 4.
    return deferred(std::move(area), base::dialog_priority + static_cast<int>(state_->dialogs_.size()) + 1);
}

}  // namespace quorbin::tamsi
