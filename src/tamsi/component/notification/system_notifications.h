#pragma once

#include "platform/window/desktop.h"
#include "tamsi/component/notification/notification.h"

#include <deque>

namespace quorbin::tamsi {

/// The notifications that the desktop has been given, so that they can be withdrawn and clicks on them
/// answered. Only the latest hundred are remembered.
class SystemNotificationRegistry {
public:
    struct Entry {
        WindowHandle window;
        NotificationId id;
        /// Runs in the window, once that has been brought to the front.
        Handler<> on_response;
    };

    /// Begins to listen for clicks.
    static void init();
    static SystemNotificationRegistry& get();

    /// Without a title the message takes its place, and without either nothing is shown.
    void show(Entry entry, std::string_view title, std::string_view message);
    /// Withdraws those of `window` that `matches`.
    void dismiss_matching(WindowHandle window, FunctionRef<bool(const NotificationId&)> matches);

private:
    void handle_response(const SystemNotificationResponse& response);

    /// The oldest first.
    std::deque<Entry> entries_;
};

}  // namespace quorbin::tamsi
