/*
 * Installs a sink that keeps what it receives and logs an error of its own on each call, then
 * checks which messages arrive.
 */
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/shared_string.h"

#include <gmock/gmock.h>

namespace quorbin {
namespace {

TEST(Log, FiltersByLevelAndSurvivesASinkThatLogs) {
    std::vector<std::string> seen;
    log::set_sink([&](const log::Record& record) {
        // Must not come back into the sink: the list expected below has no entry for it.
        log::error("from the sink");
        EXPECT_TRUE(record.target.ends_with("support/log_test"));
        seen.push_back(fmt::format("{} {}", log::name(record.level), record.message));
    });
    // The sink refers to the local `seen`, so it has to be gone before the test returns.
    const ScopeExit restore([] { log::set_sink({}); });

    log::debug("too fine");
    log::info("{} of {}", 1, SharedString("two"));
    log::if_failed(Result<int>(3));
    log::if_failed(Result<int>(fail(Error("full").context("saving"))));

    EXPECT_THAT(seen, ::testing::ElementsAre("INFO 1 of two", "WARN saving: full"));
}

}  // namespace
}  // namespace quorbin
