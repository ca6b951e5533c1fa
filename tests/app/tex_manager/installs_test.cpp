/*
 * Checks the install jobs against a shell script that plays tlmgr and blocks until a file named
 * tlmgr.go appears, so that a test can look at a job while it runs. Jobs are started through the
 * shared Installs entity, and their outcome is read from its state, from the messages on screen
 * and from the script's log of calls.
 */
#include "../shell/application_fixture.h"
#include "app/tex_manager/installs.h"
#include "testing/processes.h"

namespace quorbin::application::tex_manager {
namespace {

using core::tex_install::InstallState;

class InstallsTest : public ApplicationFixture {
protected:
    InstallsTest() { launch(); }

    /// A tlmgr that installs once the test lets it go on, and otherwise speaks of missing rights.
    Manager stand_in() {
        return {Manager::TexLive, test::write_script(folder / "tlmgr", R"(
            echo "$*" >> "$0.calls"
            echo "fetching $2"; echo " "; echo "unpacking $2"
            while [ ! -e "$0.go" ]; do sleep 0.02; done
            [ "$2" = pgf ] || { echo "You don't have permission to write"; exit 1; })")};
    }
    // The file stays, so later jobs in the same test run through without waiting.
    void let_go() { folder.write("tlmgr.go", ""); }

    const InstallState* state_of(std::string_view package) {
        return jobs->state_of(Wanted::package(std::string(package)));
    }
    // Member initialisers run before the constructor's body, so this is fetched before launch().
    Entity<Installs> jobs = installs();
};

TEST_F(InstallsTest, RunsOneJobAtATimeAndFollowsItsOutput) {
    const auto tlmgr = stand_in();
    update([&](Context& context) {
        jobs.update(&Installs::start, tlmgr, Wanted::package("pgf"), WindowHandle(context));
        // Refused while pgf runs, not queued: tikz gets no state, and the log at the end holds
        // only the later start.
        jobs.update(&Installs::start, tlmgr, Wanted::package("tikz"), WindowHandle(context));
    });
    EXPECT_EQ(installs(), jobs);
    EXPECT_TRUE(jobs->is_busy());
    EXPECT_FALSE(state_of("tikz"));
    ASSERT_TRUE(wait_until([&] { return state_of("pgf")->text == "Installing pgf… · unpacking pgf"; }));

    let_go();
    ASSERT_TRUE(wait_until([&] { return !jobs->is_busy(); }));
    EXPECT_EQ(*state_of("pgf"), (InstallState{InstallState::Installed, "pgf"}));
    finish_animations();
    EXPECT_TRUE(shows("Installed pgf."));

    update([&](Context& context) {
        jobs.update(&Installs::start, tlmgr, Wanted::package("tikz"), WindowHandle(context));
    });
    ASSERT_TRUE(wait_until([&] { return !jobs->is_busy(); }));
    // The script's words about permission turn a plain exit code 1 into NeedsAdmin, with the
    // command to run by hand as its text.
    EXPECT_EQ(*state_of("tikz"), (InstallState{InstallState::NeedsAdmin, "sudo tlmgr install tikz"}));
    finish_animations();
    EXPECT_TRUE(shows("Installing tikz needs administrator rights."));
    EXPECT_EQ(folder.read("tlmgr.calls"), "install pgf\ninstall tikz\n");
}

TEST_F(InstallsTest, ACancelledJobEndsQuietlyAndOnlyItsOwnersFinishedFilesAreForgotten) {
    const auto tlmgr = stand_in();
    const auto file = Wanted::file("pgf.sty", 7);
    update([&](Context& context) { jobs.update(&Installs::start, tlmgr, file, WindowHandle(context)); });
    // The job still runs, so even its own owner cannot have it forgotten yet.
    jobs.update(&Installs::forget_finished_files, Owner{7});
    ASSERT_TRUE(jobs->state_of(file));

    // The script is never let go here, so only the cancel can end it.
    jobs.update(&Installs::cancel, file);
    ASSERT_TRUE(wait_until([&] { return !jobs->is_busy(); }));
    EXPECT_EQ(jobs->state_of(file)->kind, InstallState::Cancelled);
    EXPECT_TRUE(std::ranges::none_of(texts(), [](const std::string& text) { return text.contains("pgf"); }));

    // Another owner's call leaves the state alone; owner 7 then drops it.
    jobs.update(&Installs::forget_finished_files, Owner{8});
    EXPECT_TRUE(jobs->state_of(file));
    jobs.update(&Installs::forget_finished_files, Owner{7});
    EXPECT_FALSE(jobs->state_of(file));
}

}  // namespace
}  // namespace quorbin::application::tex_manager
