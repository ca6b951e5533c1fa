#pragma once

#include "tamsi/base/overlay/toast_manager.h"
#include "tamsi/component/notification/notification.h"

namespace quorbin::tamsi {

/// One notification on screen, sliding in from its edge of the window or back out.
class NotificationSurface {
public:
    static constexpr Duration enter_duration = std::chrono::milliseconds(400);
    static constexpr Duration exit_duration = std::chrono::milliseconds(200);

    NotificationSurface(Notification notification, base::ToastPhase phase, Handler<> dismiss)
        : notification_(std::move(notification)),
          leaving_(phase == base::ToastPhase::Leaving),
          dismiss_(std::move(dismiss)) {}

    Element render(Context& context);

private:
    Element icon() const;
    Element text(Context& context) const;
    Element close_button() const;

    Notification notification_;
    bool leaving_;
    Handler<> dismiss_;
};

}  // namespace quorbin::tamsi
