/*
 * Compiles small documents with the installed TeX, then checks the status text, the document
 * reader and the numbers read back from a build. A compile reads settings and sources from a
 * temporary project and locks .quorbin/build, where it leaves the PDF, log and aux file.
 * load_numbers_from reads labels from such an aux file and judges whether they are stale. The
 * compile tests need pdfLaTeX, XeLaTeX and LuaLaTeX, while the numbers tests write their build
 * files by hand and run no tool.
 */
#include "app/workspace/compile/compile_job.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/document_reader.h"
#include "app/workspace/compile/numbers_job.h"
#include "latex/document/document_files.h"
#include "latex/labels/labels.h"
#include "os/file_lock.h"
#include "os/files.h"
#include "os/process.h"
#include "testing/eventually.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <future>

namespace quorbin::application::compile {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using core::DiagnosticKind;
using test::error_of;
using test::must;

// The common base of the suites below; CompileJob and Reader are plain aliases of it, so they
// differ only in the names of their tests.
class ProjectTest : public Test {
protected:
    core::Project project() const { return must(core::Project::open(folder.path())); }
    // Passing std::nullopt gives a reader without a main document. All readers of one test share
    // the same links.
    DocumentReader reader(std::optional<SharedString> main = "main.tex") const {
        return DocumentReader(std::move(main), project(), links);
    }

    test::TemporaryFolder folder;
    std::shared_ptr<SharedLinks> links = std::make_shared<SharedLinks>();
};

using CompileJob = ProjectTest;

TEST_F(CompileJob, ReportsTheErrorsOfAChapterWhereTheyAre) {
    folder.write("thesis/main.tex", "\\documentclass{article}\n\\begin{document}\nHello.\n\\input{intro}\n"
                                    "\\end{document}\n");
    // The main document says \input{intro}, which is found beside it in thesis, yet the card must
    // name the file from the project root.
    folder.write("thesis/intro.tex", "First line.\n\\foo\n");
    folder.write(".quorbin/settings.json", R"({"mainDocument": "thesis/main.tex", "engine": "pdflatex"})");
    auto report = must(compile_project(project(), false));

    EXPECT_EQ(report.result.pdf_path, Path(".quorbin/build/main.pdf"));
    ASSERT_THAT(report.cards, Not(IsEmpty())) << report.result.standard_output;
    const auto& card = report.cards.front();
    EXPECT_EQ(card.kind, DiagnosticKind::Error);
    EXPECT_EQ(card.copy_text(), "thesis/intro.tex:2: Undefined control sequence: \\foo");
    // The command opens its line, so it starts at offset 0.
    EXPECT_EQ(card.site->command_start("\\foo"), 0u);
}

TEST_F(CompileJob, FallsBackToAnInstalledEngineAndUnsetSettings) {
    folder.write("main.tex", "\\documentclass{article}\\begin{document}Hi\\end{document}");
    // Settings that cannot be parsed count as unset, so the compile goes on with the main document
    // it finds and pdfLaTeX.
    folder.write(".quorbin/settings.json", "{ not json");
    auto report = must(compile_project(project(), false));
    EXPECT_TRUE(report.result.success) << report.result.standard_output;
    EXPECT_EQ(report.result.engine, core::TeXEngine::PdfLaTeX);
    EXPECT_THAT(report.lines, Contains(HasSubstr("This is pdfTeX")));
}

TEST_F(CompileJob, TheEngineIsWhatTheMainDocumentRequiresAsItIsEdited) {
    const std::string plain =
        "\\documentclass{article}\n\\input{preamble}\n\\begin{document}Hi\\end{document}\n";
    // The first "\begin" in the plain text is \begin{document}, so the addition lands at the end
    // of the preamble.
    auto with = [&](std::string_view added) {
        std::string text = plain;
        return text.insert(text.find("\\begin"), added);
    };
    // One cache serves all these compiles. Returning to the plain text after fontspec shows that
    // an engine remembered for an earlier text is not used for a new one.
    core::RequiredEngineCache engines;
    auto engine_for = [&](const std::string& main) {
        folder.write("main.tex", main);
        auto report = must(compile_project(project(), false, {}, [](const Path&) {}, engines));
        EXPECT_TRUE(report.result.success) << report.result.standard_output;
        return report.result.engine;
    };
    folder.write("preamble.tex", "\\usepackage{amsmath}\n");
    EXPECT_EQ(engine_for(plain), core::TeXEngine::PdfLaTeX);
    EXPECT_EQ(engine_for(with("\\usepackage{fontspec}\n")), core::TeXEngine::XeLaTeX);
    EXPECT_EQ(engine_for(plain), core::TeXEngine::PdfLaTeX);
    // A package in a comment is not loaded and must not change the engine.
    EXPECT_EQ(engine_for(with("% \\usepackage{fontspec}\n")), core::TeXEngine::PdfLaTeX);
    EXPECT_EQ(engine_for(with("\\directlua{}\n")), core::TeXEngine::LuaLaTeX);
    // Only the main document's own text counts, so what a file that it reads needs shows in the log.
    folder.write("preamble.tex", "\\usepackage{fontspec}\n");
    folder.write("main.tex", plain);
    // Success is not checked here, because fontspec refuses to run under pdfTeX.
    EXPECT_EQ(must(compile_project(
                       project(), false, {}, [](const Path&) {}, engines))
                  .result.engine,
              core::TeXEngine::PdfLaTeX);
}

TEST_F(CompileJob, WhileTheTextIsSavedTheBuildFolderIsTakenAndTheSavedTextIsCompiled) {
    // Before the save, the only file with a class is a draft; the save gives main.tex its own, and a line
    // that only the saved text has.
    folder.write("draft.tex", "\\documentclass{article}\\begin{document}Draft\\end{document}");
    folder.write("main.tex", "Notes.");
    // This is an aux file cut off in the middle of a label, as an interrupted run leaves it. TeX
    // reads the aux file at the start, so the open brace would upset the next compile.
    folder.write(".quorbin/build/main.aux", "\\relax\n\\newlabel{cut");
    core::RequiredEngineCache engines;
    bool held = false;
    auto report = must(compile_project(
        project(), false, {}, [](const Path&) {}, engines,
        [&]() -> Result<std::chrono::steady_clock::time_point> {
            auto lock = must(os::FileLock::open(folder / ".quorbin/build/.quorbin.lock"));
            // The compile already holds this lock, so a second attempt has to fail while the
            // callback runs.
            held = !must(lock.try_lock());
            EXPECT_FALSE(os::exists(folder / ".quorbin/build/main.aux"))
                << "the cut-off aux file is cleared first";
            folder.write("main.tex", "\\documentclass{article}\\begin{document}Saved\\end{document}");
            // The callback reports the moment at which the text was saved.
            return std::chrono::steady_clock::now();
        }));
    EXPECT_TRUE(held) << "the build folder is locked while the save lands";
    EXPECT_TRUE(report.result.success) << report.result.standard_output;
    // The name main.pdf, not draft.pdf, shows that the main document is chosen after the save.
    EXPECT_EQ(report.result.pdf_path, Path(".quorbin/build/main.pdf"));

    // A save that fails runs no tool, and leaves the folder to the next compile.
    std::filesystem::remove(folder / ".quorbin/build/main.log");
    auto refused = compile_project(
        project(), false, {}, [](const Path&) {}, engines,
        []() -> Result<std::chrono::steady_clock::time_point> { return fail("the disk is full"); });
    EXPECT_EQ(error_of(refused), "the disk is full");
    // The log was removed beforehand, so its absence proves that TeX did not run.
    EXPECT_FALSE(os::exists(folder / ".quorbin/build/main.log"));
    // This would not succeed if the failed save had left the build folder locked.
    EXPECT_TRUE(must(compile_project(project(), false)).result.success);
}

TEST_F(CompileJob, FailsWithoutAMainDocument) {
    // A file that is not .tex makes sure that the folder is not simply empty.
    folder.write("notes.txt", "");
    EXPECT_EQ(error_of(compile_project(project(), false)),
              "No main document: add a .tex file with \\documentclass");
}

TEST_F(CompileJob, StopsWhenAsked) {
    // The document leaves a file behind just before it loops for ever, so the stop comes while TeX runs.
    folder.write("main.tex",
                 "\\documentclass{article}\\newwrite\\started\\immediate\\openout\\started=looping.txt"
                 "\\immediate\\closeout\\started\\begin{document}\\loop\\iftrue\\repeat\\end{document}");
    std::stop_source stop;
    // The compile blocks until TeX ends, so it runs on a thread of its own while the test watches
    // for the file.
    auto compiling =
        std::async(std::launch::async, [&] { return compile_project(project(), false, stop.get_token()); });
    // The result is kept and checked only after the stop. Leaving the test here would destroy the
    // future, whose destructor waits for a compile that never ends.
    bool looping = test::eventually([&] { return os::exists(folder / ".quorbin/build/looping.txt"); });
    stop.request_stop();
    EXPECT_TRUE(looping);
    ASSERT_TRUE(test::eventually([&] { return compiling.wait_for(0s) == std::future_status::ready; }));
    auto stopped = compiling.get();
    ASSERT_FALSE(stopped);
    // A stop comes back as an error, but one that callers can tell from a failed compile.
    EXPECT_TRUE(os::is_cancelled(stopped.error())) << stopped.error().chain();
}

TEST(CompileStatus, ReadsLikeASentence) {
    CompileState state(false);
    EXPECT_EQ(state.status(), "");
    // With nothing running there is nothing to stop, and the call says so.
    EXPECT_FALSE(state.stop());

    // Builds a finished compile from diagnostic kinds and a duration. The running number keeps the
    // messages distinct.
    auto with = [&](std::vector<DiagnosticKind> kinds, int64_t milliseconds) {
        core::CompilationResult result;
        result.duration = std::chrono::milliseconds(milliseconds);
        for (auto kind : kinds)
            result.warnings.push_back({kind, fmt::format("message {}", result.warnings.size())});
        state.outcome = Outcome{std::make_shared<const core::logs::Report>(
            std::move(result), "", std::nullopt, std::span<const std::string>(), core::logs::Locator())};
        return state.status();
    };
    using enum DiagnosticKind;
    // Warnings alone do not change the sentence, and 987 ms rounds up to 1.0 s. Once there is an
    // error, the count of errors replaces the time, and bad boxes are not counted.
    EXPECT_EQ(with({Warning, Warning, Warning}, 987), "Compiled with pdflatex in 1.0 s");
    EXPECT_EQ(with({Error}, 10), "1 error");
    EXPECT_EQ(with({Error, BadBox, Error}, 10), "2 errors");
    // 1250 ms lies exactly between two tenths and gives 1.2, not 1.3.
    for (auto [milliseconds, seconds] :
         {std::pair{2345, "2.3"}, {1250, "1.2"}, {400, "0.4"}, {12000, "12.0"}})
        EXPECT_EQ(seconds_text(milliseconds), seconds);

    state.outcome = Outcome{SharedString("Saved a copy")};
    EXPECT_EQ(state.status(), "Saved a copy");
    // A running compile hides the earlier outcome, which is still set at this point.
    state.running = CompileState::Running{.task = Task<>()};
    EXPECT_EQ(state.status(), "Compiling…");
    // Stopping returns true because a compile was running; it also clears running and puts its own
    // message in place of the old outcome.
    EXPECT_TRUE(state.stop());
    EXPECT_EQ(state.status(), "Compile stopped");
    EXPECT_FALSE(state.running);
}

using Reader = ProjectTest;

TEST_F(Reader, ReadsUpToTheTextLimitInsideTheProject) {
    // The limit is 2 << 20, or 2,097,152 bytes, and is inclusive: this file just fits and one more
    // byte is refused.
    folder.write("full.tex", std::string(2 << 20, 'a'));
    folder.write("over.tex", std::string((2 << 20) + 1, 'a'));
    EXPECT_EQ(must(reader().read("full.tex")).size(), 2u << 20);
    EXPECT_EQ(error_of(reader().read("over.tex")), "too large to read as text");
    EXPECT_TRUE(reader().read("missing.tex").error().is_not_found());
    EXPECT_THAT(error_of(reader().read("../elsewhere.tex")), HasSubstr("outside the project"));
}

TEST_F(Reader, WalksTheDocument) {
    folder.write("main.tex", "\\input{a}\\include{b}");
    folder.write("a.tex", "");
    // b.tex is never written but must still be listed, since the document names it. The matcher
    // allows further entries.
    EXPECT_THAT(reader().files()->files, IsSupersetOf({Key("a.tex"), Key("b.tex"), Key("main.tex")}));
    EXPECT_FALSE(reader(std::nullopt).files());
}

// Sets up a finished build by hand: the sources are five seconds older than the aux file and the
// PDF, which share one time. Each test then moves a single thing away from this fresh state.
class Numbers : public ProjectTest {
protected:
    Numbers() {
        folder.write("main.tex", "\\input{chapter}");
        folder.write("chapter.tex", "x");
        pdf = folder.write(".quorbin/build/main.pdf", "%PDF");
        aux = folder.write(".quorbin/build/main.aux", "\\newlabel{eq:a}{{1}{1}}\n");
        for (const Path& source : {folder / "main.tex", folder / "chapter.tex"})
            at(source, -5s);
        at(aux, 0s);
        at(pdf, 0s);
    }

    /// Sets a file's time, relative to one moment of the test.
    void at(const Path& file, std::chrono::seconds offset) { must(os::set_modified(file, base + offset)); }

    // Given files hold the content that was compiled, so the check can compare text; without them
    // it has file times to go by.
    std::optional<latex::labels::Numbers> load(std::shared_ptr<const latex::DocumentFiles> files = {}) {
        return load_numbers_from(pdf, std::move(files), reader());
    }

    // One hour in the past, so offsets such as 61 s stay behind the present and a file rewritten
    // during a test is newer than the build.
    os::FileTime base = std::chrono::system_clock::now() - 1h;
    Path pdf;
    Path aux;
};

TEST_F(Numbers, AreFreshAfterACompile) {
    auto numbers = load();
    ASSERT_TRUE(numbers);
    EXPECT_FALSE(numbers->stale);
    // In \newlabel the first inner group is the number and the second is the page.
    EXPECT_EQ(numbers->labels->get("eq:a")->number, "1");
    EXPECT_TRUE(numbers->files->files.contains("chapter.tex"));
}

TEST_F(Numbers, GoStaleWithAnOlderAuxOrANewerSource) {
    // The aux file may be at most 60 s older than the PDF: 61 s is stale, 60 s is not.
    at(pdf, 61s);
    EXPECT_TRUE(load()->stale);
    at(pdf, 60s);
    EXPECT_FALSE(load()->stale);
    // The PDF is still at 60 s, so a chapter at 1 s is older than the PDF but newer than the aux
    // file. The sources are therefore measured against the aux file.
    at(folder / "chapter.tex", 1s);
    EXPECT_TRUE(load()->stale);
}

TEST_F(Numbers, GoStaleOnlyWhenTheContentOfTheCompiledFilesChanged) {
    // The content is read before anything changes, and so stands for what was compiled.
    auto files = std::make_shared<const latex::DocumentFiles>(*reader().files());
    at(folder / "chapter.tex", 10s);  // Touched, not changed.
    // By its time alone the chapter would count as newer, but its text is still "x".
    EXPECT_FALSE(load(files)->stale);
    folder.write("chapter.tex", "y");
    EXPECT_TRUE(load(files)->stale);
}

TEST_F(Numbers, NeedAnAuxFile) {
    std::filesystem::remove(aux);
    // Without an aux file there are no numbers at all, rather than stale ones, and the same holds
    // without a PDF.
    EXPECT_FALSE(load());
    EXPECT_FALSE(load_numbers_from(std::nullopt, {}, reader()));
}

}  // namespace
}  // namespace quorbin::application::compile
