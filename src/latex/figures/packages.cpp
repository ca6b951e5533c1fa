/*
 * Finds out whether a preamble brings in graphicx or hyperref, and makes the edit that adds the
 * missing line. `add_package` reads a file, asks `need` for the edit and writes the result back.
 * `need` hands the text before the document's body to `loads_package`, which looks in the preamble
 * itself, then in its inputs, then in the styles that it names. Those other files come through the
 * caller's `read`.
 */
#include "latex/figures/packages.h"

#include "core/files.h"
#include "core/text_file.h"
#include "latex/editing/lines.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/scanner.h"
#include "os/files.h"
#include "support/regex.h"
#include "support/strings.h"

#include <algorithm>
#include <mutex>

namespace quorbin::latex::figures {

namespace {

std::string_view name_of(Package package) {
    return package == Package::Graphicx ? "graphicx" : "hyperref";
}

/// The packages and classes that bring `package` with them.
std::span<const std::string_view> providers(Package package) {
    static constexpr std::array<std::string_view, 4> graphicx{"graphicx", "tikz", "pgfplots", "beamer"};
    static constexpr std::array<std::string_view, 2> hyperref{"hyperref", "beamer"};
    if (package == Package::Graphicx)
        return graphicx;
    return hyperref;
}

const Regex& load_pattern() {
    static const Regex pattern(
        R"(\\(usepackage|RequirePackage|documentclass)\s*(?:\[[^\]]*\])?\s*\{([^}]*)\})");
    return pattern;
}

bool provides(Package package, std::string_view text) {
    const auto code = without_comments(text);
    return std::ranges::any_of(packages(code), [&](const auto& pair) {
        return std::ranges::count(providers(package), pair.second) > 0;
    });
}

/// Serialises the additions to files on disk, so that two never start from the same old text.
std::mutex& addition_lane() {
    static std::mutex lane;
    return lane;
}

}  // namespace

std::vector<std::pair<std::string_view, std::string_view>> packages(std::string_view text) {
    std::vector<std::pair<std::string_view, std::string_view>> found;
    load_pattern().for_each_match(text, [&](const RegexMatch& match) {
        for (const auto name : split(match[2], ','))
            found.emplace_back(match[1], trim(name));
        return true;
    });
    return found;
}

std::string without_comments(std::string_view text) {
    std::string code;
    for (auto line : split(text, '\n'))
        code.append(editing::uncommented(without_suffix(line, "\r"))).push_back('\n');
    return code;
}

bool loads_package(Package package, std::string_view preamble, FileReader read) {
    if (provides(package, preamble))
        return true;

    Scanner scanner(preamble);
    while (const auto token = scanner.next()) {
        const auto command = slice(preamble, token->name);
        if (token->kind != TokenKind::Command || (command != "input" && command != "include"))
            continue;
        for (const auto& name : core::files::tex_candidates(trim(slice(preamble, token->argument)))) {
            if (const auto text = read(name)) {
                if (provides(package, *text))
                    return true;
                // The first candidate that can be read stands for the input, whether or not it
                // provides the package. Inputs inside that file are not followed.
                break;
            }
        }
    }

    const auto code = without_comments(preamble);
    for (const auto& [command, name] : packages(code)) {
        // A class comes from a `.cls` file, so `article` must not be looked up as `article.sty`.
        if (command == "documentclass")
            continue;
        const auto style = read(fmt::format("{}.sty", name));
        if (style && provides(package, *style))
            return true;
    }
    return false;
}

PackageNeed need(Package package, std::string_view text, Range selection, FileReader read) {
    const auto body = document(text);
    if (!body)
        return NoDocument{};
    if (loads_package(package, slice_to(text, body->begin.start), read))
        return PackageLoaded{};
    const size_t at = line_start(text, body->begin.start);
    auto line = fmt::format("\\usepackage{{{}}}\n", name_of(package));
    const size_t added = line.size();
    // The graphicx line is 22 bytes long, so with `at` 50 a selection offset of 60 becomes 82 and
    // 50 becomes 72, while 49 stays.
    const auto moved = [&](size_t offset) { return offset >= at ? offset + added : offset; };
    return editing::Edit{std::move(line), Range::at(at), {moved(selection.start), moved(selection.end)}};
}

Result<bool> add_package(Package package, const Path& path, FileReader read) {
    const std::scoped_lock lock(addition_lane());
    auto file = TRY(core::text_file::read(path));
    const auto needed = need(package, file.text, {}, read);
    const auto* edit = std::get_if<editing::Edit>(&needed);
    // False covers two cases: the package is loaded already, or the text has no document body to
    // put the line before.
    if (!edit)
        return false;
    const auto adapted = edit->with_line_ends_of(file.text);
    file.text.replace(adapted.range.start, adapted.range.size(), adapted.text);
    // Encoding comes before writing, so a text that can't be encoded leaves the file on disk
    // untouched.
    const auto bytes = core::text_file::encode(file.text, file.encoding);
    if (!bytes)
        return fail(bytes.error());
    TRY(os::write_atomic(path, *bytes));
    return true;
}

}  // namespace quorbin::latex::figures
