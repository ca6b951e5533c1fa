/*
 * Runs searches and installs against shell scripts that stand in for tlmgr and mpm, then checks
 * the parsed results, the progress steps and the logged command lines. InstallJobs is tested as
 * the state around a run: start hands out what can stop it, advance takes its steps, and finish
 * takes its outcome.
 */
#include "core/toolchain/install_jobs.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

namespace quorbin::core::packages {
namespace {

using namespace tex_install;

/// A package manager that is a script, and notes how it is called.
struct Packages : testing::Test {
    Manager stand_in(Manager::Kind kind, const std::string& body) {
        // The logging line comes before the body, so a call is noted even if the body fails. It
        // appends beside the script, so successive runs add up in manager.calls.
        return {kind, test::write_script(folder / "manager", "echo \"$*\" >> \"$0.calls\"\n" + body)};
    }
    InstallOutcome run(const Manager& manager, const Wanted& wanted) {
        return run_install(manager, wanted, {}, [&](Progress step) { steps.push_back(std::move(step)); });
    }
    std::string calls() const { return folder.read("manager.calls"); }

    test::TemporaryFolder folder;
    ProcessRunner runner;
    std::vector<Progress> steps;
};

TEST_F(Packages, SearchesBothCatalogues) {
    // A leading "i" gives installed as true, while its absence leaves it unknown, not false. The
    // description starts after the first " - ", so "Graphics - fast" stays whole. The header, the
    // collection, the name with a platform suffix and the repeated pgf drop out.
    auto tlmgr =
        stand_in(Manager::TexLive, R"(printf '%s\n' 'tlmgr: repository - x' 'i pgf - Graphics - fast' \
        'pgfplots - Plots' 'collection-pgf - All' 'pgf.win32 - Binaries' 'pgf - Again')");
    EXPECT_EQ(
        test::must(search_packages(runner, tlmgr, " pgf ")),
        (std::vector<PackageInfo>{{"pgf", "Graphics - fast", true}, {"pgfplots", "Plots", std::nullopt}}));
    // With mpm the whole list is fetched and filtered here, ignoring case, so "pgf" finds "PGF".
    // "-" means not installed, and "i 1 pgf" is dropped for lacking a column.
    auto mpm = stand_in(Manager::MiKTeX,
                        R"(printf '%s\r\n' 'i 1 2 PGF' '- 1 2 pgfgo' 'i 1 pgf' 'x 1 2 pgfx' '0 1 2 z')");
    EXPECT_EQ(test::must(search_packages(runner, mpm, "pgf")),
              (std::vector<PackageInfo>{{"PGF", "", true}, {"pgfgo", "", false}}));
    EXPECT_EQ(calls(), "search --global pgf\n--list\n");
}

TEST_F(Packages, KeepsOptionsAndPathsOffTheCommandLine) {
    auto manager = stand_in(Manager::TexLive, "");
    for (auto name : {"-x", "../a", "a b", "a;b", ""}) {
        EXPECT_FALSE(search_packages(runner, manager, name));
        EXPECT_EQ(run(manager, Wanted::package(name)).kind, InstallOutcome::Failed);
        EXPECT_EQ(run(manager, Wanted::file(name, 1)).kind, InstallOutcome::Failed);
    }
    // The script would create its log on the first run, so empty text shows that none of the names
    // reached a process.
    EXPECT_EQ(calls(), "");
}

TEST_F(Packages, InstallsThePackageThatShipsAFile) {
    // xtikz.sty merely ends in the wanted name and must not match, and scheme-x is passed over for
    // pgf. The install output mixes a CRLF with a last line that has no line end, and both lines
    // must still be reported without the "\r".
    auto tlmgr = stand_in(Manager::TexLive, R"(case $1 in
        search) printf 'other:\n\ttex/xtikz.sty\nscheme-x:\n\ttex/tikz.sty\npgf:\n\ttex/tikz.sty\n';;
        *) printf 'one\r\ntwo';; esac)");
    EXPECT_EQ(run(tlmgr, Wanted::file("tikz.sty", 1)),
              (InstallOutcome{InstallOutcome::Installed, "pgf", ""}));
    EXPECT_EQ(steps, (std::vector<Progress>{{Progress::Searching, ""},
                                            {Progress::Installing, "pgf"},
                                            {Progress::Line, "one"},
                                            {Progress::Line, "two"}}));
    EXPECT_EQ(run(tlmgr, Wanted::file("a.sty", 1)).text, "tlmgr found no package that ships a.sty.");
    // Both packages ship b.sty; b, which bears the file's name, is chosen although a is listed
    // first.
    EXPECT_EQ(package_for_file("a:\n x/b.sty\nb:\n y/b.sty\n", "b.sty"), "b");
}

TEST_F(Packages, ConfirmsItsGuessWithMiKTeX) {
    auto mpm = stand_in(Manager::MiKTeX, R"(case $1 in
        --list-package-names) printf 'algorithms\nal\nzebra\nalgo\n';;
        *info=algorithms) printf '%s\n' 'run-time files: a/x.sty;tex\algorithmic.sty';; esac)");
    EXPECT_EQ(run(mpm, Wanted::file("algorithmic.sty", 1)).package, "algorithms");
    // algo is asked about first but reports no files, so algorithms is tried and confirmed by its
    // file list. al and zebra are never asked about.
    EXPECT_EQ(calls(), "--list-package-names\n--print-package-info=algo\n--print-package-info=algorithms\n"
                       "--install=algorithms\n");
    // No listed package is confirmed for this file, so its name without the extension is installed
    // instead.
    EXPECT_EQ(run(mpm, Wanted::file("unknown.cls", 1)).package, "unknown");
}

TEST_F(Packages, ExplainsFailures) {
    const std::pair<const char*, const char*> cases[] = {
        {"echo 'Permission DENIED' >&2; exit 1", "sudo tlmgr install pgf"},
        {"echo first; echo ' last '; echo; exit 1", "last"},
        {"exit 1", "The package manager failed without a message."},
    };
    for (auto [script, text] : cases)
        EXPECT_EQ(run(stand_in(Manager::TexLive, script), Wanted::package("pgf")).text, text);
    EXPECT_EQ(run({Manager::MiKTeX, folder / "absent"}, Wanted::package("pgf")).text,
              "Could not run the package manager: No such file or directory");
}

TEST_F(Packages, CancellingKillsTheManager) {
    // The id is written before "started" is printed, so the file exists by the time that line
    // triggers the cancel. The sleep is a child of the script, so stopping the script alone would
    // leave it running.
    auto manager = stand_in(Manager::TexLive, "sleep 600 & echo $! > \"$0.id\"; echo started; wait");
    auto wanted = Wanted::package("pgf");
    InstallJobs jobs;
    auto outcome = run_install(manager, wanted, *jobs.start(wanted), [&](const Progress& step) {
        if (step.kind == Progress::Line)
            jobs.cancel(wanted);
    });
    EXPECT_EQ(jobs.finish(outcome), std::nullopt);
    EXPECT_EQ(jobs.state_of(wanted)->kind, InstallState::Cancelled);
    EXPECT_TRUE(test::process_ends(test::process_id_in(folder / "manager.id")));
    // Starting the same item again must not inherit the earlier stop request.
    EXPECT_FALSE(jobs.start(wanted)->stop_requested());
}

TEST(InstallJobs, RunsOneAtATimeAndForgetsOnlyAnOwnersFinishedFiles) {
    InstallJobs jobs;
    auto file = Wanted::file("a.sty", 1);
    ASSERT_TRUE(jobs.start(file));
    EXPECT_FALSE(jobs.start(Wanted::package("b")));
    jobs.advance({Progress::Installing, "a"});
    jobs.advance({Progress::Line, "one"});
    EXPECT_TRUE(jobs.advance({Progress::Line, " two "}));
    // A blank line changes nothing, so "two" stays in the text checked below.
    EXPECT_FALSE(jobs.advance({Progress::Line, " "}));
    // The owner matches, but the job is still running, so its state must survive.
    jobs.forget_finished_files(1);
    EXPECT_EQ(jobs.state_of(file)->text, "Installing a… · two");

    EXPECT_EQ(jobs.finish({.kind = InstallOutcome::Failed, .text = "no"}), "Couldn't install a.sty: no");
    jobs.forget_finished_files(2);
    EXPECT_TRUE(jobs.state_of(file));
    jobs.forget_finished_files(1);
    EXPECT_FALSE(jobs.state_of(file));
}

}  // namespace
}  // namespace quorbin::core::packages
