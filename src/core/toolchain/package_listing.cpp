/*
 * Reads the printed output of tlmgr and mpm into package names and facts. These are plain
 * functions over text that run nothing and keep no state: two parse search results, three help to
 * find the package behind a missing file, and the rest check names or pick a failure message.
 * While parsing they work on views into the output, and they copy what they return as lists.
 */
#include "core/toolchain/package_listing.h"

#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <unordered_set>

namespace quorbin::core::packages {

namespace {

// A shared beginning of five characters is enough: hyperref and hyperxmp have “hyper” in common,
// though neither contains the other.
bool related(std::string_view stem, std::string_view name) {
    constexpr size_t telling_prefix = 5;
    return name.contains(stem) || stem.contains(name) || common_prefix_size(stem, name) >= telling_prefix;
}

/// The first column of mpm's catalogue; none for a line that is not an entry.
std::optional<bool> parse_installed(std::string_view field) {
    if (field == "i" || field == "1" || field == "true")
        return true;
    if (field == "-" || field == "0" || field == "false")
        return false;
    return std::nullopt;
}

}  // namespace

bool is_plain_name(std::string_view name) {
    auto is_allowed = [](char c) {
        return ascii::is_alphanumeric(c) || std::string_view("+-._").contains(c);
    };
    // The test for empty must come first, since name[0] is read next. A slash, a space or a quote
    // fails the last test.
    return !name.empty() && name[0] != '-' && name[0] != '.' && std::ranges::all_of(name, is_allowed);
}

bool is_single_package(std::string_view name) {
    return is_plain_name(name) && !name.starts_with("collection-") && !name.starts_with("scheme-") &&
           !name.contains('.');
}

std::string_view file_stem(std::string_view file) {
    return file.substr(0, file.rfind('.'));
}

std::vector<PackageInfo> parse_tlmgr_search(std::string_view output) {
    std::vector<PackageInfo> found;
    std::unordered_set<std::string_view> seen;
    for (auto line : split_trimmed(output, '\n')) {
        // A missing mark gives none and not false: the line then does not say whether the package
        // is installed.
        auto installed = consume_prefix(line, "i ") ? std::optional(true) : std::nullopt;
        // The spaces around the hyphen matter: a name such as latex-bin stays whole.
        auto halves = split_once(line, " - ");
        if (!halves)
            continue;
        if (auto name = trim(halves->first); is_single_package(name) && seen.insert(name).second)
            found.push_back({std::string(name), std::string(trim(halves->second)), installed});
    }
    return found;
}

std::vector<PackageInfo> parse_mpm_list(std::string_view output, std::string_view query) {
    constexpr size_t name_column = 3;
    std::vector<PackageInfo> found;
    std::unordered_set<std::string_view> seen;
    for (auto line : lines(output)) {
        auto fields = split_whitespace(line);
        if (fields.size() <= name_column)
            continue;
        auto installed = parse_installed(fields[0]);
        auto name = fields[name_column];
        // The output is the whole catalogue, so the query is applied here. Headings drop out
        // because their first field is no known mark.
        if (installed.has_value() && is_single_package(name) && ascii::find_ignoring_case(name, query) &&
            seen.insert(name).second)
            found.push_back({.name = std::string(name), .installed = installed});
    }
    return found;
}

std::optional<std::string> package_for_file(std::string_view output, std::string_view file) {
    // The slash makes the whole file name count: a path that ends in /mysiunitx.sty does not match
    // siunitx.sty.
    auto suffix = "/" + std::string(file);
    std::optional<std::string> first;
    std::string_view package;
    for (auto line : lines(output)) {
        // A line without indentation is a heading such as “siunitx:”, and the indented lines below
        // it are that package's files. Any other unindented line clears the package, so its files
        // are credited to nobody.
        if (indentation(line).empty()) {
            package = strip_suffix(trim_end(line), ":").value_or("");
            continue;
        }
        auto path = trim(line);
        if (path != file && !path.ends_with(suffix))
            continue;
        // A package named like the file ends the search at once; otherwise the first single
        // package stays as the answer, as pgf does for tikz.sty.
        if (package == file_stem(file) && is_plain_name(package))
            return std::string(package);
        if (!first && is_single_package(package))
            first = package;
    }
    return first;
}

std::vector<std::string> related_packages(std::string_view output, std::string_view stem) {
    constexpr size_t shortest_name = 3;
    auto lower_stem = ascii::to_lower(stem);
    std::vector<std::string> names;
    for (auto name : split_trimmed(output, '\n')) {
        if (!is_single_package(name))
            continue;
        // Empties the whole list, even if related names were found before. The caller then falls
        // back to the stem itself.
        if (name == stem)
            return {};
        if (name.size() >= shortest_name && related(lower_stem, ascii::to_lower(name)))
            names.emplace_back(name);
    }
    // Shorter names come first, and names of equal length keep the order of the output.
    std::ranges::stable_sort(names, {}, &std::string::size);
    return names;
}

bool info_lists_file(std::string_view output, std::string_view file) {
    for (auto line : split_trimmed(output, '\n')) {
        if (!consume_prefix(line, "run-time files:"))
            continue;
        std::string paths(line);
        // Makes one separator out of three, so that the split below yields single paths whichever
        // of them the line uses.
        std::ranges::replace_if(paths, [](char c) { return c == ':' || c == ','; }, ';');
        for (auto path : split_trimmed(paths, ';')) {
            // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole
            // path is compared.
            if (path.substr(path.find_last_of("/\\") + 1) == file)
                return true;
        }
    }
    return false;
}

std::string last_line(std::string_view output) {
    auto said = split_trimmed(output, '\n');
    return std::string(said.empty() ? "The package manager failed without a message." : said.back());
}

}  // namespace quorbin::core::packages
