/*
 * Works on project paths, which are text with slashes, relative to the project's root, and also
 * copies files and sweeps up leftovers. Most functions only compute on the text and leave the disk
 * alone. Copies go through `temporary_beside`, whose names carry the process number, and
 * `remove_stale_temporaries` reads that number back to tell a leftover from a save in progress.
 * `move_destination` and `upload_plan` work out targets and leave the moving or copying to their
 * caller.
 */
#include "core/files.h"

#include "os/files.h"
#include "os/leftovers.h"
#include "os/system.h"
#include "os/temporary.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <atomic>

namespace quorbin::core::files {

namespace {

using Names = std::initializer_list<std::string_view>;

/// As deep as a project's folders are looked into for what a cut-off save left.
constexpr int swept_levels = 12;

/// The process that wrote the temporary file `name`, by the number that `temporary_beside` put in it.
std::optional<int> writer_of(std::string_view name) {
    if (!name.ends_with(temporary_suffix))
        return std::nullopt;
    name.remove_suffix(temporary_suffix.size());
    // With the suffix gone, `main.tex.412-7` leaves `412-7` after the last dot, and 412 before the
    // dash.
    name = name.substr(name.rfind('.') + 1);
    return parse_integer<int32_t>(name.substr(0, name.find('-')));
}

// Removes a file only if its writer's number is positive and no such process runs, for a living
// one may be about to rename it. Links are neither followed nor removed, and a folder that cannot
// be listed counts as empty.
void remove_stale_temporaries_in(const Path& folder, int levels) {
    for (const auto& entry : os::list_folder(folder).value_or(std::vector<os::FolderEntry>())) {
        if (entry.kind == os::FileKind::Folder) {
            // Our own folder holds the project's settings, which are saved the same way.
            const bool skipped = entry.name != ".quorbin" && is_ignored_folder(entry.name);
            if (!skipped && levels > 1)
                remove_stale_temporaries_in(entry.path, levels - 1);
        } else if (const auto writer = writer_of(entry.name); entry.kind == os::FileKind::File && writer &&
                                                              *writer > 0 && !os::process_exists(*writer)) {
            std::ignore = os::remove_file(entry.path);
        }
    }
}

bool is_among(std::string_view name, std::span<const std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

bool has_extension(std::string_view path, std::span<const std::string_view> extensions) {
    return is_among(extension(path).value_or(""), extensions);
}

/// Copying in place would destroy `destination` before it is known that the disk has room for the new bytes.
Result<> replace_by_copy(const Path& source, const Path& destination) {
    auto temporary = temporary_beside(destination);
    auto done = os::copy_file(source, temporary);
    if (done)
        done = os::rename(temporary, destination);
    // Clears away a partial copy as well as one that could not be renamed. The outcome of the
    // removal is ignored, so `done` still holds the first error.
    if (!done)
        std::ignore = os::remove_file(temporary);
    return done;
}

}  // namespace

// `a/./b//../c` gives `a/c`, and `a/..` gives the empty path, which is the root. `a/../..` climbs
// above the root and gives none. A leading slash is lost, so `as_project` turns absolute paths
// away beforehand.
std::optional<std::string> normalize(std::string_view path) {
    std::vector<std::string_view> kept;
    for (auto component : split(path, '/')) {
        if (component == "..") {
            if (kept.empty())
                return std::nullopt;
            kept.pop_back();
        } else if (!component.empty() && component != ".") {
            kept.push_back(component);
        }
    }
    return quorbin::join(kept, "/");
}

std::string join(std::string_view folder, std::string_view relative) {
    return folder.empty() ? std::string(relative) : fmt::format("{}/{}", folder, relative);
}

std::string_view parent(std::string_view path) {
    return rsplit_once(path, "/").value_or(StringHalves()).first;
}

// The fallback puts the whole path in the second half: a path without a slash is its own name,
// while `parent` gives it an empty folder.
std::string_view name(std::string_view path) {
    return rsplit_once(path, "/").value_or(StringHalves("", path)).second;
}

// From `chapters`, `../figures/a.png` becomes `figures/a.png`, and `../../a.png` gives none.
std::optional<std::string> as_project(std::string_view folder, std::string_view written) {
    return written.starts_with('/') ? std::nullopt : normalize(join(folder, written));
}

// The reverse of `as_project`: from `a/b` to `a/c/x.tex` the shared `a` is dropped, `b` costs one
// `..`, and the result is `../c/x.tex`.
std::string as_written(std::string_view folder, std::string_view target) {
    auto from = split(folder, '/');
    // An empty component would count as a folder to climb out of.
    std::erase(from, "");
    auto to = split(target, '/');
    auto [up, down] = std::ranges::mismatch(from, to);
    std::vector<std::string_view> steps(from.end() - up, "..");
    steps.insert(steps.end(), down, to.end());
    return quorbin::join(steps, "/");
}

// The empty path passes as the root itself, so callers that need a name test for it separately. An
// absolute path fails, since its first component is empty.
bool is_inside(std::string_view relative) {
    auto is_special = [](std::string_view component) { return is_among(component, Names{"", ".", ".."}); };
    return relative.empty() || std::ranges::none_of(split(relative, '/'), is_special);
}

// `consume_prefix` shortens `path` to what follows `folder`, and that must be nothing or start at
// a slash: `ab/c` is not under `a`, but `a` is under itself. An empty `folder` does not stand for
// the root here.
bool is_under(std::string_view path, std::string_view folder) {
    return consume_prefix(path, folder) && (path.empty() || path.starts_with('/'));
}

// Renaming `a` to `c/d` turns `a/b.tex` into `c/d/b.tex`, and `a` itself into `c/d`.
std::optional<std::string> renamed(std::string_view path, std::string_view from, std::string_view to) {
    if (!is_under(path, from))
        return std::nullopt;
    return std::string(to).append(path.substr(from.size()));
}

// The process number keeps two running programs apart, and the counter two saves within one.
// `writer_of` parses this format, so the two must change together.
Path temporary_beside(const Path& target) {
    static std::atomic<uint64_t> counter = 0;
    auto suffix = fmt::format(".{}-{}{}", os::process_id(), counter++, temporary_suffix);
    return os::TemporaryFile::name_beside(target, suffix);
}

void remove_stale_temporaries(const Path& root) {
    remove_stale_temporaries_in(root, swept_levels);
}

bool is_ignored_folder(std::string_view name) {
    return is_among(name, Names{".git", "target", ".quorbin", ".ketterel", "node_modules"});
}

bool is_ignored_file(std::string_view name) {
    return name == ".DS_Store" || name.ends_with(temporary_suffix);
}

// Ignored folder names are refused at any depth and as the last component too, so even a plain
// file named `target` is no project path.
bool is_project_path(std::string_view path) {
    return !path.empty() && std::ranges::none_of(split(path, '/'), is_ignored_folder) &&
           !is_ignored_file(name(path));
}

// Slashes are allowed, so `figures/new.tex` is a valid name, but `/new.tex` and `a//b` are not.
Result<std::string> check_name(std::string_view typed) {
    auto trimmed = trim(typed);
    if (trimmed.empty())
        return fail("Type a name.");
    if (!is_inside(trimmed))
        return fail("Names can't be empty, `.` or `..` between slashes.");
    return std::string(trimmed);
}

// Compared as endings because `extension` would see only `gz` in `main.synctex.gz`.
bool is_build_output(std::string_view path) {
    constexpr std::string_view endings[] = {".aux", ".log",         ".out",        ".toc", ".blg",
                                            ".fls", ".fdb_latexmk", ".synctex.gz", ".lof", ".lot"};
    return std::ranges::any_of(
        endings, [&](std::string_view ending) { return ascii::ends_with_ignoring_case(path, ending); });
}

// `a/Plot.PNG` gives `png`. A leading dot alone starts no extension, so `.gitignore` has none;
// `..` needs its own test because it has a dot before its last one.
std::optional<std::string> extension(std::string_view path) {
    auto last = name(trim_end(path, "/"));
    auto halves = rsplit_once(last, ".");
    if (!halves || halves->first.empty() || last == "..")
        return std::nullopt;
    return ascii::to_lower(halves->second);
}

bool is_tex(std::string_view path) {
    return has_extension(path, Names{"tex", "sty", "cls", "ltx"});
}

bool is_tex_source(std::string_view path) {
    return extension(path) == "tex";
}

bool is_bib(std::string_view path) {
    return extension(path) == "bib";
}

bool is_graphic(std::string_view path) {
    return has_extension(path, graphics_extensions);
}

bool is_image(std::string_view path) {
    return has_extension(path, Names{"png", "jpg", "jpeg", "gif", "bmp", "svg", "webp"});
}

// Appends .tex even after another extension: `notes.v2` gives `notes.v2.tex` first, then
// `notes.v2`.
std::vector<std::string> tex_candidates(std::string_view name) {
    if (name.ends_with(".tex"))
        return {std::string(name)};
    return {fmt::format("{}.tex", name), std::string(name)};
}

std::vector<std::string> graphics_candidates(std::string_view name) {
    std::vector<std::string> candidates{std::string(name)};
    for (auto added : graphics_extensions)
        candidates.push_back(fmt::format("{}.{}", name, added));
    return candidates;
}

Result<> copy_recursive(const Path& source, const Path& destination) {
    auto about = TRY(os::link_metadata(source));
    auto is_source = [&](const Path& path) {
        // By identity, since either path may lead through a link.
        auto other = os::metadata(path);
        return other && other->is_same_file(about);
    };
    // Copying a file onto itself succeeds without touching it.
    if (about.is_file())
        return is_source(destination) ? Result<>() : replace_by_copy(source, destination);
    // Links and special files are passed over without an error, so a link inside a copied folder
    // is missing from the copy.
    if (!about.is_folder())
        return {};
    // Copying `a` to `a/b/c` tests `a/b/c`, `a/b` and then `a`, which is the source. Without this,
    // the copy would turn up in the source's own listing and be copied again, ever deeper.
    for (auto above = destination; above.has_relative_path(); above = above.parent_path()) {
        if (is_source(above))
            return fail("can't copy {} into itself", source);
    }
    // Going on would write the entries into whatever folder the link leads to.
    if (os::is_link(destination))
        return fail("can't copy {} over the link {}", source, destination);
    TRY(os::create_folders(destination));
    auto entries = TRY(os::list_folder(source));
    for (const auto& entry : entries)
        TRY(copy_recursive(entry.path, destination / entry.name));
    return {};
}

Result<std::optional<std::string>> move_destination(std::string_view source, std::string_view folder,
                                                    const std::function<bool(std::string_view)>& exists) {
    if (source.empty() || !is_inside(source) || !is_inside(folder))
        return fail("That path is outside the project.");
    if (is_under(folder, source))
        return fail("Can't move {} into itself.", source);
    auto destination = join(folder, name(source));
    // Must precede the `exists` test: an item moved to the folder it is already in would be
    // reported as its own obstacle. None means there is nothing to do.
    if (destination == source)
        return std::nullopt;
    if (exists(destination))
        return fail("{} already exists.", destination);
    return destination;
}

std::vector<Upload> upload_plan(std::string_view folder, std::span<const Path> sources) {
    std::vector<Upload> plan;
    for (const auto& source : sources) {
        auto last = os::file_name(source).value_or("");
        // Sources without an acceptable name are left out without an error. The trimmed name is
        // used, so a file name with spaces around it loses them.
        if (auto accepted = check_name(last); accepted && utf8::is_valid(last))
            plan.push_back({source, join(folder, *accepted)});
    }
    return plan;
}

}  // namespace quorbin::core::files
