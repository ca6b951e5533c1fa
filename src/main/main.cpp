#include "app/shell/start.h"
#include "os/process.h"
#include "os/worker_pool.h"
#include "platform/host/desktop/desktop_host.h"
#include "platform/window/host.h"
#include "support/log.h"

#include <cstdio>
#include <cstdlib>

using namespace quorbin;

namespace {

Result<> run(const std::optional<Path>& path) {
    const ApplicationName name{"Quorbin", "quorbin"};
    // As elsewhere the desktop does, a later start goes to the program that runs: two programs would edit one
    // project's files and history side by side.
    Start start = hand_to_running(name, path);
    if (start.handed)
        return {};
    const auto host = TRY(make_desktop_host(name, std::move(start.later_starts)));
    App running(*host);
    TRY(application::start(path));
    host->run();
    return {};
}

}  // namespace

/// quorbin [PROJECT FOLDER OR FILE]
int main(int count, char** arguments) {
    application::prepare_process();
    const Result<> result = run(count > 1 ? std::optional<Path>(arguments[1]) : std::nullopt);
    if (!result)
        log::error("{}", result.error().chain());
    const int status = result ? 0 : 1;
    const bool written = application::finish_process();
    // A viewer that the program opened stays open, but what would be told of its end has nowhere to go.
    os::stop_waiting_for_detached();
    // The window is gone, the open file saved and the preferences written, and the tasks that wanted the
    // workers' jobs were cancelled as they went. A job that still runs, such as a spelling check of a book,
    // may be reading a table that the destructors of static objects would free under it, as would a write of
    // the preferences to a disk that hangs: then the process ends without running them.
    const bool idle = os::close_worker_pools();
    if (!idle || !written) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
