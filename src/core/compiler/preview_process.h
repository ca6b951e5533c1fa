#pragma once

#include "os/process.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quorbin::core {

/// The running process of a preview job. A thread of its own collects its standard error, so it never waits
/// for its owner. Destroying this before it has ended kills it with all that it started.
class Preview {
public:
    explicit Preview(os::Child child);
    Preview(Preview&&) = default;

    /// How it ended; none if it still runs after `patience`.
    Result<std::optional<os::ExitStatus>> wait_for(std::chrono::milliseconds patience) const;

    /// The whole lines of its standard error so far, as UTF-8. Once it has ended, that is all of it.
    std::string collect_stderr() const;

private:
    struct Collected;

    std::shared_ptr<Collected> collected_;
    std::shared_future<Result<os::ExitStatus>> status_;
    std::jthread reader_;
};

}  // namespace quorbin::core
