#include "app/shell/start.h"
#include "platform/host/desktop/desktop_host.h"
#include "platform/window/host.h"
#include "support/log.h"

using namespace quorbin;

namespace {

Result<> run(const std::optional<Path>& path) {
    const auto host = TRY(make_desktop_host({"Quorbin", "quorbin"}));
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
