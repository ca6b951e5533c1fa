/*
 * Free functions that find the window's `WindowState` and forward to it, so that callers need not
 * handle the entity themselves. Opening, closing and notifying go through `WindowState::of`, which
 * panics without a state. The query `has_open_dialog` uses `find` and answers false instead.
 */
#include "tamsi/component/window/window_ext.h"

#include "tamsi/component/notification/notification_list.h"
#include "tamsi/component/window/window_state.h"

namespace quorbin::tamsi {

DialogId open_dialog(Context& context, DialogBuilder build) {
    return WindowState::of(context).update(&WindowState::open_dialog, std::move(build), context);
}

DialogId open_alert_dialog(Context& context, AlertDialogBuilder build) {
    return open_dialog(context, [build = std::move(build)](Dialog& dialog, Context& context) {
        // A new alert is filled in at each run of the dialog's builder, and its surface replaces
        // the whole of `dialog`, whatever was set on that before.
        AlertDialog alert;
        build(alert, context);
        dialog = std::move(alert).build_surface();
    });
}

void close_dialog(Context& context) {
    const auto state = WindowState::of(context);
    state.update(&WindowState::close_dialog, state->topmost_dialog(), FocusReturn::AtOnce, context);
}

void close_sheet(Context& context) {
    WindowState::of(context).update(&WindowState::close_sheet, context);
}

bool has_open_dialog(const Context& context) {
    const auto state = WindowState::find(context);
    return state && state->topmost_dialog().has_value();
}

void push_notification(Context& context, Notification notification) {
    WindowState::of(context)->notifications().update(&NotificationList::push, std::move(notification));
}

void remove_notification(Context& context, TypeId marker) {
    WindowState::of(context)->notifications().update(&NotificationList::close_by_type, marker);
}

}  // namespace quorbin::tamsi
