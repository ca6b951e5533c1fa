#pragma once

#include "os/path.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core::packages {

struct RunOutput {
    std::string text;         ///< The lines of both outputs as they arrived, each with a line feed.
    std::optional<int> code;  ///< None if it was killed or cancelled.
};

using LineHandler = FunctionRef<void(std::string_view)>;

/// How the package manager's commands are run.
class Runner {
public:
    virtual ~Runner() = default;

    /// Blocks until the program has ended, passing each line of its output to `on_line`.
    virtual Result<RunOutput> run(const Path& program, std::vector<std::string> arguments,
                                  LineHandler on_line) = 0;
    virtual bool cancelled() const = 0;
};

/// Starts real processes. A request to stop kills the running one with all that it started.
class ProcessRunner final : public Runner {
public:
    explicit ProcessRunner(std::stop_token stop = {}) : stop_(std::move(stop)) {}

    Result<RunOutput> run(const Path& program, std::vector<std::string> arguments,
                          LineHandler on_line) override;
    bool cancelled() const override { return stop_.stop_requested(); }

private:
    std::stop_token stop_;
};

}  // namespace quorbin::core::packages
