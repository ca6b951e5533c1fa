/*
 * Keeps a window's stack of dialogs, its one sheet and its notifications, and decides where the
 * focus goes when a layer opens or closes. Opening notes the current focus and moves it to the new
 * layer; closing a dialog hands it back at once or after `dialog_animation_duration`. A closing
 * dialog may stay in `dialogs_` for its exit, but `top_entry` passes over it, and the topmost
 * dialog, the focus fallback and the text selection scope all follow from that.
 * `WindowStateLayers` draws the layers and calls `remove_dialog` when an exit has played.
 */
#include "tamsi/component/window/window_state.h"

#include "platform/ui.h"
#include "support/verify.h"
#include "tamsi/component/notification/notification_list.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_border.h"
#include "tamsi/component/window/window_layers.h"

#include <algorithm>

namespace quorbin::tamsi {
namespace {

bool is_open(const std::shared_ptr<ActiveDialog>& dialog) {
    return !dialog->closing;
}

}  // namespace

WindowState::WindowState(Context& context) : notifications_(make_entity<NotificationList>(context.handle())) {
    // Nothing else calls `restore_modal_focus`: a loss of focus is what sets it off.
    keep(context.on_focus_lost(context.listener(this, &WindowState::restore_modal_focus)));
}

Entity<WindowState> WindowState::find(const Context& context) {
    const auto root = base::Root::of(context);
    return root ? root->plugin<WindowState>() : Entity<WindowState>();
}

Entity<WindowState> WindowState::of(const Context& context) {
    auto state = find(context);
    if (!state)
        panic("component window state is missing; call tamsi_component::init before tamsi_kit::open_window");
    return state;
}

DialogId WindowState::open_dialog(DialogBuilder builder, Context& context) {
    // A chain of dialogs ends where the focus was before the first.
    focus_restore_timer_.cancel();
    // Say a button opened dialog A, and A closes with `AfterExit` and is followed by B before the
    // timer fires. The button then moves from the pending restore to B's `previous_focus`.
    const FocusHandle pending = std::exchange(pending_focus_restore_, {});
    // Ids count up and are not reused, so a removal that comes late cannot hit a newer dialog.
    const DialogId id{next_dialog_id_++};
    dialogs_.push_back(
        std::make_shared<ActiveDialog>(id, std::move(builder), pending ? pending : context.focused()));
    // Must come after the entry is made, which reads `context.focused()` for the place to return
    // to.
    context.focus(dialogs_.back()->focus_handle);
    layers_changed(context);
    return id;
}

void WindowState::close_dialog(std::optional<DialogId> id, FocusReturn focus_return, Context& context) {
    layers_changed(context);
    const auto entry = std::ranges::find_if(
        dialogs_, [&](const auto& dialog) { return dialog->id == id && is_open(dialog); });
    if (entry == dialogs_.end())
        return;

    // Held rather than borrowed: the focus changes below run other handlers.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::shared_ptr<ActiveDialog> dialog = *entry;
    // Set before the focus moves, so that `top_entry` already passes over this dialog when the
    // next place for the focus is sought.
    dialog->closing = true;
    // Nothing in the closing dialog may keep the focus, because a delayed return acts only if
    // nothing is focused when its time comes.
    if (dialog->focus_handle.contains_focused(context))
        context.blur();
    // The search starts at the entry itself, which no longer counts as open. If A is closed from
    // under B, B inherits the place A would have returned to, since B's own lies in A.
    if (auto above = std::find_if(entry, dialogs_.end(), is_open); above != dialogs_.end())
        (*above)->previous_focus = dialog->previous_focus;
    else if (const FocusHandle previous = dialog->previous_focus.upgrade())
        return_focus(previous, focus_return, context);
    else if (!context.focused())
        context.focus(top_layer_focus());
    if (!dialog->animated)
        dialogs_.erase(entry);
}

void WindowState::return_focus(const FocusHandle& target, FocusReturn focus_return, Context& context) {
    focus_restore_timer_.cancel();
    pending_focus_restore_ = {};
    if (focus_return == FocusReturn::AtOnce)
        return context.focus(target);

    // Kept in a member rather than in the callback, so that `open_dialog` can take it over and
    // `restore_modal_focus` can see that a return is due.
    pending_focus_restore_ = target;
    focus_restore_timer_ = after(dialog_animation_duration, callback_in(context, [this](Context& context) {
                                     const FocusHandle saved = std::exchange(pending_focus_restore_, {});
                                     if (!context.focused())
                                         focus_within_top_layer(saved, context);
                                 }));
}

void WindowState::redirect_focus_return(const FocusHandle& from, const FocusHandle& to) {
    for (const auto& dialog : dialogs_) {
        if (dialog->previous_focus.upgrade() == from)
            dialog->previous_focus = to;
    }
}

void WindowState::remove_dialog(DialogId id) {
    // Notifies only if something was erased, so a second removal of the same id has no effect.
    if (std::erase_if(dialogs_, [&](const auto& dialog) { return dialog->id == id; }) > 0)
        notify();
}

void WindowState::show_sheet(ActiveSheet sheet, Context& context) {
    // A sheet that replaces another inherits its return target, since the focus may by now be
    // inside the sheet that goes. It has to be read before the focus moves.
    sheet.previous_focus = sheet_ ? sheet_->previous_focus : context.focused();
    context.focus(sheet.focus_handle);
    sheet_ = std::move(sheet);
    layers_changed(context);
}

void WindowState::close_sheet(Context& context) {
    const FocusHandle previous = sheet_ ? sheet_->previous_focus.upgrade() : FocusHandle();
    // Gone before the focus is placed, so that `top_layer_focus` no longer offers this sheet. A
    // dialog that is still open keeps the focus unless `previous` lies in it.
    sheet_.reset();
    focus_within_top_layer(previous, context);
    layers_changed(context);
}

void WindowState::layers_changed(Context& context) {
    // The caller may be in the middle of updating a view whose text is selected.
    context.defer(&base::TextSelection::clear);
    notify();
}

const ActiveDialog* WindowState::top_entry() const {
    const auto top = std::find_if(dialogs_.rbegin(), dialogs_.rend(), is_open);
    return top == dialogs_.rend() ? nullptr : top->get();
}

std::optional<DialogId> WindowState::topmost_dialog() const {
    const ActiveDialog* top = top_entry();
    return top ? std::optional(top->id) : std::nullopt;
}

FocusHandle WindowState::top_layer_focus() const {
    const ActiveDialog* top = top_entry();
    return top ? top->focus_handle : sheet_ ? sheet_->focus_handle : FocusHandle();
}

void WindowState::restore_modal_focus(Context& context) {
    // Stands back while a delayed return is pending. Otherwise the layer below could take the
    // focus first, and the timer would then give up its target.
    if (!pending_focus_restore_ && top_layer_focus())
        focus_within_top_layer(context.focus_restore_target(), context);
}

void WindowState::focus_within_top_layer(const FocusHandle& target, Context& context) const {
    const FocusHandle layer = top_layer_focus();
    context.focus(!layer || (target && layer.contains(target, context)) ? target : layer);
}

void WindowState::prepare(Context& context) {
    context.set_rem_size(theme().font_size);
    const ActiveDialog* top = top_entry();
    // The same order as in `top_layer_focus`: dialog, then sheet, then the window itself, so that
    // text selection and focus agree on the layer.
    base::TextSelection::activate_scope(top      ? top->selection_scope
                                        : sheet_ ? sheet_->selection_scope
                                                 : base::TextSelectionScopeId(),
                                        context);
}

void WindowState::style(Div& root, Context& context) {
    const Theme& look = theme();
    root.font_family(look.font_family)
        .bg(look.tokens.background.background)
        .text_color(look.colors.foreground)
        .refine_style(window_corners(context));
    if (is_right_to_left())
        root.text_right();
}

Element WindowState::wrap_root(Element root, Context&) {
    return WindowBorder().child(std::move(root));
}

// Unlike `topmost_dialog`, this counts a closing dialog for as long as it is in the stack.
bool WindowState::has_open_layers() const {
    return sheet_ || !dialogs_.empty() || !notifications_->empty();
}

Element WindowState::render(Context&) {
    return WindowStateLayers(entity_from(this));
}

}  // namespace quorbin::tamsi
