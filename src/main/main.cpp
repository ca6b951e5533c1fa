#include "app/shell/start.h"
#include "platform/host/desktop/desktop_host.h"
#include "platform/window/host.h"
#include "support/log.h"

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
    return result ? 0 : 1;
}
