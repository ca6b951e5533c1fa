#pragma once

#include "core/compiler/engine.h"
#include "core/logs/report.h"
#include "core/project/project.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace quorbin::application::compile {

/// Compiles the project's main document and reads what came of it. It reads the settings afresh, blocks for
/// as long as the tools run, and waits first for any other compile of the project. `shell_escape` is the
/// user's permission, never the project's own. Stopping it kills the tools.
Result<core::logs::Report> compile_project(const core::Project& project, bool shell_escape,
                                           std::stop_token stop = {});
/// The same, calling `written` with the PDF's absolute path as soon as TeX has written it whole, before its
/// log is read (see `core::compile_with`), and asking `engines` what the main document requires, which
/// the project's compiles share.
Result<core::logs::Report> compile_project(const core::Project& project, bool shell_escape,
                                           std::stop_token stop, FunctionRef<void(const Path& pdf)> written,
                                           core::RequiredEngineCache& engines);
/// The same, for a compile that starts while its files are being saved: what it needs none of their text for
/// it does first, then blocks on `saved` until they stand on disk, and runs no tool if that fails. `saved`
/// gives the instant they stood there, from which the compile's duration runs, as it would have had the
/// compile started then: it counts any wait for another compile after that, and none of the save's own.
Result<core::logs::Report>
compile_project(const core::Project& project, bool shell_escape, std::stop_token stop,
                FunctionRef<void(const Path& pdf)> written, core::RequiredEngineCache& engines,
                FunctionRef<Result<std::chrono::steady_clock::time_point>()> saved);

/// The end of the save that a compile waits for on its worker: settled once, from any thread.
class SaveArrival {
public:
    void settle(Result<> saved);
    /// Blocks until it is settled, and gives the instant it was; fails as cancelled once `stop` is triggered
    /// first.
    Result<std::chrono::steady_clock::time_point> wait(std::stop_token stop);

private:
    std::mutex mutex_;
    std::condition_variable_any settled_;
    std::optional<Result<>> saved_;
    std::chrono::steady_clock::time_point when_;
};

}  // namespace quorbin::application::compile
