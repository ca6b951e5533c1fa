/*
 * Runs whole compiles through compile_with and checks the result, the files left in the build
 * folder and the notices marked [quorbin]. One group of tests uses the installed TeX programs; the
 * other puts small shell scripts in their place, to produce failures, signals and delays at will.
 * Much of it turns on the earlier PDF and SyncTeX file, which are set aside under .prev names
 * while a compile runs and come back when it yields no PDF. A lock on the build folder tells a
 * running compile from an interrupted one.
 */
#include "core/compiler/compile.h"
#include "core/compiler/output_folder.h"
#include "os/files.h"
#include "os/process.h"
#include "os/search_path.h"
#include "support/strings.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace quorbin::core {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using test::error_of;
using test::must;

// Tests change `main` and `options` between compiles. The build folder lasts as long as the test,
// so a second compile meets the auxiliary files of the first unless the test removes them.
class Compile : public Test {
protected:
    void write_main(std::string_view preamble, std::string_view body) {
        root.write(main,
                   fmt::format("\\documentclass{{article}}{}\n\\begin{{document}}\n{}\n\\end{{document}}\n",
                               preamble, body));
    }

    // An error here means that there is no result at all, as when the engine is missing or the
    // compile is cancelled. Mistakes that TeX finds come inside a CompilationResult instead, so
    // compile() can unwrap this even for a document that fails.
    Result<CompilationResult> attempt(TeXEngine engine = TeXEngine::PdfLaTeX, std::stop_token stop = {}) {
        return compile_with(root / main, build, engine, options, stop);
    }

    CompilationResult compile(TeXEngine engine = TeXEngine::PdfLaTeX) { return must(attempt(engine)); }

    test::TemporaryFolder root;
    Path main = "main.tex";
    // Built from `root`, so it must be declared after it: members are initialised in the order of
    // their declaration.
    Path build = root / ".quorbin/build";
    CompileOptions options{.synctex = true};
};

class RealTeX : public Compile {
protected:
    RealTeX() {
        root.write("refs.bib", "@book{k, author={Ada Lovelace}, title={Notes}, year=1843, publisher={T}}");
    }
};

TEST_F(RealTeX, RunsBibtexOnlyWhenItsInputsChange) {
    main = "-my thesis.tex";
    // The citation stands in the included chapter, so it is recorded in chapters/a.aux and reached
    // from main's .aux through \@input. The chapter's own .aux also needs a chapters folder inside
    // the build folder.
    write_main("", R"(See \ref{a}.\include{chapters/a}\bibliographystyle{plain}\bibliography{refs})");
    root.write("chapters/a.tex", R"(\section{A}\label{a}\cite{k})");
    auto first = compile();
    EXPECT_TRUE(first.success && first.synctex_path) << first.standard_output;
    EXPECT_THAT(first.warnings, IsEmpty());
    EXPECT_EQ(first.pdf_path, build / "-my thesis.pdf");

    // Nothing has changed since the first compile, so neither bibtex nor an extra pass may run;
    // either would leave a [quorbin] line.
    EXPECT_THAT(compile().standard_output, Not(HasSubstr("[quorbin]")));
    // The contents stay the same: a different modification time is enough to call for bibtex
    // again.
    must(os::set_modified(root / "refs.bib", os::FileTime(24h)));
    EXPECT_THAT(compile().standard_output,
                AllOf(HasSubstr("\n[quorbin] bibtex\n"), HasSubstr("\n[quorbin] 1 extra LaTeX pass(es)\n")));
}

TEST_F(RealTeX, BibtexFindsFilesNamedFromTheDocumentsFolder) {
    // The job name must lose just the final .tex. Cut at the first dot it would be v1, and
    // v1.2.bbl would not be found below.
    main = "my thesis/v1.2.tex";
    // ../refs is meant from the folder of the document, not from the build folder that holds the
    // .aux naming it.
    write_main("", R"(\include{chapters/a}\bibliographystyle{plain}\bibliography{../refs})");
    root.write("my thesis/chapters/a.tex", R"(\cite{k})");
    auto result = compile();
    EXPECT_THAT(result.warnings, IsEmpty()) << result.standard_output;
    EXPECT_THAT(root.read(build / "v1.2.bbl"), HasSubstr("Lovelace"));
}

TEST_F(RealTeX, RunsBiberUntilTheDocumentChangesToBibtex) {
    write_main(R"(\usepackage{biblatex}\addbibresource{refs.bib})", R"(\cite{k}\printbibliography)");
    auto result = compile();
    EXPECT_TRUE(result.success) << result.standard_output;
    EXPECT_THAT(result.warnings, IsEmpty());
    EXPECT_THAT(root.read(build / "main.bbl"), HasSubstr("Lovelace"));

    // The build folder still holds what biblatex and biber wrote for the earlier text, and those
    // files must not disturb a document that now uses bibtex.
    write_main("", R"(Text\cite{k}\bibliographystyle{plain}\bibliography{refs})");
    result = compile();
    EXPECT_TRUE(result.success) << result.standard_output;
    EXPECT_THAT(result.warnings, IsEmpty());
}

TEST_F(RealTeX, RecoversFromTheHalfWrittenFilesOfAKilledRun) {
    write_main("", R"(\tableofcontents\include{chapters/a})");
    root.write("chapters/a.tex", "Text");
    root.write(build / "main.aux", "\\@input{chapters/a.aux}\n");
    // The label is cut inside its braces, and main.aux leads TeX to this file. Read as it is, it
    // would be an error in a document that has none.
    root.write(build / "chapters/a.aux", "\\newlabel{x}{{1}{");
    root.write(build / "main.toc", "\\contentsline {sec");
    // Makes the test strict: an error caused by the broken files would end the run rather than be
    // passed over.
    options.stop_on_first_error = true;
    auto result = compile();
    EXPECT_TRUE(result.success) << result.standard_output;
}

TEST_F(RealTeX, EveryEngineLocatesErrorsAndStillGivesItsPdf) {
    write_main("", R"(\input{sub/a})");
    root.write("sub/a.tex", "Text\n\\undefined\n");
    // A draft is given to the engine as TeX code that inputs the document, and the errors must
    // name their file and line all the same.
    options.draft = true;
    for (TeXEngine engine : {TeXEngine::PdfLaTeX, TeXEngine::XeLaTeX, TeXEngine::LuaLaTeX}) {
        // Each engine starts from an empty build folder, so the PDF checked below is its own and
        // no auxiliary file of another engine is read.
        must(os::remove_all(build));
        auto result = compile(engine);
        EXPECT_THAT(
            result.errors,
            ElementsAre(TeXError{.message = "Undefined control sequence.", .file = "./sub/a.tex", .line = 2}))
            << result.standard_output;
        EXPECT_TRUE(!result.success && result.pdf_path) << engine.name();
    }
}

TEST_F(RealTeX, AMessageBrokenInsideACharacterKeepsItsLine) {
    // TeX breaks its log lines after 79 bytes. "Package p Warning: " takes 19 and the x is the
    // 20th, so the two-byte characters start at odd positions and one of them covers bytes 79 and
    // 80. Without the x the break would fall between two characters.
    auto text = "x" + repeat("é", 60);
    write_main("", "Text\\PackageWarning{p}{\\detokenize{" + text + "}}");
    EXPECT_THAT(compile().warnings,
                ElementsAre(TeXError{DiagnosticKind::Warning, text + " on input line 3.", "./main.tex", 3}));
}

TEST_F(RealTeX, ALatexmkrcIsOnlyReadWithShellEscape) {
    write_main("", "Text");
    // A latexmkrc is Perl that latexmk executes, so the file made by this command is the proof
    // that it was read.
    root.write("latexmkrc", "system('touch was-read');");
    EXPECT_THAT(compile().standard_output, StartsWith("[quorbin] latexmkrc ignored: it can run commands, so "
                                                      "it is read only when shell escape is on\n"));
    EXPECT_FALSE(os::exists(root / "was-read"));

    options.shell_escape = true;
    auto result = compile();
    EXPECT_THAT(result.standard_output,
                StartsWith("[quorbin] building with latexmk, which reads latexmkrc\n"));
    EXPECT_TRUE(result.success && os::exists(root / "was-read")) << result.standard_output;

    // Of the two, what the program says and checks is about the one that latexmk runs.
    root.write(".latexmkrc", "system('touch dot-was-read');");
    // Left over from the compile before. It has to go, or its presence at the end would say
    // nothing about which file was read this time.
    must(os::remove_file(root / "was-read"));
    EXPECT_THAT(compile().standard_output,
                StartsWith("[quorbin] building with latexmk, which reads .latexmkrc\n"));
    EXPECT_TRUE(os::exists(root / "dot-was-read"));
    EXPECT_FALSE(os::exists(root / "was-read"));
}

TEST_F(RealTeX, NoRunOfTheEngineMayRunCommandsUnlessShellEscapeIsOn) {
    // 0 when nothing may run, 1 when anything may, 2 for the distribution's list of programs.
    write_main("\\usepackage{shellesc}", "\\typeout{escape=\\the\\ShellEscapeStatus}Text");
    for (TeXEngine engine : {TeXEngine::PdfLaTeX, TeXEngine::XeLaTeX, TeXEngine::LuaLaTeX}) {
        options.shell_escape = false;
        // The option has to be given outright: a distribution that allows its list of programs by
        // default would show 2 here.
        EXPECT_THAT(compile(engine).standard_output, HasSubstr("escape=0")) << engine.name();
        options.shell_escape = true;
        EXPECT_THAT(compile(engine).standard_output, HasSubstr("escape=1")) << engine.name();
    }

    // Through latexmk, every run, including the ones that it repeats on its own.
    root.write("latexmkrc", "");
    // The reference and the table of contents are settled only by a later run, which makes latexmk
    // repeat the engine.
    write_main("\\usepackage{shellesc}",
               "\\typeout{escape=\\the\\ShellEscapeStatus}\\label{a}\\ref{a}\\tableofcontents\\section{A}");
    // shell_escape is still on from the last round of the loop, and without it the latexmkrc would
    // be ignored and latexmk not used.
    auto result = compile();
    // A run prints its banner once and the status once, so equal counts mean that no run went
    // without the option. The check for at least two makes sure that there was a repeated run to
    // judge.
    EXPECT_EQ(count_occurrences(result.standard_output, "escape=1"),
              count_occurrences(result.standard_output, "This is pdfTeX"))
        << result.standard_output;
    EXPECT_GE(count_occurrences(result.standard_output, "escape=1"), 2) << result.standard_output;
}

/// With shell scripts as the only TeX programs. They find the job's outputs at $job.pdf and so on.
class StandInTeX : public Compile {
protected:
    StandInTeX() {
        write_main("", "");
        root.write(build / "main.pdf", "earlier");
        root.write(build / "main.synctex.gz", "earlier");
        // These are looked up in the real PATH, so this has to come before the variable is
        // replaced. Apart from them, the scripts have the shell's built-in commands and what a
        // test installs.
        for (auto tool : {"sleep", "dirname"})
            must(os::create_link(os::find_in_path(tool).value(), bin / tool));
        path.emplace("PATH", bin.path());
    }

    // $job is relative, which works because the tools run in the document's folder. Installing a
    // name again replaces its script.
    void install(std::string_view name, std::string body) {
        test::write_script(bin / name, "job=.quorbin/build/main\n" + body);
    }

    void expect_earlier_output() {
        for (std::string name : {"main.pdf", "main.synctex.gz"}) {
            EXPECT_EQ(root.read(build / name), "earlier");
            EXPECT_FALSE(os::exists(build / (name + ".prev")));
        }
    }

    // Matches a list of exactly one error that has this message and neither file nor line.
    static auto only_error(std::string message) {
        return ElementsAre(TeXError{.message = std::move(message)});
    }

    test::TemporaryFolder bin;
    // Optional so that the constructor can set it last; a plain member would replace PATH before
    // the constructor's body looks up its tools.
    std::optional<test::ScopedVariable> path;
};

TEST_F(StandInTeX, NeedsADocumentAndAnEngine) {
    EXPECT_EQ(error_of(attempt()), "pdflatex is not installed or not in PATH");
    main = "none.tex";
    // The engine is still missing as well, so this also shows that the document is checked first.
    EXPECT_EQ(error_of(attempt()), fmt::format("entry point {} does not exist", root / main));
}

TEST_F(StandInTeX, RerunsEndAfterFourPasses) {
    // The log asks for another run every time, and every run adds an x to the PDF. Four runs leave
    // xxxx, with nothing of the earlier PDF in front, because that was moved away before the
    // first.
    install("pdflatex", "echo 'Rerun to get it' > $job.log; printf x >> $job.pdf; echo said");
    EXPECT_EQ(compile().standard_output, "said\n\n[quorbin] 3 extra LaTeX pass(es)\nsaid\n");
    EXPECT_EQ(root.read(build / "main.pdf"), "xxxx");
    EXPECT_FALSE(os::exists(build / "main.pdf.prev"));
}

TEST_F(StandInTeX, ARunWithoutAPdfBringsTheEarlierOneBack) {
    install("pdflatex", "echo partial > $job.synctex.gz");
    EXPECT_THAT(compile().errors,
                only_error("pdflatex exited with status exit status: 0 without producing a PDF"));
    // The message comes on the error output, with no log to read, and the signal leaves no exit
    // code to report.
    install("pdflatex", "echo '! Out of luck' >&2; kill -9 $$");
    auto result = compile();
    EXPECT_THAT(result.errors, only_error("Out of luck"));
    EXPECT_FALSE(result.success || result.exit_code || result.log_path);
    expect_earlier_output();
}

TEST_F(StandInTeX, AFailedRunThatLeftItsPdfIsNotSaidToHaveLeftNone) {
    // The counterpart of the test above: a PDF is there, so the message gives the status alone.
    install("pdflatex", "printf x > $job.pdf; exit 12");
    auto result = compile();
    EXPECT_THAT(result.errors, only_error("pdflatex exited with status exit status: 12"));
    EXPECT_FALSE(result.success);
}

TEST_F(StandInTeX, AKilledCompileLeavesTheLastGoodPdf) {
    const std::string good = "%PDF-1.5 good\n%%EOF\n";
    const std::string partial = "%PDF-1.5 the beginning";
    struct Case {
        std::optional<std::string> left;  // What the killed compile wrote, if anything.
        std::string shown;
    };
    // Whether the file left behind is whole is told by its %%EOF, with or without a newline after
    // it. The first two cases go back to the good PDF; the third keeps the new one and drops the
    // one set aside.
    for (const auto& [left, shown] : {Case{partial, good}, Case{std::nullopt, good},
                                      Case{"%PDF-1.5 new\n%%EOF", "%PDF-1.5 new\n%%EOF"}}) {
        root.write(build / "main.pdf.prev", good);
        root.write(build / "main.synctex.gz.prev", "earlier");
        std::ignore = os::remove_file(build / "main.pdf");
        if (left)
            root.write(build / "main.pdf", *left);
        {
            // The lock is what marks a compile as running. It is let go at the end of this block,
            // and the same call made after it does recover.
            auto lock = must(lock_output_folder(build, {}));
            recover_interrupted_compile(build / "main.pdf");
            EXPECT_TRUE(os::exists(build / "main.pdf.prev")) << "a running compile's outputs stay aside";
        }
        recover_interrupted_compile(build / "main.pdf");
        EXPECT_EQ(root.read(build / "main.pdf"), shown);
        for (std::string name : {"main.pdf", "main.synctex.gz"})
            EXPECT_FALSE(os::exists(build / (name + ".prev")));
    }

    // The next compile, when it makes no PDF, comes back to the good one too.
    root.write(build / "main.pdf.prev", good);
    root.write(build / "main.pdf", partial);
    install("pdflatex", "kill -9 $$");
    // The good PDF has to be recovered before this compile sets anything aside, or the partial one
    // would take its place under the .prev name.
    EXPECT_FALSE(compile().success);
    EXPECT_EQ(root.read(build / "main.pdf"), good);
    EXPECT_FALSE(os::exists(build / "main.pdf.prev"));
}

TEST_F(StandInTeX, TheNewPdfIsHandedOnWholeAfterTheLastRunAndBeforeTheEarlierOneGoes) {
    struct Case {
        std::string script;
        std::optional<std::string> handed;  // What the PDF held when it was handed on, if it was.
    };
    // The first run finds no PDF, since the earlier one is aside, so it writes "first" and asks
    // for another run. The second finds that PDF, writes "last" and empties the log, which ends
    // the passes.
    const std::string rerun =
        "if [ -e $job.pdf ]; then printf '%%PDF last\\n%%%%EOF\\n' > $job.pdf; : > $job.log; "
        "else printf '%%PDF first\\n%%%%EOF\\n' > $job.pdf; echo 'Rerun to get' > $job.log; fi";
    for (const auto& [script, handed] :
         {Case{rerun, "%PDF last\n%%EOF\n"}, Case{"printf '%%PDF cut' > $job.pdf", std::nullopt},
          Case{"printf '%%PDF cut' > $job.pdf; kill -9 $$", std::nullopt}}) {
        SCOPED_TRACE(script);
        root.write(build / "main.pdf", "earlier");
        install("pdflatex", script);
        std::vector<std::string> seen;
        must(compile_with(root / main, build, TeXEngine::PdfLaTeX, options, {}, [&](const Path& pdf) {
            EXPECT_EQ(pdf, build / "main.pdf");
            EXPECT_TRUE(os::exists(build / "main.pdf.prev")) << "the earlier PDF is still aside";
            seen.push_back(root.read(pdf));
        }));
        // Compares the number of calls along with the contents: a PDF handed on after the first
        // run as well would be a second element.
        EXPECT_EQ(seen, handed ? std::vector{*handed} : std::vector<std::string>());
    }
}

TEST_F(StandInTeX, CancellingEndsTheToolsAndCleansUp) {
    // The sleep is a child of the script, so stopping the script alone would leave it running. Its
    // process id goes to a file for the test to follow.
    install("pdflatex", "echo partial > $job.pdf; sleep 1000 & echo $! > helper; wait");
    std::jthread compiler(
        [&](std::stop_token stop) { EXPECT_EQ(error_of(attempt(TeXEngine::PdfLaTeX, stop)), "cancelled"); });
    int helper = test::process_id_in(root / "helper");
    // Assigning an empty jthread asks the old one to stop and then joins it, so the compile has
    // returned before the checks below.
    compiler = {};
    EXPECT_TRUE(test::process_ends(helper));
    expect_earlier_output();
}

TEST_F(StandInTeX, WaitsForAnotherCompileAndCountsTheWait) {
    install("pdflatex", ": > $job.pdf");
    std::optional lock = must(lock_output_folder(build, {}));
    auto waiting = std::async(std::launch::async, [&] { return compile(); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    // A compile that waits has not touched the outputs yet: they are set aside only under the
    // lock.
    expect_earlier_output();
    // The lock is in an optional so that it can be let go here; held any longer, it would keep
    // get() waiting.
    lock.reset();
    auto result = waiting.get();
    EXPECT_TRUE(result.success);
    EXPECT_GE(result.duration, 100ms) << "the time it waited for the other compile is its own";
}

TEST_F(StandInTeX, NamesAMissingBibliographyTool) {
    install("pdflatex", ": > $job.pdf");
    // The file includes itself ahead of its \bibdata, so a search that followed each \@input
    // afresh would not get to that line.
    root.write(build / "main.aux", repeat("\\@input{main.aux}\n", 100) + "\\bibdata{refs}\n");
    EXPECT_THAT(compile().errors, only_error("bibtex is not installed, so the bibliography was not built."));
    root.write(build / "main.aux", "");
    // A .bcf alone does not call for biber. It does below, once the log names biblatex and asks
    // for it, and the version in the message is taken from there.
    root.write(build / "main.bcf", "");
    EXPECT_TRUE(compile().success);
    root.write(build / "main.log", "Package: biblatex 2022/07/12 v3.18b x\nPlease (re)run Biber");
    EXPECT_THAT(compile().errors, only_error("biber is not installed, so the bibliography was not built. "
                                             "biblatex 3.18b with backend=biber needs it."));
}

TEST_F(StandInTeX, NoticesWhenTectonicCallsForBiber) {
    test::TemporaryFolder temporary;
    test::ScopedVariable variable("TMPDIR", temporary.path());
    // The log asks for another run, yet no extra pass may follow with Tectonic; one would leave
    // its notice in the output, which has to be empty.
    install("tectonic", ": > $job.pdf; echo 'Rerun to get it' > $job.log");
    auto plain = compile(TeXEngine::Tectonic);
    EXPECT_TRUE(plain.success && plain.standard_output.empty());
    // The test installs no tectonic-biber, so the compile itself has to catch this call and report
    // the missing program.
    install("tectonic", ": > $job.pdf; tectonic-biber");
    EXPECT_THAT(compile(TeXEngine::Tectonic).errors,
                only_error("biber is not installed, so the bibliography was not built. biblatex with "
                           "backend=biber needs it."));
    EXPECT_THAT(must(os::list_folder(temporary.path())), IsEmpty());
}

}  // namespace
}  // namespace quorbin::core
