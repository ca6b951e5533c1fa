/*
 * Works out where the user's files belong from the environment, with the home folder as the usual
 * fallback. On Linux an absolute XDG variable wins over the default below the home, while macOS
 * uses fixed places there and ignores those variables. The home itself comes from `HOME`, or else
 * from the account record. The downloads folder is read from the desktop's own settings file, and
 * has no fallback on Linux.
 */
#include "os/user.h"

#include "os/files.h"
#include "os/system.h"

#include <pwd.h>
#include <unistd.h>

#include <array>

namespace quorbin::os {

namespace {

std::optional<std::string> account_field(char* passwd::* field) {
    passwd account;
    passwd* found = nullptr;
    std::array<char, 16384> strings;
    // `found` stays null when the lookup fails or the account has no entry, so the returned code
    // isn't needed. The fields point into `strings`, so the chosen one is copied out before that
    // array goes.
    getpwuid_r(getuid(), &account, strings.data(), strings.size(), &found);
    if (!found || !(account.*field))
        return std::nullopt;
    return account.*field;
}

// A relative or empty value counts as not set, since its meaning would change with the working
// directory.
std::optional<Path> if_absolute(std::optional<std::string> path) {
    if (path && path->starts_with('/'))
        return *path;
    return std::nullopt;
}

std::optional<Path> in_home(std::string_view relative) {
    auto home = home_folder();
    return home ? std::optional(*home / relative) : std::nullopt;
}

std::optional<Path> base_folder(const char* variable, std::string_view on_linux, std::string_view on_macos) {
    if (is_macos)
        return in_home(on_macos);
    auto chosen = if_absolute(environment_variable(variable));
    return chosen ? chosen : in_home(on_linux);
}

/// user-dirs.dirs has lines such as XDG_DOWNLOAD_DIR="$HOME/Téléchargements".
std::optional<Path> desktop_folder(std::string_view key, std::string_view on_macos) {
    if (is_macos)
        return in_home(on_macos);
    auto config = config_folder();
    auto text = "\n" + (config ? read_file(*config / "user-dirs.dirs").value_or("") : "");
    // The line break added above lets an entry on the first line match, while `#XDG_DOWNLOAD_DIR=`
    // doesn't. Searching from the end makes the last entry win, as in a shell.
    auto opening = fmt::format("\n{}=\"", key);
    auto at = text.rfind(opening);
    if (at == std::string::npos)
        return std::nullopt;
    std::string value;
    for (at += opening.size(); at < text.size() && text[at] != '"'; ++at)
        value += text[at] == '\\' ? text[++at] : text[at];

    constexpr std::string_view home = "$HOME/";
    if (value == home)  // This is how a folder is switched off.
        return std::nullopt;
    // `$HOME/My Files` becomes `My Files` below the home, `/mnt/files` stays as it is, and `files`
    // gives none.
    return value.starts_with(home) ? in_home(value.substr(home.size())) : if_absolute(value);
}

}  // namespace

std::optional<Path> home_folder() {
    auto home = if_absolute(environment_variable("HOME"));
    return home ? home : if_absolute(account_field(&passwd::pw_dir));
}

std::optional<Path> config_folder() {
    return base_folder("XDG_CONFIG_HOME", ".config", "Library/Application Support");
}

std::optional<Path> cache_folder() {
    return base_folder("XDG_CACHE_HOME", ".cache", "Library/Caches");
}

std::optional<Path> logs_folder() {
    return base_folder("XDG_STATE_HOME", ".local/state", "Library/Logs");
}

std::optional<Path> data_folder() {
    return base_folder("XDG_DATA_HOME", ".local/share", "Library/Application Support");
}

std::optional<Path> runtime_folder() {
    return if_absolute(environment_variable("XDG_RUNTIME_DIR"));
}

std::optional<Path> downloads_folder() {
    return desktop_folder("XDG_DOWNLOAD_DIR", "Downloads");
}

Path temporary_folder() {
    return if_absolute(environment_variable("TMPDIR")).value_or("/tmp");
}

std::optional<Path> executable_path() {
    auto path = read_link("/proc/self/exe");
    return path ? std::optional(*path) : std::nullopt;
}

std::optional<std::string> full_user_name() {
    // The field goes on with the room and telephone numbers, after commas.
    auto details = account_field(&passwd::pw_gecos).value_or("");
    auto name = display(details.substr(0, details.find(',')));
    return name.empty() ? std::nullopt : std::optional(name);
}

}  // namespace quorbin::os
