#pragma once

// What any code that holds a window can do with its layers. The window must have a `Root`, which it does not
// yet while its view is being constructed: use `Context::defer` there.

#include "tamsi/component/dialog/alert_dialog.h"
#include "tamsi/component/notification/notification.h"

namespace quorbin::tamsi {

/// Describes a dialog anew in each frame. What must last, such as a field's text, belongs in an entity that
/// it captures.
using DialogBuilder = std::function<void(Dialog&, Context&)>;
using AlertDialogBuilder = std::function<void(AlertDialog&, Context&)>;

/// The dialog takes the focus, and hands it to its first control unless the caller moves it before that.
DialogId open_dialog(Context& context, DialogBuilder build);
DialogId open_alert_dialog(Context& context, AlertDialogBuilder build);
/// Closes the topmost dialog, without asking or telling its handlers, and gives the focus back.
void close_dialog(Context& context);
void close_sheet(Context& context);
/// Whether a dialog that is not closing covers the window.
bool has_open_dialog(const Context& context);

/// Replaces one with the same id. A text converts: `push_notification(context, "Saved")`.
void push_notification(Context& context, Notification notification);

void remove_notification(Context& context, TypeId marker);
/// Dismisses the notifications that were given `id<Marker>()`.
template <typename Marker>
void remove_notification(Context& context) {
    remove_notification(context, type_id<Marker>());
}

}  // namespace quorbin::tamsi
