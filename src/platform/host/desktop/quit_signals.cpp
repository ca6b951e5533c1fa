#include "platform/host/desktop/quit_signals.h"

#include "support/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace quorbin::desktop {
namespace {

constexpr std::array caught_signals{SIGTERM, SIGINT, SIGHUP};

std::array<int, 2> pipe_ends{-1, -1};
std::array<struct sigaction, caught_signals.size()> previous_actions;
pid_t owner = 0;

void note_signal(int number) {
    // A forked child inherits this handler. It is to die as it otherwise would.
    if (getpid() != owner) {
        raise(number);
        return;
    }
    const int saved = errno;
    const auto byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = write(pipe_ends[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> on_signal) {
    if (pipe2(pipe_ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    owner = getpid();
    notifier_.setSocket(pipe_ends[0]);
    notifier_.setEnabled(true);
    QObject::connect(&notifier_, &QSocketNotifier::activated, [on_signal = std::move(on_signal)] {
        char byte = 0;
        if (read(pipe_ends[0], &byte, 1) != 1)
            return;
        // Otherwise a program that left on a signal from outside could not be told from one that was asked
        // to quit.
        log::warn("Quitting on a signal: {}", strsignal(byte));
        on_signal();
    });

    struct sigaction action = {};
    action.sa_handler = note_signal;
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    for (std::size_t i = 0; i < caught_signals.size(); ++i) {
        sigaction(caught_signals[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler != SIG_IGN)  // As under nohup.
            sigaction(caught_signals[i], &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (!notifier_.isValid())
        return;
    for (std::size_t i = 0; i < caught_signals.size(); ++i)
        sigaction(caught_signals[i], &previous_actions[i], nullptr);
    notifier_.setEnabled(false);
    for (const int end : pipe_ends)
        close(end);
}

}  // namespace quorbin::desktop
