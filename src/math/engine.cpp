#include "math/engine.h"

#include "core/compiler/engine.h"
#include "core/logs/site.h"
#include "os/files.h"
#include "os/path.h"
#include "os/process.h"
#include "support/numbers.h"
#include "support/range.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <atomic>
#include <optional>
#include <span>
#include <string>

namespace quorbin::math {
namespace {

using core::TeXEngine;

constexpr std::string_view pdf_name = "eqs.pdf";
constexpr std::string_view fetch_warning = "warning: failure fetching";

std::atomic<int> fetching_runs = 0;

struct InstallationCategory : std::error_category {
    const char* name() const noexcept override { return "TeX installation"; }
    std::string message(int) const override { return "the TeX installation is incomplete"; }
};

const std::error_category& installation_category() {
    static const InstallationCategory category;
    return category;
}

/// Tectonic when it is there, as it reads any preamble. Otherwise the LaTeX engine that `document` requires
/// when that one is installed, as pdflatex stops at once on a preamble that loads fontspec, and else the
/// first one installed.
Result<std::pair<TeXEngine, Path>> installed_engine(std::string_view document = {}) {
    if (const auto program = TeXEngine(TeXEngine::Tectonic).locate())
        return std::pair(TeXEngine(TeXEngine::Tectonic), *program);
    if (const auto required = core::required_engine(document)) {
        if (const auto program = required->locate())
            return std::pair(*required, *program);
    }
    for (const TeXEngine engine : TeXEngine::all) {
        if (const auto program = engine.locate())
            return std::pair(engine, *program);
    }
    return fail(installation_problem("Math pictures need Tectonic or TeX. Project Settings > Manage TeX "
                                     "engines & packages shows how to get one."));
}

}  // namespace

std::optional<std::string> engine_program(std::string_view preamble) {
    const auto found = installed_engine(preamble);
    if (!found)
        return std::nullopt;
    return fmt::format("{} {}", found->first.name(), found->second.native());
}

namespace {

os::Command command_for(TeXEngine engine, const Path& program, const Path& folder) {
    const std::string document(document_name);
    if (engine == TeXEngine::Tectonic)
        return {program, {"-Z", "continue-on-errors", document}, folder};
    // TeX would otherwise break its messages after 79 characters.
    return {program,
            {"-interaction=nonstopmode", "-file-line-error", "-no-shell-escape", document},
            folder,
            {{"max_print_line", "1000"}}};
}

/// Waits for the engine, counting it as fetching from its first word of a download.
Result<os::Output> supervise(os::Child child, const std::stop_token& stop) {
    bool fetching = false;
    const ScopeExit uncount([&] { fetching_runs -= fetching; });
    os::Output output;
    while (!child.status()) {
        TRY(child.advance(os::no_deadline, stop));
        output.out += child.take_out();
        output.err += child.take_err();
        if (!fetching && (output.err.contains("note: downloading") || output.err.contains(fetch_warning))) {
            fetching = true;
            ++fetching_runs;
        }
    }
    return output;
}

/// The control sequence that TeX did not know, from the context that follows its error at `at`.
std::optional<std::string> undefined_after(std::span<const std::string_view> output, size_t at) {
    constexpr size_t context_lines = 4;
    for (size_t i = at + 1; i < output.size() && i <= at + context_lines; ++i) {
        if (std::string_view context = output[i]; consume_prefix(context, "l.")) {
            const size_t space = context.find(' ');
            return space == std::string_view::npos
                       ? std::nullopt
                       : core::logs::undefined(trim_end(context.substr(space + 1)));
        }
    }
    return std::nullopt;
}

/// The errors that a LaTeX engine locates in our document, as Tectonic words them, naming the control
/// sequence that was undefined, as Tectonic does not.
std::string latex_errors(std::string_view output) {
    std::string errors;
    const auto all = lines(output);
    for (size_t at = 0; at < all.size(); ++at) {
        const std::string_view line = without_prefix(all[at], "./");
        const auto fields = split(line, ':');
        if (fields.size() < 2 || fields[0] != document_name || !parse_integer<size_t>(trim(fields[1])))
            continue;
        const auto name = fields.size() > 2 && trim(fields[2]).starts_with("Undefined control sequence")
                              ? undefined_after(all, at)
                              : std::nullopt;
        if (name)
            errors += fmt::format("error: {}: {}\n", trim_end(trim_end(line), "."), *name);
        else
            errors += fmt::format("error: {}\n", line);
    }
    return errors;
}

/// The message of the first error in an engine's output, without the place in our document, which means
/// nothing to the user; an error in a package's file (one that stops TeX before the document begins, as a
/// package refusing the engine does) keeps that file's name. A file that is not found is reported without a
/// place, before TeX stops.
std::string first_error(std::string_view output) {
    for (std::string_view line : lines(output)) {
        if (consume_prefix(line, "! "))
            return std::string(trim(line));
        consume_prefix(line, "error: ");
        line = without_prefix(line, "./");
        const auto fields = split(line, ':');
        if (fields.size() < 3 || !parse_integer<size_t>(trim(fields[1])))
            continue;
        const std::string_view message = trim(slice_from(line, range_in(line, fields[2]).start));
        if (fields[0] == document_name)
            return std::string(message);
        return fmt::format("{}: {}", os::file_name(Path(fields[0])).value_or("a package"), message);
    }
    return "no error was reported";
}

/// What Tectonic gave up downloading.
std::optional<std::string_view> fetch_failure(std::string_view errors) {
    if (errors.contains("couldn't get it from the internet"))
        return "the package bundle";
    for (const std::string_view line : lines(errors)) {
        if (line.starts_with(fetch_warning) && line.ends_with("(3/3)")) {
            const auto pieces = split(line, '"');
            return pieces.size() > 1 ? pieces[1] : "a file";
        }
    }
    return std::nullopt;
}

}  // namespace

Result<EngineOutput> run_engine(const Path& folder, std::string_view document, std::stop_token stop) {
    if (stop.stop_requested())
        return fail(os::cancelled());
    TRY(os::create_folders(folder));
    if (const auto removed = os::remove_file(folder / pdf_name); !removed && !removed.error().is_not_found())
        return fail(removed.error().context(fmt::format("removing stale {}", pdf_name)));
    TRY(os::write_file(folder / document_name, document));

    const auto [engine, program] = TRY(installed_engine(document));
    auto child = TRY(
        with_context(os::Child::spawn(command_for(engine, program, folder)), "running {}", engine.name()));
    const os::Output output = TRY(supervise(std::move(child), stop));
    std::string errors =
        utf8::decode_lossy(engine == TeXEngine::Tectonic ? output.err : latex_errors(output.out));
    if (const auto missing = fetch_failure(errors))
        return fail(installation_problem(
            fmt::format("Couldn't download packages ({}). Check the internet connection.", *missing)));
    auto pdf = TRY(
        with_context(os::read_file(folder / pdf_name), "{} wrote no PDF: {}", engine.name(),
                     first_error(engine == TeXEngine::Tectonic ? errors : utf8::decode_lossy(output.out))));
    return EngineOutput{std::move(pdf), std::move(errors)};
}

Error installation_problem(std::string message) {
    return Error(std::move(message), {1, installation_category()});
}

bool is_installation_problem(const Error& error) {
    return error.code().category() == installation_category();
}

bool is_fetching() {
    return fetching_runs > 0;
}

}  // namespace quorbin::math
