/*
 * Renders the logs panel by itself, without a workspace, from state that the fixture holds, and
 * checks what it shows and which callbacks its clicks reach. The render callback reads the
 * fixture's fields, so a test changes a field, redraws and looks again. Callbacks either change
 * the chosen tab or append a word to a log, whose contents and order the tests compare.
 */
#include "app/workspace/install/install_row.h"
#include "app/workspace/logs/logs_panel.h"
#include "core/logs/card_list.h"
#include "core/toolchain/install_jobs.h"
#include "ui_testing/component_test.h"

namespace quorbin::application::logs {
namespace {

using namespace testing;
using core::DiagnosticKind;
using core::tex_install::InstallState;
using enum DiagnosticKind;

/// A report as a compile would leave it, with its cards made by hand.
std::shared_ptr<const core::logs::Report> report_with(std::vector<core::logs::Card> cards) {
    core::CompilationResult result;
    result.standard_output = "This is pdfTeX\n! Undefined control sequence.";
    // The report is built from the raw output, and its cards are then replaced by the given ones.
    // This happens before it is handed out, as callers receive it as const.
    auto report = std::make_shared<core::logs::Report>(result, std::nullopt, std::nullopt,
                                                       std::span<const std::string>(), core::logs::Locator());
    report->cards = std::move(cards);
    return report;
}

core::logs::Card card(DiagnosticKind kind, std::string message, std::optional<std::string> file = {},
                      std::optional<uint32_t> line = {}) {
    // `file` is copied into the error here and moved into `project_file` afterwards; the other
    // order would leave the error without its file.
    core::logs::Card made{core::TeXError{kind, std::move(message), file, line}};
    made.project_file = std::move(file);
    return made;
}

class LogsPanelTest : public test::ComponentTest {
protected:
    // Tests that set fields before this call see them in the first frame; later changes need a
    // redraw.
    void show_panel(Size size = {800, 320}) {
        show_in_root(
            [this](Context& context) {
                // An outcome can be there without a report, as when the compile was stopped; the
                // panel then has no cards to list.
                const auto* report = outcome ? outcome->report() : nullptr;
                // `show` tells whether the cards changed. The list is reset just then, so that it
                // keeps its state over frames that show the same cards.
                if (report && tab && cards.show(core::logs::CardList::Shown{*report, *tab}))
                    list.reset(cards.size());
                else if (!(report && tab) && cards.show(std::nullopt))
                    list.reset(0);
                return render_logs(
                    {
                        .outcome = &outcome,
                        .tab = tab,
                        .cards = &cards,
                        .list = list,
                        .close_tooltip = "Close",
                        .choose_tab = [this](std::optional<DiagnosticKind> kind) { tab = kind; },
                        .open_card = [this](size_t index) { log.push_back(fmt::format("open {}", index)); },
                        .switch_engine =
                            [this](core::TeXEngine engine) { log.push_back(std::string(engine.name())); },
                        .close = note("close"),
                        .install_row = [this](const core::logs::Report&, size_t index,
                                              Context&) -> std::optional<Element> {
                            // Only the first card gets an install row, so tests put the card with
                            // the missing file first.
                            if (index != 0)
                                return std::nullopt;
                            return install::render_install_row(
                                index, job ? &*job : nullptr, busy,
                                {note("install"), note("cancel"), note("recompile")});
                        },
                    },
                    context);
            },
            size);
    }

    std::optional<compile::Outcome> outcome;
    // Empty stands for the raw log, which is no kind of diagnostic.
    std::optional<DiagnosticKind> tab = Error;
    core::logs::CardList cards;
    ListState list{0, compile::LogList::card_overdraw};
    // Empty until a test gives the install a state; the row then gets a null pointer.
    std::optional<InstallState> job;
    bool busy = false;
};

TEST_F(LogsPanelTest, InvitesACompileUntilThereIsAReport) {
    show_panel();
    EXPECT_TRUE(shows("Compile to see errors and warnings."));
    EXPECT_THAT(texts(), IsSupersetOf({"Errors", "Warnings", "Bad boxes", "Raw log"}));
    // One count for each of the three kinds; the raw log has none.
    EXPECT_EQ(std::ranges::count(texts(), "0"), 3);
    click(center_of("log-tab-raw"));
    EXPECT_FALSE(tab);
    // Without a report there is no log to copy.
    EXPECT_FALSE(find("copy-raw-log"));

    outcome = compile::Outcome{compile::Outcome::Stopped{}};
    redraw();
    EXPECT_TRUE(shows("Compile stopped."));
}

TEST_F(LogsPanelTest, ANarrowPanelCutsOffItsTabsButKeepsItsButtons) {
    outcome = compile::Outcome{report_with({card(Error, "Undefined control sequence.", "main.tex", 7)})};
    // The button that copies the log belongs to the raw tab, so this tab has to be chosen for both
    // buttons to show.
    tab = std::nullopt;
    show_panel({260, 320});
    for (const char* button : {"copy-raw-log", "close-logs"}) {
        ASSERT_TRUE(find(button)) << button;
        EXPECT_LE(find(button)->right(), 260) << button;
    }
    click(center_of("close-logs"));
    EXPECT_THAT(log, ElementsAre("close"));
}

TEST_F(LogsPanelTest, ShowsTheCardsOfTheChosenKind) {
    outcome = compile::Outcome{
        report_with({card(Warning, "Citation undefined", "main.tex", 3), card(BadBox, "Overfull \\hbox")})};
    show_panel();
    EXPECT_TRUE(shows("No errors."));
    // Tabs are numbered in the order of the kinds: errors 0, warnings 1.
    click(center_of(ElementId("log-tab", 1)));
    EXPECT_EQ(tab, Warning);
    EXPECT_TRUE(shows("Citation undefined"));
    EXPECT_TRUE(shows("main.tex:3"));
    EXPECT_FALSE(shows("Overfull \\hbox"));

    click(center_of("log-tab-raw"));
    EXPECT_TRUE(shows("This is pdfTeX"));
    click(center_of("copy-raw-log"));
    // Gives the notification time to appear before it is looked for.
    advance(400ms);
    EXPECT_EQ(desktop().read_clipboard()->text, "This is pdfTeX\n! Undefined control sequence.");
    EXPECT_TRUE(shows("Log copied to clipboard."));
}

TEST_F(LogsPanelTest, OpensACardsFileButCopiesWithoutOpening) {
    auto undefined = card(Error, "Undefined control sequence.", "main.tex", 7);
    // The command at fault joins the title: "Undefined control sequence." becomes "Undefined
    // control sequence: \foo", on the card and in the copy alike.
    undefined.site = core::logs::ErrorSite{"\\foo", "", "\\foo"};
    outcome = compile::Outcome{report_with({std::move(undefined), card(Error, "Emergency stop")})};
    show_panel();
    EXPECT_TRUE(shows("Undefined control sequence: \\foo"));

    click(center_of(ElementId("copy-diagnostic", 0)));
    EXPECT_EQ(desktop().read_clipboard()->text, "main.tex:7: Undefined control sequence: \\foo");
    // The copy button lies inside the card, and its click must not open the file as well.
    EXPECT_THAT(log, IsEmpty());
    click(center_of(ElementId("diagnostic", 1)));  // No file.
    // The card without a file is clicked first; had it opened anything, the log would begin with
    // "open 1".
    click(center_of(ElementId("diagnostic", 0)));
    EXPECT_THAT(log, ElementsAre("open 0"));
}

TEST_F(LogsPanelTest, OffersTheHintsEngineAndInstall) {
    auto font = card(Error, "Font not found", "main.tex", 2);
    // A hint that names an engine offers the switch, and one that names a file offers the install.
    font.hint = core::hints::Hint{.text = "Use a Unicode engine.", .engine = core::TeXEngine::XeLaTeX};
    auto missing = card(Error, "File `x.sty' not found", "main.tex", 1);
    missing.hint = core::hints::Hint{.text = "Install x.", .file = "x.sty"};
    outcome = compile::Outcome{report_with({std::move(missing), std::move(font)})};
    show_panel();
    EXPECT_TRUE(shows("Hint: Use a Unicode engine."));
    click(center_of(ElementId("switch-engine", 1)));
    click(center_of(ElementId("install-package", 0)));
    EXPECT_THAT(log, ElementsAre("xelatex", "install"));

    struct Case {
        std::optional<InstallState> job;
        bool busy;
        ElementId button;
        std::string text;
    };
    using enum InstallState::Kind;
    // Each state of the job has its own button: cancel while it runs, recompile once installed,
    // copy the command when an administrator is needed. After a failure or a cancel the install is
    // offered again.
    for (const Case& each : std::vector<Case>{
             {InstallState{Running, "Installing x…"}, true, {"cancel-install", 0}, "Installing x…"},
             {InstallState{Installed, "xpkg"}, false, {"recompile-after-install", 0}, "Installed xpkg."},
             {InstallState{NeedsAdmin, "sudo tlmgr install xpkg"},
              false,
              {"copy-install-command", 0},
              "sudo tlmgr install xpkg"},
             {InstallState{Failed, "no network"},
              false,
              {"install-package", 0},
              "Install failed: no network"},
             {InstallState{Cancelled, ""}, false, {"install-package", 0}, "Install cancelled."},
         }) {
        job = each.job;
        busy = each.busy;
        redraw();
        EXPECT_TRUE(find(each.button)) << each.text;
        EXPECT_TRUE(shows(each.text)) << each.text;
    }
    // The loop left the job cancelled, so the state with the command to copy is set once more.
    job = InstallState{NeedsAdmin, "sudo tlmgr install xpkg"};
    redraw();
    click(center_of(ElementId("copy-install-command", 0)));
    EXPECT_EQ(desktop().read_clipboard()->text, "sudo tlmgr install xpkg");

    job.reset();
    // Busy without a job of its own: the button is still there, but its click must not start an
    // install.
    busy = true;
    log.clear();
    redraw();
    click(center_of(ElementId("install-package", 0)));
    EXPECT_THAT(log, IsEmpty());
    // Writes a picture when the variable names a folder; otherwise the test ends here.
    if (const char* shots = std::getenv("QUORBIN_SCREENSHOTS"))
        save_png(Path(shots) / "logs-panel.png");
}

TEST_F(LogsPanelTest, AnInstallsLongAnswerWrapsWithinTheCard) {
    auto missing = card(Error, "File `x.sty' not found", "main.tex", 1);
    missing.hint = core::hints::Hint{.text = "Install x.", .file = "x.sty"};
    outcome = compile::Outcome{report_with({std::move(missing)})};
    const std::string failure = "Install failed: tlmgr could not search for x.sty: tlmgr: user mode not "
                                "initialized, please read the documentation!";
    // The panel puts "Install failed: " before the message itself, so the job carries the text
    // without it.
    job = InstallState{InstallState::Failed, failure.substr(std::string("Install failed: ").size())};
    show_panel({420, 320});
    // The whole message has to be found as one text, so wrapping must not shorten it.
    ASSERT_TRUE(find_text(failure));
    EXPECT_LE(find_text(failure)->right(), 420);
    // The button keeps its place to the left of the message, however many lines that takes.
    EXPECT_LT(bounds_of(ElementId("install-package", 0)).right(), find_text(failure)->left());
}

}  // namespace
}  // namespace quorbin::application::logs
