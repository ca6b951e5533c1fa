/*
 * Answers desktop-wide requests by sharing them out: settings and notifications go straight to the
 * session bus, while panels, clipboard, screens and opening go through Qt and helper programs.
 * File panels are tied to panel_owner_ and offer the shortcuts they do not claim to the
 * application's callbacks. Failures that come late travel through the main queue.
 */
#pragma once

#include "platform/host/desktop/desktop_host.h"
#include "platform/host/desktop/session_bus.h"
#include "platform/window/main_queue.h"

#include <memory>

class QScreen;
class QWindow;

namespace quorbin::desktop {

class DesktopServices final : public Desktop {
public:
    DesktopServices(const ApplicationName& name, const HostCallbacks& callbacks,
                    std::shared_ptr<MainQueue> queue)
        : bus_(name, callbacks), callbacks_(callbacks), queue_(std::move(queue)) {}

    std::vector<Display> displays() const override;
    DesktopSettings settings() const override { return bus_.settings(); }
    std::string locale() const override;

    std::optional<ClipboardItem> read_clipboard() override;
    void write_clipboard(ClipboardItem item) override;

    void prompt_for_paths(PathPromptOptions options, PathsCallback done) override;
    void prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) override;
    void raise_panel() override;

    Result<void> open_url(const std::string& url) override;
    Result<void> open_path(const Path& path, FailedCallback failed) override;
    void reveal_path(const Path& path, FailedCallback failed) override;

    void show_notification(SystemNotification notification) override {
        bus_.show_notification(std::move(notification));
    }
    void dismiss_notification(const std::string& identifier) override {
        bus_.dismiss_notification(identifier);
    }

    void activate() override;

private:
    Result<void> open_with_default_program(const std::string& target, FailedCallback failed);

    /// What a file panel had no use for goes to the application's own keys.
    bool key_in_panel(const Keystroke& keystroke) const {
        // False leaves the key with the panel, as it does when no callback is set.
        return callbacks_.key_in_panel && callbacks_.key_in_panel(keystroke);
    }

    SessionBus bus_;
    // Held by reference, so the callbacks must outlive this object.
    const HostCallbacks& callbacks_;
    std::shared_ptr<MainQueue> queue_;
    // Declared last and so destroyed first: its end deletes a panel still open, unanswered, while
    // the members that the panel's key handler reads are still there.
    QObject panel_owner_;
};

DisplayId display_id(const QScreen& screen);

/// Raises `window` and gives it the keyboard, restoring it if it was minimised.
void bring_to_front(QWindow& window);

}  // namespace quorbin::desktop
