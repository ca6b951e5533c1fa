/*
 * Decides whether a project's own latexmkrc makes latexmk run in place of the engine, and builds
 * latexmk's command line for that case. latexmk_build looks for the file and returns a choice, a
 * note on why the file is passed over, or neither if there is nothing to say. The args of the
 * chosen Latexmkrc then turn the job into switches.
 */
#include "core/compiler/latexmk.h"

#include "os/files.h"
#include "os/search_path.h"
#include "support/regex.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::core {

namespace {

bool assigns_pdf_mode(std::string_view line) {
    // The last class keeps comparisons out: `$pdf_mode = 4;` matches, while `$pdf_mode == 4` and
    // `$pdf_mode =~ /4/` do not.
    static const Regex assignment(R"(\$pdf_mode\s*=[^=~])");
    return assignment.is_match(line.substr(0, line.find('#')));
}

const char* mode_switch(TeXEngine engine) {
    switch (engine) {
    case TeXEngine::XeLaTeX: return "-pdfxe";
    case TeXEngine::LuaLaTeX: return "-pdflua";
    default: return "-pdf";
    }
}

}  // namespace

std::optional<Latexmkrc> Latexmkrc::find(const Path& folder) {
    // latexmk runs the first of the two that it finds, in this order.
    auto path = folder / (os::is_file(folder / ".latexmkrc") ? ".latexmkrc" : "latexmkrc");
    // With neither file there, the path is latexmkrc and the read fails, which counts as no
    // configuration.
    auto text = os::read_file(path);
    if (!text)
        return std::nullopt;
    return Latexmkrc{path, std::ranges::any_of(lines(*text), assigns_pdf_mode)};
}

std::vector<std::string> Latexmkrc::args(TeXEngine engine, const TeXJob& job) const {
    auto output = job.output_folder.string();
    std::vector<std::string> arguments{"-interaction=nonstopmode", "-file-line-error", "-outdir=" + output,
                                       "-auxdir=" + output, "-jobname=" + job.name};
    if (!sets_pdf_mode)
        arguments.push_back(mode_switch(engine));
    // Without -f latexmk gives up after a run with errors, and the later runs that settle
    // references are not made.
    if (!job.options.stop_on_first_error)
        arguments.push_back("-f");
    append_switches(arguments, job.options);
    // So that it reaches every run of the engine, whichever latexmk makes.
    arguments.push_back("-latexoption=" + shell_escape_switch(job.options));
    if (job.options.draft)
        arguments.push_back(fmt::format("-usepretex={}", draft_prelude));
    arguments.push_back(as_file_argument(job.document));
    return arguments;
}

LatexmkBuild latexmk_build(TeXEngine engine, const Path& folder, const CompileOptions& options) {
    auto rc = Latexmkrc::find(folder);
    if (!rc || engine == TeXEngine::Tectonic)
        return {};
    auto name = rc->path.filename();
    // Only `note` is set here, so `choice` stays empty and latexmk does not replace the engine.
    if (!options.shell_escape)
        return {.note = fmt::format(
                    "[quorbin] {} ignored: it can run commands, so it is read only when shell escape is on\n",
                    name)};
    auto program = os::find_in_path("latexmk");
    if (!program)
        return {.note = fmt::format("[quorbin] {} ignored: latexmk is not installed\n", name)};
    return {LatexmkBuild::Choice{*program, *rc},
            fmt::format("[quorbin] building with latexmk, which reads {}\n", name)};
}

}  // namespace quorbin::core
