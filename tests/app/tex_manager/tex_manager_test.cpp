/*
 * Drives the TeX manager's window over shell scripts placed in a folder that is the whole PATH, so
 * the tools found are those that a test installs. Each script logs its arguments, which lets a
 * test prove both what was run and what was not. Tools are usually installed before the manager
 * opens, because opening it starts the probe.
 */
#include "../shell/application_fixture.h"
#include "app/tex_manager/tex_manager.h"
#include "os/wording.h"
#include "testing/processes.h"

namespace quorbin::application::tex_manager {
namespace {

/// The TeX manager over stand-ins for the TeX tools, which note how they are called. PATH holds only them.
class TexManagerTest : public ApplicationFixture {
protected:
    void install_tool(std::string_view name, std::string_view body = "") {
        test::write_script(folder / "bin" / name, fmt::format("echo \"$*\" >> \"$0.calls\"\n{}", body));
    }
    void install_tlmgr() {
        // The case joins the first and third arguments, as a search puts --global second. The slow
        // search leaves a child process and its id behind, to show that cancelling reaches
        // children. A --version call matches no branch and succeeds without output. Commands
        // outside the shell need full paths, since PATH lacks /bin.
        install_tool("tlmgr", R"(case "$1 $3" in
            "search slow") /bin/sleep 600 & echo $! > "$0.slow"; wait;;
            "search pgf") printf '%s\n' 'tlmgr: package repository x' 'i pgf - Graphics' 'pgfplots - Plots' \
                'pgfopts - Options';;
            search*) echo "tlmgr: no such package"; exit 1;;
            install*) echo "fetching $2"; while [ ! -e "$0.go" ]; do /bin/sleep 0.02; done;;
        esac)");
    }
    static ElementId row(std::string_view name, std::size_t index) { return {name, index}; }
    std::string calls(std::string_view tool) { return folder.read(fmt::format("bin/{}.calls", tool)); }

    void open_manager() {
        launch();
        update([](Context& context) { context.dispatch_action(OpenTexManager{}); });
        finish_animations();
    }
    bool shows_now(std::string_view text) {
        return wait_until([&] { return shows(text); });
    }
    void search(std::string_view query) {
        // Selects the old query so that typing replaces it; the search field must have the focus.
        press("cmd-a");
        type(query);
        press("enter");
    }

    // Built after the base class, whose folder it uses, and before the test's body launches
    // anything.
    const test::ScopedVariable path{"PATH", (folder / "bin").string()};
};

TEST_F(TexManagerTest, ListsTheToolsFoundWithTheirVersions) {
    // The probe is held by every tool but the one whose version is shown: a version has only seconds to come,
    // one after another, and a loaded machine may take longer than one tool's seconds to get from here to the
    // release.
    for (auto held : {"tectonic", "xelatex", "lualatex", "latexmk", "bibtex", "biber"})
        install_tool(held, R"(while [ ! -e "${0%/*}/go" ]; do /bin/sleep 0.02; done)");
    // The version is the first line that is not blank, trimmed: the empty line, the padding and
    // "more" must not show.
    install_tool("pdflatex", R"(echo; echo '  pdfTeX 3.141592653 (TeX Live 2022/Debian)  '; echo more)");
    install_tlmgr();
    open_manager();
    EXPECT_TRUE(shows("Probing installed TeX engines and tools…"));
    EXPECT_TRUE(shows("Detecting TeX tools…"));
    // Refreshing during a probe starts no second one: pdflatex is called once in all.
    click(center_of("tex-refresh"));
    folder.write("bin/go", "");
    // Six held tools, pdflatex and tlmgr make eight.
    ASSERT_TRUE(shows_now("8 of 9 TeX tools installed"));
    EXPECT_TRUE(shows("pdfTeX 3.141592653 (TeX Live 2022/Debian)"));
    EXPECT_TRUE(shows(os::display(folder / "bin/pdflatex")));
    EXPECT_EQ(calls("pdflatex"), "--version\n");

    EXPECT_TRUE(find(row("copy-recipe", 0)));
    click_text("Install a TeX engine");
    EXPECT_FALSE(find(row("copy-recipe", 0)));
    click(center_of("tab-packages"));
    EXPECT_TRUE(shows(fmt::format("Using tlmgr ({})", os::display(folder / "bin/tlmgr"))));
    EXPECT_TRUE(shows("Enter a package name and press Search to find LaTeX packages."));
}

TEST_F(TexManagerTest, SearchesAndInstallsOnePackageAtATime) {
    install_tlmgr();
    open_manager();
    ASSERT_TRUE(shows_now("1 of 9 TeX tools installed"));
    click(center_of("tab-packages"));
    click(center_of("pkg-search"));
    // A blank query runs no search, as the log at the end confirms.
    type("  ");
    press("enter");
    EXPECT_TRUE(shows("Enter a package name and press Search to find LaTeX packages."));

    search("slow");
    EXPECT_TRUE(shows("Searching package catalog…"));
    const int slow = test::process_id_in(folder / "bin/tlmgr.slow");
    search("pgf");
    ASSERT_TRUE(shows_now("pgfplots"));
    // A new search ends the process of the one before, rather than just ignoring its results.
    EXPECT_TRUE(test::process_ends(slow));
    EXPECT_TRUE(shows("Installed"));
    // The leading "i" in tlmgr's line marks pgf as installed, so row 0 offers no install.
    EXPECT_FALSE(find(row("pkg-install", 0)));

    click(center_of(row("pkg-install", 2)));
    ASSERT_TRUE(shows_now("Installing pgfopts… · fetching pgfopts"));
    // Clicked while pgfopts installs, this starts nothing: the log has no install of pgfplots.
    click(center_of(row("pkg-install", 1)));
    click(center_of(row("pkg-cancel", 2)));
    ASSERT_TRUE(shows_now("Cancelled."));
    EXPECT_TRUE(find(row("pkg-reinstall", 2)));

    // Refused before tlmgr is called, and the earlier results are cleared.
    search("x y");
    EXPECT_TRUE(shows_now("Enter a plain package name (letters, digits, hyphens, dots, or underscores)."));
    EXPECT_FALSE(shows("pgfplots"));
    search("none");
    EXPECT_TRUE(shows_now("tlmgr: no such package"));
    EXPECT_FALSE(shows("No matching packages found."));
    EXPECT_EQ(
        calls("tlmgr"),
        "--version\nsearch --global slow\nsearch --global pgf\ninstall pgfopts\nsearch --global none\n");
}

TEST_F(TexManagerTest, WithoutAPackageManagerPointsToTheInstallGuide) {
    install_tool("tectonic");
    open_manager();
    ASSERT_TRUE(shows_now("1 of 9 TeX tools installed"));
    // Folds the recipes, which start open, so that finding them later proves that "View install
    // commands" unfolds them.
    click_text("Install a TeX engine");
    click(center_of("tab-packages"));
    EXPECT_TRUE(shows("Automatic package management with Tectonic"));
    click_text("View install commands");
    EXPECT_TRUE(find(row("copy-recipe", 0)));

    click(center_of(row("copy-recipe", 1)));
    EXPECT_EQ(desktop().clipboard->text, std::string(os::wording::install_recipes[1].command));
}

TEST_F(TexManagerTest, TheBannerGoesAsSoonAsAnEngineComesWhileTheManagerIsOpen) {
    launch();
    click_text("TeX Engines & Packages…");
    ASSERT_TRUE(shows_now("0 of 9 TeX tools installed"));
    EXPECT_TRUE(shows("No TeX engine found"));

    install_tool("pdflatex");
    // The new engine is noticed as time passes, without a click on refresh, and the manager stays
    // open.
    advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(shows("No TeX engine found"));
    EXPECT_TRUE(shows("TeX Engines & Packages"));
}

}  // namespace
}  // namespace quorbin::application::tex_manager
