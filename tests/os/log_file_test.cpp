/*
 * Checks a log file that keeps to a size cap, and a crash log written by processes as they die,
 * which the parent reads afterwards.
 */
#include "os/log_file.h"
#include "os/system.h"
#include "support/verify.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <csignal>

namespace quorbin::os {
namespace {

using testing::ContainsRegex;

TEST(CappedFile, IsMovedAsideOnlyWhenItWouldOutgrowTheCap) {
    const test::TemporaryFolder folder;
    CappedFile file(folder / "logs/a.log");
    // Leaves six bytes, which the next append fills exactly. Only the third append would pass the
    // cap, and so moves the file aside.
    ASSERT_TRUE(file.append(std::string(CappedFile::cap - 6, 'x')));
    ASSERT_TRUE(file.append("fits.\n"));
    ASSERT_TRUE(file.append("next\n"));
    EXPECT_EQ(folder.read("logs/a.old.log").size(), CappedFile::cap);
    EXPECT_EQ(folder.read("logs/a.log"), "next\n");
}

TEST(CrashLogDeathTest, RecordsPanicsAndSignalsAndStillDies) {
    const test::TemporaryFolder folder;
    auto prepare = [&] {
        name_this_thread("doomed");
        record_crashes_in(folder / "panic.log");
    };
    // The statement runs in a child process, so its crash handlers stay out of the parent. Both
    // children add to one file, which must hold both records.
    EXPECT_EXIT((prepare(), panic("out of ink")), testing::KilledBySignal(SIGABRT), "out of ink");
    EXPECT_EXIT((prepare(), std::raise(SIGILL)), testing::KilledBySignal(SIGILL), "");
    EXPECT_THAT(
        folder.read("panic.log"),
        ContainsRegex("thread 'doomed' panicked at .*: out of ink\n.*\\[0x.*thread 'doomed' got signal 4\n"));
}

}  // namespace
}  // namespace quorbin::os
