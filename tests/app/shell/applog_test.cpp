/*
 * Feeds a handful of log records to the sink that writes the log file and checks which of them
 * arrive, and in what form.
 */
#include "app/shell/applog.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

namespace quorbin::application {
namespace {

TEST(Applog, TakesErrorsFromAnywhereButWarningsOnlyFromTheProgramsOwnCode) {
    const test::TemporaryFolder folder;
    const log::Sink sink = applog::sink_into(folder / "Quorbin.log");
    using enum log::Level;
    // The level and the start of the source decide together. Warnings pass from "app/" and "core/"
    // but not from "platform/" or "tamsi/", an error passes even from "tamsi/", and an Info record
    // is dropped although it comes from "app/".
    const log::Record records[] = {
        {Warn, "platform/text/font_library", "Monospace font \"Menlo\" is not installed"},
        {Warn, "platform/host/desktop/desktop_services", "xdg-open exited with exit status: 3"},
        {Warn, "tamsi/component/controls/icon", "no such icon"},
        {Info, "app/workspace/workspace", "opened"},
        {Error, "tamsi/component/highlighter/injection/finder", "no injection query"},
        {Warn, "core/project/project", "cannot watch the folder"},
        {Warn, "app/shell/applog", "making the folder"},
    };
    for (const log::Record& record : records)
        sink(record);
    // The sink is still alive here, so a record must reach the file without waiting for the sink
    // to be destroyed.
    const std::string written = folder.read("Quorbin.log");
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("Menlo")));
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("xdg-open")));
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("icon")));
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("opened")));
    EXPECT_THAT(written, ::testing::HasSubstr(
                             " ERROR tamsi/component/highlighter/injection/finder: no injection query\n"));
    EXPECT_THAT(written, ::testing::HasSubstr(" WARN core/project/project: cannot watch the folder\n"));
    EXPECT_THAT(written, ::testing::HasSubstr(" WARN app/shell/applog: making the folder\n"));
    // Three of the seven records are kept, with one line for each.
    EXPECT_EQ(std::ranges::count(written, '\n'), 3);
}

}  // namespace
}  // namespace quorbin::application
