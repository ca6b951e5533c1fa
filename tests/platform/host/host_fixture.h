#pragma once

#include "platform/host/desktop/desktop_host.h"
#include "testing/eventually.h"
#include "testing/processes.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

namespace quorbin::test {

/// The desktop host on Qt's screenless platform, without a session bus.
class HostTest : public testing::Test {
protected:
    void start_host() { host = make_desktop_host({"Quorbin", "quorbin"}).value(); }

    static bool runs_until(auto holds) {
        return eventually([&] {
            QCoreApplication::processEvents();
            return holds();
        });
    }

    ScopedVariable platform{"QT_QPA_PLATFORM", "offscreen"};
    ScopedVariable no_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
    std::unique_ptr<Host> host;
};

}  // namespace quorbin::test
