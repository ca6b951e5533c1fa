/*
 * Drives tlmgr or mpm through a Runner to search for packages and install them. install first
 * finds the package behind a file, by tlmgr's file search or by guessing for mpm, and passes it to
 * install_package, which runs the manager and sorts the result into an outcome. Names are checked
 * before they become arguments, and the runner is asked after its runs whether the user cancelled,
 * since a stopped run could otherwise pass for a failure.
 */
#include "core/toolchain/packages.h"

#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::core::packages {

namespace {

Result<RunOutput> ask(Runner& runner, const Manager& manager, std::vector<std::string> arguments) {
    return runner.run(manager.program, std::move(arguments), [](std::string_view) {});
}

std::string cannot_run(const Error& error) {
    return fmt::format("Could not run the package manager: {}", error.root_cause());
}

InstallOutcome failed(std::string message) {
    return {.kind = InstallOutcome::Failed, .text = std::move(message)};
}

// Searches the text for known phrases, ignoring case, because a nonzero exit code alone does not
// tell missing rights from other failures.
bool lacks_rights(std::string_view output) {
    constexpr std::string_view signs[] = {
        "don't have permission", "permission denied", "not writable", "operation not permitted",
        "access is denied",      "administrator",     "must be root"};
    return std::ranges::any_of(
        signs, [&](auto sign) { return ascii::find_ignoring_case(output, sign).has_value(); });
}

InstallOutcome finish_install(Manager::Kind kind, std::string package, const Result<RunOutput>& output) {
    if (!output)
        return failed(cannot_run(output.error()));
    if (output->code == 0)
        return {.kind = InstallOutcome::Installed, .package = std::move(package)};
    if (!lacks_rights(output->text))
        return failed(last_line(output->text));
    // install_package has already checked that the name is plain, so it can be joined to the
    // command without quoting.
    auto command = (kind == Manager::TexLive ? "sudo tlmgr install " : "mpm --admin --install=") + package;
    return {InstallOutcome::NeedsAdmin, std::move(package), std::move(command)};
}

Result<std::string> tlmgr_package_for_file(Runner& runner, const Manager& manager, std::string_view file) {
    // The leading slash ties the search to the start of a file name, and package_for_file compares
    // the paths again.
    auto output = ask(runner, manager, {"search", "--global", "--file", fmt::format("/{}", file)});
    if (!output)
        return fail("Could not run tlmgr: {}", output.error().root_cause());
    if (output->code != 0)
        return fail("tlmgr could not search for {}: {}", file, last_line(output->text));
    if (auto package = package_for_file(output->text, file))
        return *package;
    return fail("tlmgr found no package that ships {}.", file);
}

/// mpm cannot search by file, so this guesses from the name and checks a few guesses.
std::string miktex_package_for_file(Runner& runner, const Manager& manager, std::string_view file) {
    // Each guess costs a run of mpm, so with the listing there are at most seven runs.
    constexpr size_t most_guesses = 6;
    auto answer = [&](std::string argument) {
        auto output = ask(runner, manager, {std::move(argument)});
        // A failed run counts as empty output, in which the parsers find nothing, so an error here
        // leads to the fallback and not to a message.
        return output && output->code == 0 ? std::move(output->text) : std::string();
    };
    auto guesses = related_packages(answer("--list-package-names"), file_stem(file));
    // The minimum keeps resize from padding a short list with empty names.
    guesses.resize(std::min(guesses.size(), most_guesses));
    for (const auto& guess : guesses) {
        if (!runner.cancelled() && info_lists_file(answer("--print-package-info=" + guess), file))
            return guess;
    }
    // Also the normal way for a file whose package has its name: related_packages then gives no
    // guesses, and siunitx.sty leads to siunitx.
    return std::string(file_stem(file));
}

}  // namespace

Result<std::vector<PackageInfo>> search_packages(Runner& runner, const Manager& manager,
                                                 std::string_view query) {
    query = trim(query);
    if (!is_plain_name(query))
        return fail("Enter a plain package name (letters, digits, hyphens, dots, or underscores).");
    // tlmgr searches by itself, while mpm lists everything and parse_mpm_list does the filtering.
    bool is_tex_live = manager.kind == Manager::TexLive;
    auto output = is_tex_live ? ask(runner, manager, {"search", "--global", std::string(query)})
                              : ask(runner, manager, {"--list"});
    if (!output)
        return fail(Error(cannot_run(output.error())));
    // Asked before the exit code, so that a stopped search is not reported with the manager's last
    // line as its error.
    if (runner.cancelled())
        return fail("Search cancelled.");
    if (output->code != 0)
        return fail(Error(last_line(output->text)));
    return is_tex_live ? parse_tlmgr_search(output->text) : parse_mpm_list(output->text, query);
}

InstallOutcome install_package(Runner& runner, const Manager& manager, std::string_view package,
                               ProgressHandler report) {
    if (!is_plain_name(package))
        return failed(fmt::format("{} is not a package name Quorbin will install.", package));
    std::string name(package);
    report({Progress::Installing, name});
    auto arguments = manager.kind == Manager::TexLive ? std::vector<std::string>{"install", name}
                                                      : std::vector{"--install=" + name};
    auto output = runner.run(manager.program, std::move(arguments),
                             [&](std::string_view line) { report({Progress::Line, std::string(line)}); });
    // Comes before the outcome is judged, so a cancelled install is reported as such even if the
    // manager exited with 0.
    if (runner.cancelled())
        return {.kind = InstallOutcome::Cancelled};
    return finish_install(manager.kind, std::move(name), output);
}

InstallOutcome install(Runner& runner, const Manager& manager, std::string_view file,
                       ProgressHandler report) {
    // The file name goes on a command line during the search, so it is checked here;
    // install_package checks the package name that was found.
    if (!is_plain_name(file))
        return failed(fmt::format("{} is not a package file name Quorbin will install.", file));
    report({.kind = Progress::Searching});
    auto package = manager.kind == Manager::TexLive ? tlmgr_package_for_file(runner, manager, file)
                                                    : miktex_package_for_file(runner, manager, file);
    // A cancelled search can still end with a fallback name, which must not be installed.
    if (runner.cancelled())
        return {.kind = InstallOutcome::Cancelled};
    return package ? install_package(runner, manager, *package, report) : failed(package.error().message());
}

}  // namespace quorbin::core::packages
