/*
 * Reports workspace errors as events that a window turns into notifications. `alert` logs and
 * emits, `show_alerts` subscribes a window to those events, and `saved_before` raises an alert
 * when a save fails.
 */
#include "app/workspace/alert.h"

#include "app/workspace/workspace.h"
#include "support/log.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application {

void Workspace::alert(std::string message) {
    SharedString text(std::move(message));
    log::error("{}", text.view());
    // Emitted last, because the move gives up the text that the log line reads.
    emit(Alert{std::move(text)});
}

void Workspace::show_alerts(Context& window) {
    keep(subscribe_in<Alert>(window.handle(), entity_from(this), [](const Alert& alert, Context& window) {
        tamsi::push_notification(window, alert.message.str());
    }));
}

Task<bool> alert::saved_before(Task<Result<>> save, std::string what, WeakEntity<Workspace> workspace) {
    const Result<> saved = co_await std::move(save);
    if (saved)
        co_return true;
    workspace.update([&](Workspace& workspace) {
        workspace.alert(fmt::format("Couldn't save, so {}: {}", what, saved.error().chain()));
    });
    // Reached on every failed save, whether or not the alert could be raised.
    co_return false;
}

}  // namespace quorbin::application
