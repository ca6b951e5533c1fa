#pragma once

#include "os/process.h"

#include <chrono>
#include <stop_token>

namespace quorbin::core {

inline constexpr std::chrono::seconds tool_time_limit{300};

/// Runs one of a compile's programs within `tool_time_limit`. It does not outlive the application.
inline Result<os::Output> run_tool(const os::Command& command, std::stop_token stop) {
    return os::run(command, {.timeout = tool_time_limit, .stop = std::move(stop)});
}

}  // namespace quorbin::core
