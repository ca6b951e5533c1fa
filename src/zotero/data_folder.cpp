/*
 * Finds Zotero's data folder by following its own settings: the list of profiles leads to the
 * default profile, whose preferences may name a folder. Each step hands on an empty value when a
 * file or setting is missing or unreadable, and `locate` then falls back to "Zotero" in the home
 * folder. Only `locate` checks that the folder reached holds a database.
 */
#include "zotero/data_folder.h"

#include "os/files.h"
#include "os/system.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <map>

namespace quorbin::zotero::database {
namespace {

using Profile = std::map<std::string_view, std::string_view>;

/// Empty if the file cannot be read as UTF-8.
std::string text_of(const Path& file) {
    auto bytes = os::read_file(file);
    return bytes && utf8::is_valid(*bytes) ? std::move(*bytes) : std::string();
}

/// Empty if the list does not single one out.
Profile default_profile(std::string_view list) {
    // The profiles hold views into `list`, so the caller must keep that text alive as long as it
    // uses the result.
    std::vector<Profile> profiles;
    bool in_profile = false;
    for (const std::string_view written : lines(list)) {
        const std::string_view line = trim(written);
        if (line.starts_with('[')) {
            // Settings under any other heading, such as "[General]", are skipped until the next
            // profile starts.
            in_profile = line.starts_with("[Profile");
            if (in_profile)
                profiles.emplace_back();
        } else if (const auto setting = split_once(line, "="); setting && in_profile) {
            profiles.back()[trim(setting->first)] = trim(setting->second);
        }
    }
    for (Profile& profile : profiles) {
        // A lone profile counts as the default even if it is not marked. With several, the first
        // one marked "1" wins.
        if (profile["Default"] == "1" || profiles.size() == 1)
            return profile;
    }
    return {};
}

std::optional<Path> profile_folder(const Path& home) {
    const Path root = profiles_folder(home);
    const std::string list = text_of(root / "profiles.ini");
    Profile profile = default_profile(list);
    if (!profile.contains("Path"))
        return std::nullopt;
    // Without an "IsRelative" setting the path is taken as relative to the profiles folder; only
    // "0" makes it stand alone.
    return profile["IsRelative"] == "0" ? Path(profile["Path"]) : root / profile["Path"];
}

/// Takes what follows a backslash off `text`, and returns the character it stands for.
std::optional<char32_t> take_escape(std::string_view& text) {
    const utf8::Char escaped = utf8::decode(text, 0);
    if (escaped.size == 0)
        return std::nullopt;
    text.remove_prefix(escaped.size);
    switch (escaped.value) {
    case 'n': return U'\n';
    case 'r': return U'\r';
    case 't': return U'\t';
    case 'u':
    case 'x': {
        // `substr` stops at the end of the text, so a cut-off escape removes no more than is
        // there. "\x41" takes two digits and gives "A".
        const std::string_view digits = text.substr(0, escaped.value == 'u' ? 4 : 2);
        text.remove_prefix(digits.size());
        const auto code = parse_integer<uint32_t>(digits, 16);
        return code && utf8::is_scalar(*code) ? std::optional<char32_t>(*code) : std::nullopt;
    }
    // A quote or a backslash stands for itself, which is how "C:\\Zotero" gets its single
    // backslash.
    default: return escaped.value;
    }
}

/// The text of a JavaScript string literal that fills all of `literal`.
std::optional<std::string> unquoted(std::string_view literal) {
    if (!consume_prefix(literal, "\""))
        return std::nullopt;
    std::string text;
    // Stops at the first quote that no backslash precedes. Copying byte by byte keeps longer UTF-8
    // characters whole, as none of their bytes can equal a quote or a backslash.
    while (!literal.empty() && literal.front() != '"') {
        if (!consume_prefix(literal, "\\")) {
            text += literal.front();
            literal.remove_prefix(1);
        } else if (const auto escaped = take_escape(literal)) {
            utf8::append(text, *escaped);
        } else {
            return std::nullopt;
        }
    }
    // Just the closing quote may be left. An unclosed literal or one with text after it gives
    // nothing.
    return literal == "\"" ? std::optional(text) : std::nullopt;
}

std::optional<Path> configured_folder(const Path& home) {
    const auto profile = profile_folder(home);
    if (!profile)
        return std::nullopt;
    const std::string preferences = text_of(*profile / "prefs.js");
    // The folder counts only while its use is switched on, since the preferences can still name
    // one that is not in use.
    if (pref(preferences, "extensions.zotero.useDataDir") != "true")
        return std::nullopt;
    const auto folder = unquoted(pref(preferences, "extensions.zotero.dataDir").value_or(""));
    if (!folder || folder->empty())
        return std::nullopt;
    return Path(*folder);
}

}  // namespace

Path profiles_folder(const Path& home) {
    return home / (os::is_macos ? "Library/Application Support/Zotero" : ".zotero/zotero");
}

Result<Path> locate(const Path& home) {
    Path folder = configured_folder(home).value_or(home / "Zotero");
    // A configured folder without a database is an error. The default folder is not tried in its
    // place.
    if (os::is_file(folder / zotero_file))
        return folder;
    const auto in_home = os::strip_prefix(folder, home);
    return fail("Zotero not found in {}", in_home ? "~" / *in_home : folder);
}

std::optional<std::string_view> pref(std::string_view text, std::string_view name) {
    // The closing quote and comma belong to the prefix, so that a longer name with the same
    // beginning does not match.
    const std::string start = fmt::format("user_pref(\"{}\",", name);
    for (const std::string_view line : lines(text)) {
        const auto rest = strip_prefix(trim(line), start);
        if (!rest)
            continue;
        const auto call = strip_suffix(*rest, ";");
        const auto value = call ? strip_suffix(trim_end(*call), ")") : std::nullopt;
        // The first line with the name decides, even if its end is malformed. For `user_pref("a",
        // true);` the steps leave ` true);`, then ` true`, then `true`. The result is a view into
        // `text`.
        return value ? std::optional(trim(*value)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quorbin::zotero::database
