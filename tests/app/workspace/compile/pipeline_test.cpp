#include "../workspace_fixture.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/compile_job.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/logs/logs_panel.h"
#include "core/logs/report.h"
#include "latex/labels/labels.h"
#include "os/files.h"
#include "os/worker_pool.h"
#include "support/rope.h"
#include "tamsi/base/input/caret.h"
#include "testing/results.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <mutex>

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;
using namespace testing;
using test::must;

constexpr std::string_view paper = "\\documentclass{article}\n\\begin{document}\nHello there.\n\n"
                                   "A second paragraph.\n\\end{document}\n";

/// The paper, whose compile waits before the body until `gate` exists: TeX looks for it over and over. The
/// compile then runs for as long as the test needs, however quickly TeX would otherwise be done.
std::string held_until(const std::filesystem::path& gate) {
    std::string text(paper);
    text.insert(text.find("\\begin{document}"),
                fmt::format("\\newread\\gate\n\\def\\hold{{\\openin\\gate={} "
                            "\\ifeof\\gate\\expandafter\\hold\\else\\closein\\gate\\fi}}\n\\hold\n",
                            gate.string()));
    return text;
}

class CompilePipeline : public WorkspaceFixture {
protected:
    void open_paper(std::string_view main = paper) {
        folder.write("paper/main.tex", main);
        open_project();
    }

    void recompile() {
        run([](Workspace& self, Context& window) { compile::recompile(self, window); });
    }

    [[nodiscard]] bool compiled() {
        return wait_until([&] { return !ws().compile->running; }) &&
               wait_until([&] { return ws().pdf->compile_mark() != pdf_view::CompileMark::Compiling; });
    }

    std::string status() const { return ws().compile->status().str(); }
    const core::logs::Report& report() const { return *ws().compile->report; }

    /// Opens the paper and compiles it, until its PDF is shown.
    void open_paper_compiled() {
        open_paper();
        recompile();
        ASSERT_TRUE(compiled());
        ASSERT_TRUE(wait_until([&] { return ws().pdf->document() != nullptr; }));
    }

    void type_at_end(std::string_view text) {
        workspace()->source.update([&](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(editor.value() + std::string(text)),
                               ChangeOptions::program());
        });
        settle();
    }

    /// Puts `text` in place of the whole source, as a program does.
    void replace_source(const std::string& text) {
        workspace()->source.update([&](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(text), ChangeOptions::program());
        });
        settle();
    }

    /// Starts a compile and runs what is due on the main thread, waiting for nothing else, until `done` holds
    /// or two minutes have passed; whether it holds.
    template <typename Done>
    bool recompile_running_until(Done done) {
        context().handle().update([&](Context& window) {
            workspace().update([&](Workspace& self) { compile::recompile(self, window); });
        });
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        bool held = false;
        while (!(held = done()) && std::chrono::steady_clock::now() < deadline) {
            host.run_due();
            host.main_queue()->wait(10ms);
        }
        return held;
    }
};

TEST_F(CompilePipeline, CompilesShowsThePageAndJumpsToAnErrorAndBothWays) {
    // Held, so that the compile is still running when it is looked at, however quickly TeX would be done.
    const auto gate = folder / "gate.tex";
    open_paper(held_until(gate));
    recompile();
    EXPECT_EQ(status(), "Compiling…");
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Compiling);
    folder.write("gate.tex", "");
    ASSERT_TRUE(compiled());
    EXPECT_THAT(status(), MatchesRegex("Compiled with pdflatex in [0-9]+\\.[0-9] s"));
    ASSERT_TRUE(wait_until([&] { return ws().pdf->document() != nullptr; }));
    EXPECT_EQ(ws().pdf->document()->path, folder / "paper/.quorbin/build/main.pdf");
    EXPECT_EQ(compile::main_pdf(ws()), ws().pdf->document()->path);
    ASSERT_TRUE(wait_until([&] { return ws().pdf->document()->synctex != nullptr; }));

    // The caret on "A second paragraph." shows that line in the PDF, and the PDF leads back to it. With the
    // editor alone, the PDF comes beside it to show the line.
    workspace()->source.update([&](tamsi::base::input::InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor,
                                                              Range::at(editor.value().find("A second")));
    });
    dispatch(EditorOnly{});
    dispatch(GoToPdf{});
    EXPECT_THAT(ws().pdf->highlight(), Not(IsEmpty()));
    EXPECT_EQ(ws().view().layout, ViewLayout::SideBySide);
    open_file("main.tex", jump::Line{1});
    const auto second_row = ws().source->text().offset_to_point(text().find("A second")).row;
    run([&](Workspace& self, Context& window) {
        compile::pdf_event(
            self,
            pdf_view::OpenSource{folder / "paper/./main.tex", static_cast<std::uint32_t>(second_row + 1)},
            window);
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(ws().source->text().offset_to_point(ws().source->cursor()).row, second_row);
    // What the compile wrote, such as the bibliography, is not the project's to open.
    run([&](Workspace& self, Context& window) {
        compile::pdf_event(self, pdf_view::OpenSource{folder / "paper/.quorbin/build/main.aux", 1}, window);
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(ws().text_document()->path.str(), "main.tex");

    // A broken source gives an error card, which leads to the command.
    replace_source(std::string(paper).replace(paper.find("Hello"), 0, "Say \\foo "));
    recompile();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(status(), "1 error");
    ASSERT_THAT(report().cards, SizeIs(Ge(1u)));
    EXPECT_EQ(report().cards[0].copy_text(), "main.tex:3: Undefined control sequence: \\foo");
    EXPECT_EQ(ws().compile->log.tab, core::DiagnosticKind::Error);
    open_file("main.tex", jump::Line{1});
    update([&](Context& window) {
        workspace().update([&](Workspace& self) { logs::open_card(self, 0, window); });
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(ws().source->cursor(), paper.find("Hello") + 4);
}

TEST_F(CompilePipeline, RequestsDuringACompileMakeOneMoreAndStopEndsIt) {
    const auto gate = folder / "gate.tex";
    open_paper(held_until(gate));
    std::set<const core::logs::Report*> reports;
    auto counting = observe(workspace(), [&] {
        const auto& outcome = workspace()->compile->outcome;
        if (const auto* report = outcome ? outcome->report() : nullptr)
            reports.insert(report->get());
    });
    recompile();
    for (int request = 0; request < 3; ++request)
        recompile();
    EXPECT_TRUE(ws().compile->running->again);
    folder.write("gate.tex", "");
    ASSERT_TRUE(wait_until([&] { return reports.size() == 2 && !ws().compile->running; }));
    advance(1s);
    EXPECT_EQ(reports.size(), 2u);

    EXPECT_TRUE(shows("pdfLaTeX"));

    std::filesystem::remove(gate);
    recompile();
    run([](Workspace& self, Context&) { compile::stop_compile(self); });
    EXPECT_EQ(status(), "Compile stopped");
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Idle);
    // The status bar still names the engine of the compile that finished.
    EXPECT_TRUE(shows("pdfLaTeX"));
    EXPECT_FALSE(shows("Auto"));
    advance(1s);
    EXPECT_EQ(status(), "Compile stopped");
    run([](Workspace& self, Context&) { compile::stop_compile(self); });
    EXPECT_EQ(status(), "Compile stopped");
}

// The report is read from the log on a worker; freed on the main thread, its blocks waited on that worker's
// allocator.
TEST_F(CompilePipeline, TheReportThatACompileReplacesIsFreedOnTheDropThread) {
    open_paper();
    recompile();
    ASSERT_TRUE(compiled());
    const std::weak_ptr<const core::logs::Report> first = ws().compile->report;
    ASSERT_FALSE(first.expired());

    const auto gate = hold_drop_thread();
    recompile();
    EXPECT_TRUE(compiled());
    EXPECT_NE(ws().compile->report, first.lock());
    EXPECT_FALSE(first.expired());
    gate->release();
    EXPECT_TRUE(wait_until([&] { return first.expired(); }));
}

// The logs panel's cards keep the report they show, and may hold it last once a compile has replaced it.
TEST_F(CompilePipeline, TheReportThatTheLogsPanelLetsGoIsFreedOnTheDropThread) {
    open_paper();
    recompile();
    ASSERT_TRUE(compiled());
    const std::weak_ptr<const core::logs::Report> first = ws().compile->report;
    run([](Workspace& self, Context& window) { logs::render_logs(self, window); });
    recompile();
    ASSERT_TRUE(compiled());
    os::drop_jobs().wait_until_idle();
    ASSERT_FALSE(first.expired());

    const auto gate = hold_drop_thread();
    run([](Workspace& self, Context& window) { logs::render_logs(self, window); });
    EXPECT_FALSE(first.expired());
    gate->release();
    EXPECT_TRUE(wait_until([&] { return first.expired(); }));
}

TEST_F(CompilePipeline, TheToolsStartWithoutWaitingForTheWalkOfTheDocumentsFiles) {
    open_paper();
    settle();
    {
        // The walk waits for this as long as it is held, and so does any wait for the short jobs to end.
        std::scoped_lock walk_held(ws().compile->links->mutex);
        EXPECT_TRUE(
            recompile_running_until([&] { return os::is_file(folder / "paper/.quorbin/build/main.pdf"); }));
    }
    ASSERT_TRUE(compiled());
    EXPECT_TRUE(ws().compile->report->result.success);
}

TEST_F(CompilePipeline, TheNewPdfShowsBeforeTheCompileHasReadWhatCameOfItAndIsReadOnce) {
    ASSERT_NO_FATAL_FAILURE(open_paper_compiled());
    const pdf::Bytes earlier = ws().pdf->document()->bytes;
    type_at_end("%");

    pdf::Bytes shown;
    {
        // The compile ends only after the walk of the document's files, which waits for this.
        std::scoped_lock walk_held(ws().compile->links->mutex);
        recompile_running_until([&] { return ws().pdf->document()->bytes != earlier; });
        shown = ws().pdf->document()->bytes;
        ASSERT_NE(shown, earlier);
        EXPECT_TRUE(ws().compile->running);
        EXPECT_EQ(*shown, must(os::read_file(*compile::main_pdf(ws()))));
    }
    ASSERT_TRUE(compiled());
    settle();
    EXPECT_TRUE(ws().compile->report->result.success);
    EXPECT_EQ(ws().pdf->document()->bytes, shown) << "the end of the compile reads the PDF no more";
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Idle);
}

TEST_F(CompilePipeline, CompilesByItselfTwoSecondsAfterTheLastEdit) {
    folder.write("paper/.quorbin/settings.json", R"({"autoCompile": true})");
    // Held, so that the compile that starts is still running when it is looked at.
    const auto gate = folder / "gate.tex";
    open_paper(held_until(gate));
    type_at_end("%");
    advance(1900ms);
    type_at_end("%");
    advance(1900ms);
    EXPECT_FALSE(ws().compile->running);
    advance(200ms);
    EXPECT_TRUE(ws().compile->running);
    folder.write("gate.tex", "");
    ASSERT_TRUE(compiled());
}

TEST_F(CompilePipeline, FailingBeforeTheToolsLeavesAMessageAndThePdf) {
    folder.write("paper/notes.tex", "no class here");
    folder.write("paper/.quorbin/settings.json", R"({"mainDocument": "gone.tex"})");
    open_project();
    std::filesystem::remove(folder / "paper/main.tex");
    recompile();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(status(), "No main document: add a .tex file with \\documentclass");
    EXPECT_FALSE(ws().compile->report);
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Failed);
}

TEST_F(CompilePipeline, AFailureThatMakesNoPdfLeavesTheEarlierOneMarkedAsSuch) {
    ASSERT_NO_FATAL_FAILURE(open_paper_compiled());
    const pdf::Bytes earlier = ws().pdf->document()->bytes;

    // TeX stops before its first page, and the compile puts the earlier PDF back in place.
    replace_source(std::string(paper).replace(paper.find("article"), 7, "nosuchclass"));
    recompile();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Failed);
    settle();
    EXPECT_EQ(ws().pdf->document()->bytes, earlier);

    replace_source(std::string(paper));
    recompile();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Idle);
    EXPECT_NE(ws().pdf->document()->bytes, earlier);
}

TEST_F(CompilePipeline, APdfThatAnotherProgramWritesIsShownOnceItIsWhole) {
    ASSERT_NO_FATAL_FAILURE(open_paper_compiled());
    const pdf::Bytes earlier = ws().pdf->document()->bytes;
    const std::string compiled = status();

    // TeX run by hand writes the PDF page after page and its trailer last: the part written so far is no
    // damaged PDF to report, and the earlier one stays.
    const Path pdf = *compile::main_pdf(ws());
    const std::string whole = *earlier;
    must(os::write_file(pdf, whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(watcher_settles());
    settle();
    EXPECT_EQ(ws().pdf->document()->bytes, earlier);
    EXPECT_EQ(status(), compiled);

    must(os::write_file(pdf, whole));
    ASSERT_TRUE(watcher_settles([&] { return ws().pdf->document()->bytes != earlier; }));
    EXPECT_EQ(status(), compiled);
}

TEST_F(CompilePipeline, AFailureToReadThePdfLastsOnlyUntilItIsReadWhole) {
    ASSERT_NO_FATAL_FAILURE(open_paper_compiled());
    const pdf::Bytes earlier = ws().pdf->document()->bytes;
    const std::string compiled = status();

    // The first half of the PDF, whose page tree TeX writes last, with a trailer after it.
    const Path pdf = *compile::main_pdf(ws());
    const std::string whole = *earlier;
    must(os::write_file(pdf, whole.substr(0, whole.size() / 2) + "\n%%EOF\n"));
    ASSERT_TRUE(watcher_settles([&] { return status() != compiled; }));
    EXPECT_EQ(status(), "the PDF is incomplete or damaged");
    EXPECT_EQ(ws().pdf->document()->bytes, earlier);

    // The page shown reads fine again, and so does what the compile reported.
    must(os::write_file(pdf, whole));
    ASSERT_TRUE(watcher_settles([&] { return ws().pdf->document()->bytes != earlier; }));
    EXPECT_EQ(status(), compiled);
    const auto& outcome = compile::outcome(ws());
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->report());

    // A second failure does not hide the first in place of the compile's outcome.
    must(os::write_file(pdf, whole.substr(0, whole.size() / 2) + "\n%%EOF\n"));
    ASSERT_TRUE(watcher_settles([&] { return status() != compiled; }));
    must(os::write_file(pdf, "%PDF-1.5\n%%EOF\n"));
    ASSERT_TRUE(watcher_settles());
    settle();
    EXPECT_NE(status(), compiled);
    const pdf::Bytes shown = ws().pdf->document()->bytes;
    must(os::write_file(pdf, whole));
    ASSERT_TRUE(watcher_settles([&] { return ws().pdf->document()->bytes != shown; }));
    EXPECT_EQ(status(), compiled);
}

TEST_F(CompilePipeline, ShowsTheMainPdfOfAnEarlierCompileOnOpening) {
    folder.write("paper/chapters/thesis.tex",
                 "\\documentclass{article}\\begin{document}\\section{A}\\label{a}"
                 "\\end{document}");
    folder.write("paper/.quorbin/settings.json", R"({"mainDocument": "chapters/thesis.tex"})");
    ASSERT_TRUE(compile::compile_project(must(core::Project::open(folder / "paper")), false));
    open_project();
    EXPECT_EQ(compile::main_pdf(ws()), folder / "paper/.quorbin/build/thesis.pdf");
    ASSERT_TRUE(wait_until([&] { return ws().pdf->document() != nullptr; }));
    // Where the editor's completions read them.
    ASSERT_TRUE(wait_until([&] { return ws().cells.numbers->has_value(); }));
    const auto& numbers = **ws().cells.numbers;
    EXPECT_FALSE(numbers.stale);
    EXPECT_EQ(numbers.labels->get("a")->number, "1");

    // Editing the document's file makes them stale; the numbers stay.
    type_at_end("%");
    EXPECT_TRUE((*ws().cells.numbers)->stale);
}

TEST_F(CompilePipeline, FromScratchEmptiesTheBuildFolderButNeverFollowsALink) {
    open_paper();
    folder.write("paper/.quorbin/build/stale.aux", "\\bad");
    run([](Workspace& self, Context& window) { compile::recompile_from_scratch(self, window); });
    ASSERT_TRUE(compiled());
    EXPECT_FALSE(os::exists(folder / "paper/.quorbin/build/stale.aux"));
    EXPECT_THAT(status(), StartsWith("Compiled with pdflatex"));

    // A project from elsewhere may point its own folder anywhere.
    folder.write("elsewhere/build/keep.txt", "mine");
    std::filesystem::remove_all(folder / "paper/.quorbin");
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "paper/.quorbin");
    run([](Workspace& self, Context& window) { compile::recompile_from_scratch(self, window); });
    ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
    finish_animations();
    EXPECT_TRUE(
        shows("Couldn't delete the build output: .quorbin is a symbolic link, so nothing was removed"));
    EXPECT_EQ(folder.read("elsewhere/build/keep.txt"), "mine");
}

TEST_F(CompilePipeline, SetsTheEngineThatTheDocumentNeeds) {
    open_paper("\\documentclass{article}\n\\usepackage{fontspec}\n\\begin{document}x\\end{document}\n");
    ASSERT_TRUE(wait_until([&] { return shows("Compiler set to xelatex"); }));
    EXPECT_TRUE(
        shows("Compiler set to xelatex because the document loads fontspec or another package that needs "
              "a Unicode engine. Change it in Project settings."));
    ASSERT_TRUE(wait_until([&] { return folder.read("paper/.quorbin/settings.json").contains("xelatex"); }));
}

}  // namespace
}  // namespace quorbin::application
