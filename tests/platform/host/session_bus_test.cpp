#include "host_fixture.h"
#include "os/process.h"
#include "support/strings.h"
#include "testing/temporary_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>

#include <chrono>
#include <thread>

namespace quorbin::test {
namespace {

using SettingGroups = QMap<QString, QVariantMap>;

/// Stands in for the portal, the notification server and the file manager.
class FakeServices final : public QDBusVirtualObject {
public:
    explicit FakeServices(const std::string& address)
        : bus_(QDBusConnection::connectToBus(address.c_str(), "fake")) {
        qDBusRegisterMetaType<SettingGroups>();
        bus_.registerVirtualObject("/org", this, QDBusConnection::SubPath);
        for (const char* name : {"org.freedesktop.portal.Desktop", "org.freedesktop.Notifications",
                                 "org.freedesktop.FileManager1"})
            bus_.registerService(name);
    }
    ~FakeServices() override { QDBusConnection::disconnectFromBus("fake"); }

    void signal(const char* path, const char* interface, const char* name, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        bus_.send(message);
    }

    bool was_called(const std::string& call) {
        std::lock_guard lock(mutex_);
        return std::ranges::count(calls_, call) > 0;
    }

private:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        QDBusMessage reply = message.createReply();
        if (message.member() == "Notify")
            reply << 7U;
        if (message.member() == "ReadAll") {
            reply << QVariant::fromValue(
                SettingGroups{{"org.freedesktop.appearance", {{"color-scheme", 1U}}},
                              {"org.gnome.desktop.interface",
                               {{"font-name", "Noto Sans, 10"}, {"enable-animations", false}}}});
        }
        QStringList words{message.member()};
        for (const QVariant& argument : message.arguments().mid(0, 5))
            words.push_back(argument.toString());
        std::lock_guard lock(mutex_);
        calls_.push_back(words.join('|').toStdString());
        return bus.send(reply);
    }

    QDBusConnection bus_;
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

/// A bus of its own with the services on it, named in the environment for the hosts started meanwhile. They
/// go after the host, unless a test lets go of the host first.
class BusTest : public HostTest {
protected:
    BusTest() {
        const Path configuration = folder.write(
            "bus.conf", "<busconfig><listen>unix:path=" + (folder / "bus").string() + R"(</listen>
        <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy></busconfig>)");
        daemon.emplace(
            os::Child::spawn({.program = "dbus-daemon",
                              .arguments = {"--nofork", "--print-address", "--config-file", configuration}})
                .value());
        std::string address;
        while (!address.ends_with('\n') && !daemon->status() && daemon->advance())
            address += daemon->take_out();
        address = std::string(trim(address));
        bus.emplace("DBUS_SESSION_BUS_ADDRESS", address);

        // Qt cannot talk to a bus without an application, and the services must be there before the host
        // starts.
        int count = 0;
        QCoreApplication starter(count, nullptr);
        services.emplace(address);
    }

    TemporaryFolder folder;
    std::optional<os::Child> daemon;
    std::optional<ScopedVariable> bus;
    std::optional<FakeServices> services;
};

TEST_F(BusTest, TalksToTheServicesOnTheSessionBus) {
    start_host();
    Desktop& desktop = host->desktop();
    EXPECT_TRUE(runs_until(
        [&] { return desktop.settings() == DesktopSettings{WindowAppearance::Dark, true, "Noto Sans"}; }));

    bool changed = false;
    host->callbacks.settings_changed = [&] { changed = true; };
    services->signal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
                     {"org.freedesktop.appearance", "color-scheme", QVariant::fromValue(QDBusVariant(2U))});
    EXPECT_TRUE(runs_until([&] { return changed; }));
    EXPECT_EQ(desktop.settings().appearance, WindowAppearance::Light);

    // The second is asked for before the server has numbered the first.
    desktop.show_notification({"compile", "Compiling", ""});
    desktop.show_notification({"compile", "Failed", "a<b"});
    EXPECT_TRUE(runs_until([&] { return services->was_called("Notify|Quorbin|7|quorbin|Failed|a&lt;b"); }));

    std::string clicked;
    host->callbacks.notification_response = [&](const SystemNotificationResponse& response) {
        clicked = response.identifier;
    };
    services->signal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked",
                     {7U, "default"});
    EXPECT_TRUE(runs_until([&] { return clicked == "compile"; }));
    desktop.dismiss_notification("compile");
    EXPECT_TRUE(runs_until([&] { return services->was_called("CloseNotification|7"); }));

    desktop.reveal_path("/a b/c.tex", {});
    EXPECT_TRUE(runs_until([&] { return services->was_called("ShowItems|file:///a%20b/c.tex|"); }));
}

TEST_F(BusTest, AHostThatGoesWhileTheBusIsUpLetsTheNextOneConnect) {
    for (const std::string title : {"First", "Second"}) {
        start_host();
        Desktop& desktop = host->desktop();
        EXPECT_TRUE(runs_until([&] { return desktop.settings().appearance == WindowAppearance::Dark; }));
        // It goes listening to the notifications' signals, with a call unanswered.
        desktop.show_notification({"compile", title, ""});
        EXPECT_TRUE(
            runs_until([&] { return services->was_called("Notify|Quorbin|0|quorbin|" + title + "|"); }));
        desktop.show_notification({"compile", title + " again", ""});
        host.reset();
    }
}

/// Settings changes and notification clicks that the bus has passed on but the main thread has not handled go
/// with the host that they were for: none is heard by it, and the bus still serves the next host. Undoing the
/// bus object's hooks on the bus library's own thread while such signals were queued blocked that thread on
/// itself, and every later call on the bus waited for ever.
TEST_F(BusTest, SignalsStillQueuedAsTheHostGoesAreNotHeard) {
    for (int round = 0; round < 3; ++round) {
        start_host();
        Desktop& desktop = host->desktop();
        EXPECT_TRUE(runs_until([&] { return desktop.settings().appearance == WindowAppearance::Dark; }));
        desktop.show_notification({"compile", "Compiling", ""});
        EXPECT_TRUE(runs_until([&] { return services->was_called("Notify|Quorbin|0|quorbin|Compiling|"); }));
        int heard = 0;
        host->callbacks.settings_changed = [&] { ++heard; };
        host->callbacks.notification_response = [&](const SystemNotificationResponse&) { ++heard; };
        for (uint scheme = 0; scheme < 20; ++scheme) {
            services->signal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                             "SettingChanged",
                             {"org.freedesktop.appearance", "color-scheme",
                              QVariant::fromValue(QDBusVariant(scheme % 3))});
            services->signal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                             "ActionInvoked", {7U, "default"});
        }
        // Long enough for them to reach the bus thread and wait there for the main thread, which lets the
        // host go without looking.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host.reset();
        EXPECT_EQ(heard, 0);
    }
    start_host();
    Desktop& desktop = host->desktop();
    EXPECT_TRUE(runs_until([&] { return desktop.settings().appearance == WindowAppearance::Dark; }));
    desktop.show_notification({"compile", "After", ""});
    EXPECT_TRUE(runs_until([&] { return services->was_called("Notify|Quorbin|0|quorbin|After|"); }));
}

TEST_F(HostTest, DoesWithoutASessionBus) {
    TemporaryFolder folder;
    write_script(folder / "xdg-open", "echo \"$@\" > " + (folder / "opened").string());
    const ScopedVariable path("PATH", folder.path().string());
    start_host();
    Desktop& desktop = host->desktop();

    EXPECT_EQ(desktop.settings(), DesktopSettings{});
    desktop.show_notification({"compile", "Done", ""});
    EXPECT_FALSE(desktop.open_url("--help"));
    desktop.reveal_path("/a b/c.tex", {});
    EXPECT_TRUE(runs_until([&] { return folder.read("opened") == "/a b\n"; }));
}

TEST_F(HostTest, TellsLaterWhenNoProgramCouldShowAFile) {
    TemporaryFolder failing;
    write_script(failing / "xdg-open", "exit 3");
    TemporaryFolder empty;
    const ScopedVariable path("PATH", failing.path().string());
    start_host();
    Desktop& desktop = host->desktop();
    std::vector<std::string> failures;
    auto heard = [&](const Error& error) { failures.push_back(error.chain()); };

    ASSERT_TRUE(desktop.open_path("/a b/c.pdf", heard));
    desktop.reveal_path("/a b/c.tex", heard);
    ASSERT_TRUE(runs_until([&] { return failures.size() == 2; }));
    EXPECT_THAT(failures, testing::Each(testing::HasSubstr("xdg-open exited with")));

    // With no program to start, the file manager's failure still comes after the call has returned.
    const ScopedVariable nothing("PATH", empty.path().string());
    desktop.reveal_path("/a b/c.tex", heard);
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_TRUE(runs_until([&] { return failures.size() == 3; }));
}

}  // namespace
}  // namespace quorbin::test
