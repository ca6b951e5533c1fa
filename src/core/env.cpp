/*
 * Extends PATH with the folders where TeX and its tools are usually found. `fix_path` gathers
 * candidates from several sources in order of preference, starting with the PATH it already has,
 * and keeps the first mention of each folder. One source is the login shell, which is run to print
 * its own PATH; if that fails, the others are still added.
 */
#include "core/env.h"

#include "os/files.h"
#include "os/process.h"
#include "os/search_path.h"
#include "os/system.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <set>

namespace quorbin::core::env {

namespace {

constexpr std::chrono::seconds login_shell_timeout{3};
constexpr std::array usual_folders{"/Library/TeX/texbin", "/opt/homebrew/bin", "/usr/local/bin", "/usr/bin",
                                   "/bin"};

/// Such as /usr/local/texlive/2025/bin/x86_64-linux, the newest year first.
std::vector<Path> tex_live_folders() {
    auto entries = [](const Path& folder) {
        return os::list_folder(folder).value_or(std::vector<os::FolderEntry>());
    };
    std::vector<Path> folders;
    for (const auto& year : entries("/usr/local/texlive")) {
        for (const auto& platform : entries(year.path / "bin")) {
            if (os::is_folder(platform.path))
                folders.push_back(platform.path);
        }
    }
    std::ranges::reverse(folders);
    return folders;
}

}  // namespace

void fix_path() {
    std::vector<Path> folders;
    std::set<Path> seen;
    auto add = [&](const auto& candidates) {
        for (Path folder : candidates) {
            // The key ends in a slash whether or not the folder was written with one, so
            // `/usr/bin` and `/usr/bin/` count as one.
            if (seen.insert(folder / "").second)
                folders.push_back(std::move(folder));
        }
    };
    add(os::search_path());
    if (auto shell_path = login_shell_path())
        add(os::split_search_path(*shell_path));
    add(usual_folders);
    add(tex_live_folders());
    if (auto home = os::environment_variable("HOME"))
        add(std::array{Path(*home) / ".cargo/bin", Path(*home) / "bin"});
    // If the folders cannot be joined into one value, PATH stays as it was.
    if (auto value = os::join_search_path(folders))
        os::set_environment_variable("PATH", *value);
}

std::optional<std::string> login_shell_path() {
    auto shell = os::environment_variable("SHELL");
    if (!shell)
        return std::nullopt;
    // `-l` makes the shell read its login files. `printf '%s'` adds no line break, so PATH is the
    // last line: after a greeting, `Hello\n/usr/bin:/bin` still yields `/usr/bin:/bin`.
    os::Command command{*shell, {"-lc", R"(printf '%s' "$PATH")"}};
    command.lifetime = os::Lifetime::Independent;
    auto output = os::run(command, {.timeout = login_shell_timeout});
    if (!output || !utf8::is_valid(output->out))
        return std::nullopt;
    // Whatever the shell's start-up files print comes first.
    auto printed = lines(output->out);
    if (printed.empty() || printed.back().empty())
        return std::nullopt;
    return std::string(printed.back());
}

}  // namespace quorbin::core::env
