#pragma once

#include "platform/host/desktop/desktop_host.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <map>

namespace quorbin::desktop {

/// The desktop's services on D-Bus: its settings, notifications and the file manager. The bus and each of
/// them may be missing, which costs no wait.
class SessionBus final : public QObject {
    Q_OBJECT

public:
    SessionBus(ApplicationName name, const HostCallbacks& callbacks);
    ~SessionBus() override;

    const DesktopSettings& settings() const { return settings_; }

    void show_notification(SystemNotification notification);
    void dismiss_notification(const std::string& identifier);

    /// Calls `otherwise` if there is no file manager to ask.
    void show_in_file_manager(const Path& path, std::function<void()> otherwise);

private Q_SLOTS:
    void setting_changed(const QString& group, const QString& key, const QDBusVariant& value);
    void notification_activated(uint number, const QString& action);
    void notification_closed(uint number);

private:
    /// The server numbers a notification in its reply. What is asked of it before that has to wait.
    struct Delivery {
        uint number = 0;
        bool awaiting_number = false;
        bool dismissed = false;
        std::optional<SystemNotification> replacement;
    };

    /// Does not wait. `done` gets the reply or the error.
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done);
    void read_settings();
    void store_settings(const QDBusMessage& reply);
    void store_setting(const QString& group, const QString& key, const QVariant& value);
    void announce_settings(const DesktopSettings& before) const;
    void notification_numbered(const std::string& identifier, uint number);

    ApplicationName name_;
    const HostCallbacks& callbacks_;
    std::optional<QDBusConnection> bus_;
    DesktopSettings settings_;
    std::map<std::string, Delivery> deliveries_;
    bool hears_notifications_ = false;
};

}  // namespace quorbin::desktop
