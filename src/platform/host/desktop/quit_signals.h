#pragma once

#include <QSocketNotifier>

#include <functional>

namespace quorbin::desktop {

/// Turns the signals with which a session ends its programs into a call from the event loop, so that the open
/// file is saved. Each is caught once: a program that hangs still dies of the second.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> on_signal);
    ~QuitSignals();

private:
    QSocketNotifier notifier_{QSocketNotifier::Read};
};

}  // namespace quorbin::desktop
