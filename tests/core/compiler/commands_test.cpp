/*
 * Pins down what is settled before TeX starts: the engine a text calls for, the arguments that an
 * engine or latexmk is given, and the PATH in which programs are found. The engine is asked for
 * both through required_engine and through RequiredEngineCache, whose answers must not depend on
 * what it was asked earlier. Scripts in temporary folders play the installed programs and the
 * login shell, with PATH and SHELL pointed at them.
 */
#include "core/compiler/engine.h"
#include "core/compiler/latexmk.h"
#include "core/env.h"
#include "os/system.h"
#include "support/strings.h"
#include "testing/processes.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

namespace quorbin::core {
namespace {

TEST(Engine, IsChosenByTheDocumentAndByWhatIsInstalled) {
    // In the second text the % hides a closing brace, so the package list runs on to the next line
    // and luacode counts; it outweighs \setmainfont, which alone asks for xelatex. In the third,
    // fontspecx must not pass for fontspec.
    for (const auto& [document, name] : std::vector<std::pair<std::string, std::string>>{
             {"\\usepackage[x]{inputenc,fontspec}", "xelatex"},
             {"\\setmainfont{a}\\usepackage{a, % b}\n luacode}", "lualatex"},
             {"\\usepackage{fontspecx}\\setsansfont{a} \\% \\directlua", ""},
         })
        EXPECT_EQ(required_engine(document), TeXEngine::from_name(name)) << document;

    test::TemporaryFolder bin;
    test::ScopedVariable path("PATH", bin.path());
    EXPECT_EQ(TeXEngine::default_for("\\babelfont"), std::nullopt);
    // The scripts pile up in bin, so a new one must beat those already there, and the array has to
    // run from the least wanted engine to the most wanted. In the third round tectonic, lualatex
    // and pdflatex are present and pdflatex wins.
    for (auto better : {"tectonic", "lualatex", "pdflatex", "xelatex"}) {
        test::write_script(bin / better, "");
        EXPECT_EQ(TeXEngine::default_for("\\babelfont")->name(), better);
    }
}

TEST(Engine, RequiredByAnEditedDocumentIsWhatTheWholeTextRequires) {
    const std::string plain = "\\documentclass{book}\n\\usepackage{amsmath}\n\\input{preamble}\n"
                              "\\begin{document}\nSee the font spec, in lua.\n\\end{document}\n";
    // Changes the first match in a copy of the text. A `from` that the text lacks makes replace
    // throw, so a mistyped case cannot pass as an unedited text.
    const auto with = [](std::string text, std::string_view from, std::string_view to) {
        return text.replace(text.find(from), from.size(), to);
    };
    std::string crlf = plain;
    // The insertion pushes the newline one place on, hence the step of two: with a newline at 1,
    // the return lands at 1, the newline at 2, and the search resumes at 3. A step of one would
    // find the same newline for ever.
    for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    // Each edit is asked about after the text before it, which is asked about once more afterwards.
    for (const auto& [before, edited, name] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {plain, with(plain, "{amsmath}", "{amsmath,fontspec}"), "xelatex"},
             {plain, with(plain, "\\input{preamble}", "% !TEX program = xelatex\n\\input{preamble}"), ""},
             {plain, with(plain, "\\input{preamble}", "% \\usepackage{fontspec}"), ""},
             {plain, with(plain, "\\input{preamble}", "\\input{preamble}\\usepackage{unicode-math}"),
              "xelatex"},
             {plain, with(plain, "font spec", "fontspec"), ""},
             {plain, with(plain, "\\documentclass", "\\directlua{}\\documentclass"), "lualatex"},
             {plain, with(plain, "\\end{document}\n", "\\end{document}\n\\setmainfont"), "xelatex"},
             {plain, with(plain, "in lua.", "in \\usepackage{lua-ul}."), "lualatex"},
             {plain, "onchar =" + plain, "lualatex"},
             {plain, plain + "x", ""},
             {plain, "", ""},
             {plain, crlf, ""},
             {crlf, with(crlf, "{amsmath}", "{amsmath,\r\n  unicode-math}"), "xelatex"},
             {crlf, with(crlf, "{amsmath}", "{amsmath}% unicode-math"), ""},
             {crlf, with(crlf, "{amsmath}", "{amsmath,%\r\nunicode-math}"), "xelatex"},
         }) {
        RequiredEngineCache cache;
        EXPECT_EQ(cache.required_engine(before), std::nullopt);
        EXPECT_EQ(cache.required_engine(edited), TeXEngine::from_name(name)) << edited;
        EXPECT_EQ(required_engine(edited), TeXEngine::from_name(name)) << edited;
        // Going back is an edit too. It takes the requirement out again, so an answer kept from
        // the edited text would show here.
        EXPECT_EQ(cache.required_engine(before), std::nullopt) << edited;
    }
    // The words that a requirement needs, made whole by an edit within them or beside them.
    RequiredEngineCache cache;
    for (const auto& [text, name] : std::vector<std::pair<std::string, std::string>>{
             {"\\usepackage{font}", ""},
             {"\\usepackage{fontspec}", "xelatex"},
             {"\\usepackage{font spec}", ""},
             {"\\usepackage{fontspec}", "xelatex"},
             {"\\usepackage{lua lua}", ""},
             {"\\usepackage{lua-ul lua}", "lualatex"},
             {"\\directlu", ""},
             {"\\directlua", "lualatex"},
             {"char=", ""},
             {"onchar=", "lualatex"},
         })
        EXPECT_EQ(cache.required_engine(text), TeXEngine::from_name(name)) << text;
}

TEST(Engine, CommandLinesCarryTheOptions) {
    // This name starts like an option, so the expected lines carry it as ./--lua=s.tex, while
    // p.tex goes as it is.
    TeXJob plain{"--lua=s.tex", "job", "/b"};
    TeXJob full{"p.tex", "p", "/b", {true, true, true, true}};
    auto line = [](TeXEngine engine, const TeXJob& job) { return join(engine.args(job), " "); };
    std::string quiet = "-interaction=nonstopmode -file-line-error ";
    EXPECT_EQ(line(TeXEngine::LuaLaTeX, plain),
              quiet + "-output-directory=/b -jobname=job -no-shell-escape ./--lua=s.tex");
    EXPECT_EQ(line(TeXEngine::XeLaTeX, full),
              quiet + "-output-directory=/b -jobname=p -halt-on-error -synctex=1 -shell-escape "
                      R"(\PassOptionsToPackage{draft}{graphicx}\input{p.tex})");
    EXPECT_EQ(line(TeXEngine::Tectonic, plain),
              "--keep-logs --keep-intermediates --outdir /b -Z continue-on-errors ./--lua=s.tex");
    // Stopping at the first error shows here as the absence of -Z continue-on-errors, and draft
    // leaves no trace.
    EXPECT_EQ(line(TeXEngine::Tectonic, full),
              "--keep-logs --keep-intermediates --outdir /b --synctex -Z shell-escape p.tex");

    test::TemporaryFolder folder;
    auto latexmk = [&](const TeXJob& job) {
        return join(Latexmkrc::find(folder.path())->args(TeXEngine::XeLaTeX, job), " ");
    };
    // latexmk reads .latexmkrc when there are both.
    folder.write(".latexmkrc", "# $pdf_mode = 5;\nif ($pdf_mode == 1) {}");
    // With both files present -pdfxe is added, because .latexmkrc mentions $pdf_mode only in a
    // comment and a comparison. Once that file is gone, the assignment in this one counts and the
    // engine's flag is left out.
    folder.write("latexmkrc", "$pdf_mode = 5;");
    EXPECT_EQ(latexmk(plain), quiet + "-outdir=/b -auxdir=/b -jobname=job -pdfxe -f "
                                      "-latexoption=-no-shell-escape ./--lua=s.tex");
    std::filesystem::remove(folder / ".latexmkrc");
    EXPECT_EQ(latexmk(full), quiet + "-outdir=/b -auxdir=/b -jobname=p -halt-on-error -synctex=1 "
                                     "-latexoption=-shell-escape "
                                     R"(-usepretex=\PassOptionsToPackage{draft}{graphicx} p.tex)");
}

TEST(FixPath, AppendsWhatTheLoginShellKnows) {
    test::TemporaryFolder folder;
    // The greeting stands for what a profile may print, which must not end up in the PATH. The
    // script evaluates its second argument as the command.
    test::ScopedVariable shell(
        "SHELL", test::write_script(folder / "sh", "echo Welcome; PATH=/tex:/usr/bin; eval \"$2\""));
    // The repeated /mine is to appear once, and the shell's /usr/bin is to be recognised as the
    // /usr/bin/ already listed.
    test::ScopedVariable path("PATH", "/usr/bin/:/mine:/mine");
    test::ScopedVariable home("HOME", "/h");
    env::fix_path();
    EXPECT_THAT(*os::environment_variable("PATH"),
                testing::MatchesRegex("/usr/bin/:/mine:/tex:/Library/TeX/texbin:/opt/homebrew/bin:/usr/local/"
                                      "bin:/bin:.*/h/.cargo/bin:/h/bin"));

    // SHELL still points at this file. A shell that hangs has to be given up on, and the line it
    // printed before that is no answer.
    test::write_script(folder / "sh", "echo /early; sleep 1000");
    EXPECT_EQ(env::login_shell_path(), std::nullopt);
}

}  // namespace
}  // namespace quorbin::core
