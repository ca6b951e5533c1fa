#pragma once

#include "platform/host/desktop/desktop_host.h"
#include "platform/host/desktop/session_bus.h"

class QScreen;
class QWindow;

namespace quorbin::desktop {

class DesktopServices final : public Desktop {
public:
    DesktopServices(const ApplicationName& name, const HostCallbacks& callbacks) : bus_(name, callbacks) {}

    std::vector<Display> displays() const override;
    DesktopSettings settings() const override { return bus_.settings(); }
    std::string locale() const override;

    std::optional<ClipboardItem> read_clipboard() override;
    void write_clipboard(ClipboardItem item) override;

    void prompt_for_paths(PathPromptOptions options, PathsCallback done) override;
    void prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) override;

    Result<void> open_url(const std::string& url) override;
    Result<void> open_path(const Path& path) override;
    void reveal_path(const Path& path) override;

    void show_notification(SystemNotification notification) override {
        bus_.show_notification(std::move(notification));
    }
    void dismiss_notification(const std::string& identifier) override {
        bus_.dismiss_notification(identifier);
    }

    void activate() override;

private:
    SessionBus bus_;
    QObject panel_owner_;
};

DisplayId display_id(const QScreen& screen);

/// Raises `window` and gives it the keyboard, restoring it if it was minimised.
void bring_to_front(QWindow& window);

}  // namespace quorbin::desktop
