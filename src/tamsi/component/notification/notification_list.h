#pragma once

#include "platform/task/task.h"
#include "tamsi/base/overlay/toast.h"
#include "tamsi/base/overlay/toast_manager.h"
#include "tamsi/component/notification/notification.h"

#include <map>

namespace quorbin::tamsi {

/// A window's notifications, in a stack for each placement. Their time stands still while the pointer or the
/// focus is in one of the stacks.
class NotificationList final : public View {
public:
    explicit NotificationList(WindowHandle window);

    void push(Notification notification);
    /// These also withdraw what the desktop was given.
    void close(const NotificationId& id);
    void close_by_type(TypeId marker);

    bool empty() const { return toasts_.empty(); }
    /// Whether its timer runs. It does only while something enters, leaves or counts down.
    bool is_advancing() const { return static_cast<bool>(ticker_); }

    Element render(Context& context) override;

private:
    struct Queued {
        Notification notification;
        /// A replacement has another, and so enters anew.
        std::size_t serial;
    };
    using Toasts = base::ToastManager<NotificationId, Queued>;

    struct AnchorStack {
        std::shared_ptr<base::ToastStackState> state = std::make_shared<base::ToastStackState>();
        FocusHandle focus = FocusHandle::create().tab_stop(true);
    };

    void push_system(const Notification& notification);
    void begin_close(const NotificationId& id);
    void start_advancing();
    void advance();
    std::map<Anchor, std::vector<const Toasts::ManagedToast*>> shown_by_anchor() const;

    WindowHandle window_;
    Toasts toasts_;
    std::map<Anchor, AnchorStack> anchors_;
    std::size_t next_serial_ = 0;
    Task<> ticker_;
};

}  // namespace quorbin::tamsi
