#pragma once

#include "platform/host/desktop/desktop_host.h"
#include "platform/text/font_library.h"
#include "testing/eventually.h"
#include "testing/processes.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

namespace quorbin::test {

/// The desktop host on Qt's screenless platform, without a session bus.
class HostTest : public testing::Test {
protected:
    /// The host starts reading the font configuration on a thread of its own, which reads the environment
    /// meanwhile; the tests change the environment after it.
    void start_host() {
        host = make_desktop_host({"Quorbin", "quorbin"}).value();
        FontLibrary::wait_for_configuration();
    }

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
