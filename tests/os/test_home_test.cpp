#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace quorbin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* crash_variable = "QUORBIN_TEST_CRASH_WITH_A_FOLDER";

// A test program that crashed, or that a time limit killed, left its home and the temporary folders in it in
// the system's temporary folder: what removes them at the end never ran. They go once it has ended.
TEST(TestHome, AProgramThatCrashesLeavesNoFolderBehind) {
    if (std::getenv(crash_variable)) {
        const TemporaryFolder made;
        made.write("project/main.tex", "\\documentclass{article}\n");
        std::abort();
    }
    const TemporaryFolder parent;
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string command =
        fmt::format("TMPDIR='{}' {}=1 '{}' --gtest_filter=TestHome.AProgramThatCrashesLeavesNoFolderBehind "
                    ">/dev/null 2>&1",
                    parent.path().native(), crash_variable, program.native());
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(eventually([&] { return fs::is_empty(parent.path()); }));
}

}  // namespace
}  // namespace quorbin::test
