#include "os/file_lock.h"

#include "os/process.h"

#include <fcntl.h>
#include <sys/file.h>

#include <thread>

namespace quorbin::os {

namespace {

/// A blocking flock cannot be cancelled, so a waiter keeps asking instead.
constexpr std::chrono::milliseconds retry_interval{10};

}  // namespace

Result<FileLock> FileLock::open(const Path& path, IfMissing if_missing) {
    int flags = O_WRONLY | O_NONBLOCK | (if_missing == IfMissing::Create ? O_CREAT : 0);
    return FileLock(TRY(Descriptor::open(path, flags)));
}

FileLock::~FileLock() {
    // Closing is not enough while a process that another thread has just forked shares the descriptor.
    if (file_)
        flock(file_.number(), LOCK_UN);
}

Result<bool> FileLock::try_lock() {
    if (uninterrupted([&] { return flock(file_.number(), LOCK_EX | LOCK_NB); }) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    return last_error();
}

Result<> FileLock::lock(std::stop_token stop) {
    while (!TRY(try_lock())) {
        if (stop.stop_requested())
            return fail(cancelled());
        std::this_thread::sleep_for(retry_interval);
    }
    return {};
}

Result<bool> FileLock::try_lock_for(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!TRY(try_lock())) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(retry_interval);
    }
    return true;
}

}  // namespace quorbin::os
