/*
 * Runs a TeX engine on one document in a locked output folder and turns what it leaves there into
 * a CompilationResult. The overloads that take paths end in the one that takes a BuildFolder,
 * which sets the earlier PDF aside, drives a Build and then keeps the new PDF or lets the earlier
 * one return. Build holds the latest run's output and the transcripts. It makes a single run, or a
 * first pass, a bibliography step and reruns, and reads its diagnostics from the log afterwards.
 */
#include "core/compiler/compile.h"

#include "core/compiler/bibliography.h"
#include "core/compiler/latexmk.h"
#include "core/compiler/log_parser.h"
#include "core/compiler/output_folder.h"
#include "core/compiler/tool.h"
#include "os/files.h"
#include "support/log.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::core {

namespace {

// The pass after the bibliography counts too, so run_passes starts the engine at most four times.
constexpr int most_extra_passes = 3;
constexpr std::string_view pdf_extension = ".pdf";
constexpr std::string_view synctex_extension = ".synctex.gz";
constexpr std::string_view log_extension = ".log";

bool needs_rerun(std::string_view log) {
    constexpr std::array<std::string_view, 4> requests{"Rerun to get", "Label(s) may have changed",
                                                       "Please rerun LaTeX", biber_request};
    return std::ranges::any_of(requests, [&](std::string_view request) { return log.contains(request); });
}

std::optional<Path> if_file(Path path) {
    return os::is_file(path) ? std::optional(std::move(path)) : std::nullopt;
}

/// The runs of one compile, and what they come to.
class Build {
public:
    // The note opens the transcript, ahead of the first run's output. `files` is held by reference
    // and must outlive the build.
    Build(const JobFiles& files, os::Command command, std::string note, std::stop_token stop)
        : files_(files), command_(std::move(command)), stop_(std::move(stop)), out_(std::move(note)) {}

    /// For a program that repeats itself as needed.
    Result<> run_once() {
        TRY(pass());
        transcribe_latest();
        return {};
    }

    Result<> run_tectonic() {
        auto stand_in = BiberStandIn::install();
        if (stand_in)
            command_.environment = stand_in->path_env();
        TRY(run_once());
        if (stand_in && stand_in->ran())
            missing_tool_ = BibTool::Biber;
        return {};
    }

    Result<> run_passes() {
        TRY(run_once());
        if (is_hopeless())
            return {};
        // Marks where the first run's text ends. With 1000 characters so far, 200 from the
        // bibliography tool and 900 from the last pass, diagnose reads from 1000 on.
        const auto first_out = out_.size();
        int extra_passes = 0;
        auto bibliography = TRY(run_bibliography(files_, stop_));
        missing_tool_ = bibliography.missing;
        if (bibliography.transcript) {
            out_ += *bibliography.transcript;
            ++extra_passes;
            TRY(pass());
        }
        // Each pass writes the log anew, so it is read again before every decision. After a
        // bibliography at most two rounds remain.
        while (!is_hopeless() && extra_passes < most_extra_passes && needs_rerun(read_log())) {
            ++extra_passes;
            log::debug("rerunning for cross-references passes={}", extra_passes);
            TRY(pass());
        }
        if (extra_passes > 0) {
            // Both marks must be set before the last pass is transcribed. err_ has gained nothing
            // since the first run, so its present size is the mark. Passes in between are left out
            // of the transcripts.
            superseded_out_ = first_out;
            superseded_err_ = err_.size();
            out_ += fmt::format("\n[quorbin] {} extra LaTeX pass(es)\n", extra_passes);
            transcribe_latest();
        }
        return {};
    }

    // Relies on compile_with having set the earlier PDF aside, so that a PDF found here comes from
    // this compile.
    bool has_pdf() const { return os::is_file(files_.output(pdf_extension)); }

    /// All but the paths and the duration.
    CompilationResult result(TeXEngine engine) const {
        auto [errors, warnings] = diagnose();
        // Success means that there are no errors, so a failed status or a lacking PDF that no
        // diagnostic explains must add one.
        if (errors.empty() && !(latest_.status.success() && has_pdf())) {
            // A failed run that still left its PDF (latexmk whose own rule failed) must not be said to have
            // left none: the PDF is on screen.
            const std::string_view outcome = has_pdf() ? "" : " without producing a PDF";
            errors.push_back({.message = fmt::format("{} exited with status {}{}", engine.name(),
                                                     latest_.status.to_string(), outcome)});
        }
        // Braced initializers are evaluated in order: `success` reads the errors before they are
        // moved out.
        return {
            .engine = engine,
            .success = errors.empty(),
            .exit_code = latest_.status.code(),
            .standard_output = utf8::decode_lossy(out_),
            .standard_error = utf8::decode_lossy(err_),
            .errors = std::move(errors),
            .warnings = std::move(warnings),
        };
    }

private:
    Result<> pass() {
        latest_ = TRY(run_tool(command_, stop_));
        return {};
    }

    void transcribe_latest() {
        out_ += latest_.out;
        err_ += latest_.err;
    }

    // A failed status alone does not end the passes, as LaTeX can report errors and still write a
    // PDF.
    bool is_hopeless() const { return !latest_.status.success() && !has_pdf(); }

    std::string read_log() const { return os::read_file(files_.output(log_extension)).value_or(""); }

    LogDiagnostics diagnose() const {
        // The printed text, without its superseded part, serves when the log is missing or empty,
        // and for errors when the log shows none. The second parse replaces the errors and leaves
        // the warnings as they were.
        auto printed = fmt::format("{}\n{}", out_.substr(superseded_out_), err_.substr(superseded_err_));
        auto log = read_log();
        const auto& text = log.empty() ? printed : log;
        auto found = parse_tex_log(text, files_.document_folder);
        // Some errors, such as those of the programs around the engine, never reach its log.
        if (found.errors.empty())
            found.errors = parse_tex_log(printed, files_.document_folder).errors;
        if (missing_tool_)
            found.errors.push_back(missing_error(*missing_tool_, text));
        return found;
    }

    const JobFiles& files_;
    os::Command command_;
    std::stop_token stop_;
    os::Output latest_;
    std::string out_;  // The transcripts hold the first run and the last.
    std::string err_;
    // How much of each is a run that was repeated. Its errors, such as those of stale auxiliary files, say
    // nothing about the PDF.
    size_t superseded_out_ = 0;
    size_t superseded_err_ = 0;
    std::optional<BibTool> missing_tool_;
};

Result<os::Command> choose_command(TeXEngine engine, const LatexmkBuild& latexmk, const TeXJob& job,
                                   const Path& folder) {
    // A latexmk choice brings its own program and arguments, and the engine is then not looked up
    // here. Either command runs in the document's folder, from which relative inputs are resolved.
    if (latexmk.choice)
        return os::Command{latexmk.choice->program, latexmk.choice->rc.args(engine, job), folder};
    auto program = engine.locate();
    if (!program)
        return fail("{} is not installed or not in PATH", engine.name());
    return os::Command{*program, engine.args(job), folder};
}

}  // namespace

Result<CompilationResult> compile_with(const Path& main_document, const Path& output_folder, TeXEngine engine,
                                       const CompileOptions& options, std::stop_token stop) {
    return compile_with(main_document, output_folder, engine, options, std::move(stop), [](const Path&) {});
}

Result<CompilationResult> compile_with(const Path& main_document, const Path& output_folder, TeXEngine engine,
                                       const CompileOptions& options, std::stop_token stop,
                                       FunctionRef<void(const Path& pdf)> written) {
    auto folder = TRY(BuildFolder::take(main_document, output_folder, stop));
    return compile_with(folder, engine, options, std::move(stop), written);
}

Result<BuildFolder> BuildFolder::take(const Path& main_document, const Path& output_folder,
                                      std::stop_token stop) {
    const auto asked = std::chrono::steady_clock::now();
    auto entry = TRY(with_context(os::absolute(main_document), "invalid entry point {}", main_document));
    auto output = TRY(os::absolute(output_folder));
    TRY(with_context(os::create_folders(output), "cannot create output folder {}", output));
    // The lock comes before any clean-up, since another compile may still be writing the files
    // that the next steps remove or put back. The folder has to exist first, as the lock file lies
    // in it.
    auto lock = TRY(lock_output_folder(output, std::move(stop)));
    remove_cut_off_files(output);
    const JobFiles files{entry.parent_path(), output, entry.stem()};
    PreviousOutput::recover(files.output(pdf_extension), {files.output(synctex_extension)});
    return BuildFolder(std::move(entry), std::move(output), std::move(lock), asked);
}

Result<CompilationResult> compile_with(BuildFolder& folder, TeXEngine engine, const CompileOptions& options,
                                       std::stop_token stop, FunctionRef<void(const Path& pdf)> written) {
    const auto start = folder.since_;
    const Path& entry = folder.document_;
    // Checked here and not in take, which accepts a document that is not saved yet.
    if (!os::is_file(entry))
        return fail("entry point {} does not exist", entry);
    const Path& output = folder.output_;
    JobFiles files{entry.parent_path(), output, entry.stem()};
    // For an included `chapters/one`, LaTeX writes the aux file to the same subfolder of the
    // output folder and does not create that subfolder.
    if (engine != TeXEngine::Tectonic)
        mirror_folders(files.document_folder, output);

    auto latexmk = latexmk_build(engine, files.document_folder, options);
    TeXJob job{entry.filename(), files.stem, output, options};
    Build build(files, TRY(choose_command(engine, latexmk, job, files.document_folder)), latexmk.note, stop);

    log::info("compiling engine={} entry={} out={}", engine.name(), entry, output);
    CompilationResult result;
    {
        // Unless keep_new is called, the earlier files come back when this goes out of scope, also
        // when TRY returns early.
        auto previous =
            PreviousOutput::set_aside({files.output(pdf_extension), files.output(synctex_extension)});
        TRY(engine == TeXEngine::Tectonic ? build.run_tectonic()
            : latexmk.choice              ? build.run_once()
                                          : build.run_passes());
        const bool has_pdf = build.has_pdf();
        if (has_pdf && is_complete_pdf(files.output(pdf_extension)))
            written(files.output(pdf_extension));
        // Made inside the block, because has_pdf() would later find the earlier PDF that was put
        // back.
        result = build.result(engine);
        if (has_pdf)
            previous.keep_new();
    }
    // Looked up after the block, so after a failed compile this can be the earlier PDF.
    result.pdf_path = if_file(files.output(pdf_extension));
    result.log_path = if_file(files.output(log_extension));
    if (options.synctex)
        result.synctex_path = if_file(files.output(synctex_extension));
    result.duration = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return result;
}

void recover_interrupted_compile(const Path& pdf) {
    // Takes an existing lock file and does not wait: a held lock or an error leaves everything as
    // it is. Once gained, the lock lasts until the function ends. For `paper.pdf` the companion is
    // `paper.synctex.gz`.
    auto lock = os::FileLock::open(pdf.parent_path() / build_lock_name, os::FileLock::IfMissing::Fail);
    if (lock && lock->try_lock().value_or(false))
        PreviousOutput::recover(pdf, {os::with_suffix(Path(pdf).replace_extension(), synctex_extension)});
}

}  // namespace quorbin::core
