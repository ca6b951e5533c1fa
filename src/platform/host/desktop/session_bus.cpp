/*
 * Talks to the desktop over the D-Bus session bus: follows its settings, shows notifications and
 * has the file manager show a file. Requests that need an answer go through `call`, which hands
 * the reply to a callback, except for one short blocking read at start-up. Notifications are kept
 * by the program's identifier together with the number that the server gave them, since the
 * server's signals name only the number. Without a bus, notifications are dropped and the file
 * manager's fallback runs.
 */
#include "platform/host/desktop/session_bus.h"

#include "os/system.h"
#include "platform/host/desktop/conversions.h"
#include "support/log.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>

#include <algorithm>

namespace quorbin::desktop {
namespace {

struct Service {
    const char* name;
    const char* path;
    const char* interface;

    QDBusMessage method(const char* member, const QVariantList& arguments) const {
        QDBusMessage message = QDBusMessage::createMethodCall(name, path, interface, member);
        message.setArguments(arguments);
        return message;
    }

    void listen(QDBusConnection& bus, const char* signal, QObject* receiver, const char* slot) const {
        if (bus.isConnected() && !bus.connect(name, path, interface, signal, receiver, slot))
            log::warn("cannot listen for {}.{}", interface, signal);
    }
};

constexpr Service portal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                         "org.freedesktop.portal.Settings"};
constexpr Service notifications{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications"};
constexpr Service file_manager{"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1"};

constexpr const char* connection_name = "desktop";
constexpr const char* appearance_group = "org.freedesktop.appearance";
constexpr const char* interface_group = "org.gnome.desktop.interface";
constexpr const char* click_action = "default";

/// How long start-up waits for the settings, so that a dark desktop does not get a light first frame.
constexpr int settings_patience_ms = 50;

/// Left to find the bus itself, libdbus would try to launch one.
std::optional<QString> bus_address() {
    if (const auto address = os::environment_variable("DBUS_SESSION_BUS_ADDRESS");
        address && !address->empty())
        return to_qt(*address);
    if (const auto folder = os::environment_variable("XDG_RUNTIME_DIR");
        folder && QFile::exists(to_qt(*folder + "/bus")))
        return "unix:path=" + to_qt(*folder + "/bus");
    return std::nullopt;
}

bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

/// "Noto Sans, 10" gives "Noto Sans".
std::string family_of(QString description) {
    // Cuts back to the last letter, so "Cantarell Bold 11" gives "Cantarell Bold", style included,
    // and text without letters gives an empty name.
    while (!description.isEmpty() && !description.back().isLetter())
        description.chop(1);
    return description.toStdString();
}

}  // namespace

SessionBus::SessionBus(ApplicationName name, const HostCallbacks& callbacks)
    : name_(std::move(name)), callbacks_(callbacks) {
    if (const auto address = bus_address()) {
        bus_ = QDBusConnection::connectToBus(*address, connection_name);
        if (bus_->isConnected())
            read_settings();
    }
}

SessionBus::~SessionBus() {
    if (bus_)
        QDBusConnection::disconnectFromBus(connection_name);
}

// Without a connection, `done` runs before this returns, with a message that fails `succeeded`.
// The watcher belongs to this object, so if the object is destroyed before the reply, `done` is
// not run.
void SessionBus::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done) {
    if (!bus_ || !bus_->isConnected())
        return done({});
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void SessionBus::read_settings() {
    qRegisterMetaType<QDBusVariant>();  // Qt looks a slot's parameter types up by name.
    // Listening starts before the settings are read, so that a change made in between is not
    // missed.
    portal.listen(*bus_, "SettingChanged", this, SLOT(setting_changed(QString, QString, QDBusVariant)));

    const QVariantList groups{QVariant(QStringList{appearance_group, interface_group})};
    QDBusMessage if_running = portal.method("ReadAll", groups);
    // A portal that is not running is not started for this first try, which has little time. If it
    // fails, the second call lets the bus start it, and announces what the late reply changes.
    if_running.setAutoStartService(false);
    if (const QDBusMessage reply = bus_->call(if_running, QDBus::Block, settings_patience_ms);
        succeeded(reply))
        return store_settings(reply);

    call(portal.method("ReadAll", groups), [this](const QDBusMessage& reply) {
        const DesktopSettings before = settings_;
        store_settings(reply);
        announce_settings(before);
    });
}

void SessionBus::store_settings(const QDBusMessage& reply) {
    // The signature stands for groups by name, each with its values by key. Checking it ensures
    // that there is a first argument and that the cast fits; otherwise the settings stay as they
    // are.
    if (!succeeded(reply) || reply.signature() != "a{sa{sv}}")
        return;
    const auto groups = qdbus_cast<QMap<QString, QVariantMap>>(reply.arguments().front());
    for (const auto& [group, values] : groups.asKeyValueRange()) {
        for (const auto& [key, value] : values.asKeyValueRange())
            store_setting(group, key, value);
    }
}

// Both reduced-motion and enable-animations write `reduce_motion`, the second inverted, so the one
// stored last decides. Other keys are ignored.
void SessionBus::store_setting(const QString& group, const QString& key, const QVariant& value) {
    if (group == appearance_group && key == "color-scheme")
        settings_.appearance = value.toUInt() == 1 ? WindowAppearance::Dark : WindowAppearance::Light;
    else if (group == appearance_group && key == "reduced-motion")
        settings_.reduce_motion = value.toUInt() == 1;
    else if (group == interface_group && key == "enable-animations")
        settings_.reduce_motion = !value.toBool();
    else if (group == interface_group && key == "font-name")
        settings_.interface_font = family_of(value.toString());
}

void SessionBus::setting_changed(const QString& group, const QString& key, const QDBusVariant& value) {
    const DesktopSettings before = settings_;
    store_setting(group, key, value.variant());
    announce_settings(before);
}

void SessionBus::announce_settings(const DesktopSettings& before) const {
    // A signal need not change what is kept here: a font that goes from "Noto Sans, 10" to "Noto
    // Sans, 12" keeps its family, so nothing is announced.
    if (settings_ != before && callbacks_.settings_changed)
        callbacks_.settings_changed();
}

void SessionBus::show_notification(SystemNotification notification) {
    if (!bus_)
        return;
    if (!std::exchange(hears_notifications_, true)) {
        notifications.listen(*bus_, "ActionInvoked", this, SLOT(notification_activated(uint, QString)));
        notifications.listen(*bus_, "NotificationClosed", this, SLOT(notification_closed(uint)));
    }

    Delivery& delivery = deliveries_[notification.identifier];
    delivery.dismissed = false;
    // Until the server answers a first Notify, there is no number with which to replace it, and
    // another would show a second notification. So the newest waits: of A, B and C shown at once
    // under one identifier, A is sent, C takes the place of B, and follows when A's number
    // arrives.
    if (std::exchange(delivery.awaiting_number, true)) {
        delivery.replacement = std::move(notification);
        return;
    }
    constexpr int usual_timeout = -1;
    const QString body = to_qt(notification.body).toHtmlEscaped();  // Servers read it as markup.
    // A number from an earlier Notify has the server replace that notification; 0 asks for a new
    // one.
    const QVariantList arguments{to_qt(name_.shown),
                                 delivery.number,
                                 to_qt(name_.id),
                                 to_qt(notification.title),
                                 body,
                                 QStringList{click_action, ""},
                                 QVariantMap{{"desktop-entry", to_qt(name_.id)}},
                                 usual_timeout};
    // Without a connection the callback runs at once and erases the entry, so `delivery` must not
    // be used after this call.
    call(notifications.method("Notify", arguments),
         [this, identifier = notification.identifier](const QDBusMessage& reply) {
             notification_numbered(identifier, succeeded(reply) ? reply.arguments().value(0).toUInt() : 0);
         });
}

void SessionBus::notification_numbered(const std::string& identifier, uint number) {
    // Resets the entry to its number alone, so that the calls below no longer find it waiting. A
    // dismissal made meanwhile wins over a replacement, and a failed Notify, numbered 0, removes
    // the entry.
    Delivery waiting = std::exchange(deliveries_[identifier], {.number = number});
    if (waiting.dismissed || number == 0)
        dismiss_notification(identifier);
    else if (waiting.replacement)
        show_notification(std::move(*waiting.replacement));
}

void SessionBus::dismiss_notification(const std::string& identifier) {
    const auto found = deliveries_.find(identifier);
    if (found == deliveries_.end())
        return;
    Delivery& delivery = found->second;
    // Nothing can be closed before its number is known, so `notification_numbered` carries out the
    // dismissal. Showing the same identifier again before then cancels it.
    if (delivery.awaiting_number) {
        delivery.dismissed = true;
        return;
    }
    if (delivery.number != 0)
        bus_->send(notifications.method("CloseNotification", {delivery.number}));
    deliveries_.erase(found);
}

void SessionBus::notification_activated(uint number, const QString& action) {
    const auto found =
        std::ranges::find(deliveries_, number, [](const auto& entry) { return entry.second.number; });
    if (found == deliveries_.end() || !callbacks_.notification_response)
        return;
    callbacks_.notification_response(
        {found->first, action == click_action ? std::nullopt : std::optional(action.toStdString())});
}

// An entry that awaits an answer is kept even if its old notification closes, since the answer
// will bring the number of the next.
void SessionBus::notification_closed(uint number) {
    std::erase_if(deliveries_, [&](const auto& entry) {
        return entry.second.number == number && !entry.second.awaiting_number;
    });
}

void SessionBus::show_in_file_manager(const Path& path, std::function<void()> otherwise) {
    const QVariantList arguments{QStringList{to_qt(os::file_url(path))}, QString()};
    // Without a bus, `otherwise` runs before this returns; else it waits for the reply, and runs
    // only if that is a failure.
    call(file_manager.method("ShowItems", arguments),
         [otherwise = std::move(otherwise)](const QDBusMessage& reply) {
             if (!succeeded(reply))
                 otherwise();
         });
}

}  // namespace quorbin::desktop
