/*
 * Checks how a tool's version is read from its output, how the tools found on PATH are listed, and
 * which package manager is picked from that list. Small scripts play the tools, including ones
 * that never stop or leave a child behind.
 */
#include "core/toolchain/probe.h"
#include "support/strings.h"
#include "testing/processes.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::core::tex_install {
namespace {

using namespace std::chrono_literals;

TEST(Probe, TakesTheFirstVisibleLineAndShortensIt) {
    EXPECT_EQ(parse_version("\n  \r\n  TeX 3.14 \r\nmore"), "TeX 3.14");
    EXPECT_EQ(parse_version(" \n\n"), std::nullopt);
    EXPECT_EQ(parse_version(repeat("é", 120)), repeat("é", 120));
    // The limit counts characters, not bytes: 121 become 119 and the ellipsis, 120 together.
    EXPECT_EQ(parse_version(repeat("é", 121)), repeat("é", 119) + "…");
}

TEST(Probe, ListsEveryToolAndPrefersTexLive) {
    test::TemporaryFolder bin;
    test::write_script(bin / "pdflatex", "echo \"engine $1\"; echo noise >&2");
    // Standard output holds just a blank line, so the version comes from stderr, with the invalid
    // byte replaced.
    test::write_script(bin / "mpm", "echo; printf 'mpm \\377' >&2");
    test::ScopedVariable path("PATH", bin.path());

    auto tools = probe_engines();
    ASSERT_EQ(tools.size(), 9u);
    EXPECT_FALSE(tools[0].path);
    EXPECT_EQ(tools[1].version, "engine --version");
    EXPECT_EQ(tools[8].version, "mpm \uFFFD");
    EXPECT_EQ(package_manager_from_probe(tools), (packages::Manager{packages::Manager::MiKTeX, bin / "mpm"}));

    test::write_script(bin / "tlmgr", "true");
    EXPECT_EQ(package_manager_from_probe(probe_engines())->kind, packages::Manager::TexLive);
}

TEST(Probe, GivesUpOnAToolThatNeverEndsAndLeavesNoProcess) {
    test::TemporaryFolder bin;
    EXPECT_EQ(read_version(test::write_script(bin / "floods", "yes"), 100ms), std::nullopt);

    // The script ends at once, but its sleep inherits the output and keeps it open, so waiting for
    // end of output would use up the time limit.
    auto forks = test::write_script(bin / "forks", "sleep 600 & echo $! > \"$0.id\"; echo 1.0");
    EXPECT_EQ(read_version(forks, 60s), "1.0");
    EXPECT_TRUE(test::process_ends(test::process_id_in(bin / "forks.id")));
}

}  // namespace
}  // namespace quorbin::core::tex_install
