/*
 * Lists, resolves, changes and compiles paths for one root folder, with no state beyond that root.
 * A path from a caller goes through `resolve` or `resolve_entry`, which follow links with
 * `real_path` and then check the result against the root, before `place` or `rename` touches the
 * disk. The tree is read by `walk` and `descend`, which call each other and take each folder's
 * sorted entries from `list`; `Rewalk` uses the same `list` and `descend`, but reuses parts of an
 * earlier tree. The main document comes from the settings where they name an existing file, else
 * from a search of the root.
 */
#include "core/project/project.h"

#include "core/compiler/result.h"
#include "core/files.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/temporary.h"
#include "support/ascii.h"
#include "support/json.h"
#include "support/log.h"
#include "support/unicode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace quorbin::core {

namespace {

// The root is walked at depth 0, so entries appear down to the 17th level, and a folder on that
// level is shown without children.
constexpr int deepest_listed_folder = 16;
constexpr int most_link_hops = 40;

/// Where an absolute path leads once all links are followed, even those to something that does not exist yet.
Result<Path> real_path(Path path) {
    // Each turn either follows one dangling link or lets the system resolve the part that exists.
    // The loop ends once a resolved path has nothing left to normalize.
    for (int hop = 0; hop < most_link_hops; ++hop) {
        auto existing = path;
        // Climbs to the deepest ancestor that has an entry on disk, a dangling link included. For
        // /p/a/new/x.tex where just /p/a exists, `existing` becomes /p/a and `missing` new/x.tex.
        while (existing.has_relative_path() && !os::link_metadata(existing))
            existing = existing.parent_path();
        // Cannot be empty-handed: `existing` was made from `path` by taking parents alone, so it
        // is a prefix of it.
        auto missing = *os::strip_prefix(path, existing);
        auto append_missing = [&](const Path& start) { return missing.empty() ? start : start / missing; };

        // A canonical path needs an existing target, so a dangling link is followed by hand, one
        // step a turn. If /p/out links to ../q/new, which does not exist, the path becomes
        // /p/../q/new and the next turn starts from there.
        if (os::is_link(existing) && !os::exists(existing)) {
            path = append_missing(existing.parent_path() / TRY(os::read_link(existing)));
            continue;
        }
        // A link's target can climb back out of a missing folder, and so reach further links.
        auto resolved = append_missing(TRY(os::canonical(existing)));
        path = os::normalized(resolved);
        // If /p/a/new/../link is left, normalizing gives /p/a/link, which may itself be a link, so
        // the path goes round again. An unchanged path has no such step left.
        if (path == resolved)
            return path;
    }
    // Links that lead in a circle end here after 40 turns, with the code the system itself uses
    // for them.
    return fail(Error::from_errno(ELOOP));
}

/// Puts `bytes` in place of `target`.
Result<Placed> place_file(const Path& target, std::string_view bytes, Stamp stamped) {
    // The new bytes gather in a temporary file and take the target's name in the last step, so an
    // error while writing or syncing leaves the old file alone.
    auto temporary = TRY(os::TemporaryFile::create(files::temporary_beside(target), target));
    TRY(temporary.write(bytes));
    // Without it, a power cut soon after the rename can leave the user's file empty on some file systems.
    TRY(temporary.sync());
    // Taken before the rename: from then on another program may write to the file.
    auto stamp = stamped == Stamp::Yes ? temporary.stamp() : std::nullopt;
    return Placed{.folder = TRY(temporary.place_target()), .stamp = stamp};
}

/// Whether two paths are spellings of one entry, as they can be on a volume that ignores case.
bool is_same_entry(const Path& a, const Path& b) {
    // Being the same file is not enough: two hard links share a file under different names. The
    // folded names must agree as well, as with Notes.tex and notes.tex.
    auto first = os::link_metadata(a);
    auto second = os::link_metadata(b);
    return first && second && first->is_same_file(*second) &&
           unicode::fold_case(os::display(a)) == unicode::fold_case(os::display(b));
}

// A folder adds what it holds and not its own path, so an empty one leaves no trace in the result.
void collect_file_paths(std::span<const FileNode> nodes, std::vector<std::string>& paths) {
    for (const auto& node : nodes) {
        if (node.is_folder)
            collect_file_paths(node.children, paths);
        else
            paths.push_back(node.path);
    }
}

}  // namespace

// The root must be canonical because `resolve` compares fully resolved paths with it by prefix.
// Opened through a link /link to /data/p and kept as /link, the project would refuse its own
// /data/p/a.tex.
Result<Project> Project::open(const Path& folder) {
    auto root = TRY(with_context(os::canonical(folder), "invalid project root {}", folder));
    if (!os::is_folder(root))
        return fail("project root {} is not a directory", root);
    return Project(std::move(root));
}

Result<std::vector<FileNode>> Project::tree(std::span<const std::string_view> skip) const {
    return with_context(walk(root_, skip, 0), "cannot read {}", root_);
}

// Fails if this folder cannot be listed. A failure further down is caught in `descend`, which is
// why an unreadable subfolder does not cost the caller the whole tree.
Result<std::vector<FileNode>> Project::walk(const Path& folder, std::span<const std::string_view> skip,
                                            int depth) const {
    auto listed = TRY(list(folder, skip));
    std::vector<FileNode> nodes;
    nodes.reserve(listed.size());
    for (auto& [node, path] : listed) {
        if (node.is_folder)
            descend(node, path, depth);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

Result<std::vector<Project::Listed>> Project::list(const Path& folder,
                                                   std::span<const std::string_view> skip) const {
    auto entries = TRY(os::list_folder(folder));
    auto folder_path = relative(folder);
    // The key puts folders first, as false sorts before true, then compares lower-case names:
    // folder src comes before Intro.tex. It has to be a multimap, since A.tex and a.tex share a
    // key and a map would drop one of them.
    std::multimap<std::pair<bool, std::string>, Listed> sorted;
    for (auto& entry : entries) {
        auto name = os::display(entry.name);
        // A link is not of this kind, so it is listed as a file and not entered. Links that point
        // back up the tree therefore cannot make the walk go in circles.
        bool is_folder = entry.kind == os::FileKind::Folder;
        if (files::is_ignored_file(name) ||
            (is_folder && (files::is_ignored_folder(name) || std::ranges::count(skip, name))))
            continue;
        FileNode node{.name = name, .path = files::join(folder_path, name), .is_folder = is_folder};
        sorted.emplace(std::pair(!is_folder, unicode::to_lower(name)),
                       Listed{std::move(node), std::move(entry.path)});
    }
    std::vector<Listed> listed;
    listed.reserve(sorted.size());
    for (auto& [order, entry] : sorted)
        listed.push_back(std::move(entry));
    return listed;
}

void Project::descend(FileNode& node, const Path& folder, int depth) const {
    if (depth >= deepest_listed_folder)
        return;
    // `skip` is not passed on, so it hides a folder of that name in the root and not one deeper
    // down.
    if (auto children = walk(folder, {}, depth + 1))
        node.children = std::move(*children);
    else
        log::warn("skipping unreadable folder {}: {}", folder, children.error().chain());
}

/// Lists afresh the folders on the way to a changed path, and takes every other folder's entries from the
/// earlier tree.
struct Project::Rewalk {
    // Borrowed, so the project must outlive this object; `tree_again` uses one within a single
    // expression.
    const Project& project;
    /// The folders above a changed path, the root as "".
    std::set<std::string, std::less<>> above;

    // For a change at a/b/c.tex this records a/b, a and the root. The changed path itself is not
    // recorded unless another change lies below it.
    Rewalk(const Project& project, const std::set<std::string, std::less<>>& changed) : project(project) {
        for (const auto& path : changed) {
            for (std::string_view folder = path; !folder.empty();) {
                folder = files::parent(folder);
                // A folder already recorded had all its parents recorded with it, so the climb can
                // stop. After a/b/c.tex, a change at a/d.tex stops at a.
                if (!above.emplace(folder).second)
                    break;
            }
        }
    }

    // The counterpart of `walk`: `earlier` holds the old entries of this same folder, from which
    // `fill` takes the children of its subfolders.
    Result<std::vector<FileNode>> folder(const Path& folder, std::span<const FileNode> earlier,
                                         std::span<const std::string_view> skip, int depth) const {
        auto listed = TRY(project.list(folder, skip));
        std::vector<FileNode> nodes;
        nodes.reserve(listed.size());
        for (auto& [node, path] : listed) {
            if (node.is_folder)
                fill(node, path, earlier, depth);
            nodes.push_back(std::move(node));
        }
        return nodes;
    }

    void fill(FileNode& node, const Path& path, std::span<const FileNode> earlier, int depth) const {
        // Only an earlier folder will do: where a file has given way to a folder of the same name,
        // there are no old children to keep.
        const auto before = std::ranges::find_if(
            earlier, [&](const FileNode& old) { return old.is_folder && old.path == node.path; });
        // The same limit as in `descend`, tested first so that a refreshed tree is cut off at the
        // same level as a fresh one.
        if (depth >= deepest_listed_folder) {
            return;
        } else if (above.contains(node.path)) {
            // A folder that is new and holds changes has nothing to reuse. With an empty span, its
            // subfolders are each read from disk.
            const auto kept = before == earlier.end() ? std::span<const FileNode>() : before->children;
            if (auto children = folder(path, kept, {}, depth + 1))
                node.children = std::move(*children);
            else
                log::warn("skipping unreadable folder {}: {}", path, children.error().chain());
        } else if (before != earlier.end()) {
            // A folder among the changes that holds none of them changed only its own attributes: what
            // appeared in it, or left it, would be a change too.
            node.children = before->children;
        } else {
            // Not in the earlier tree and with no recorded change inside, so it is read whole, as
            // a folder moved into the project would be.
            project.descend(node, path, depth);
        }
    }
};

Result<std::vector<FileNode>> Project::tree_again(std::span<const FileNode> earlier,
                                                  const std::set<std::string, std::less<>>& changed,
                                                  std::span<const std::string_view> skip) const {
    // No change means no disk access: the caller gets a copy of the earlier tree.
    if (changed.empty())
        return std::vector<FileNode>(earlier.begin(), earlier.end());
    return with_context(Rewalk(*this, changed).folder(root_, earlier, skip, 0), "cannot read {}", root_);
}

Result<Path> Project::resolve(std::string_view path) const {
    // The system would stop reading at the NUL, and so open another file than the one checked here.
    if (path.contains('\0'))
        return fail(Error::from_errno(EINVAL));
    // An absolute `path` replaces the root in this join, so it is checked like any other. Steps
    // such as .. are taken out before links are followed.
    auto resolved = TRY(real_path(os::normalized(root_ / path)));
    // Compared after links are followed: if out in the project links to /etc, then out/hosts
    // becomes /etc/hosts and is refused.
    auto inside = os::strip_prefix(resolved, root_);
    if (!inside)
        return fail("path '{}' is outside the project root", path);
    // Each name is compared whole, so sub/.git/config is refused while .gitignore passes. Case is
    // ignored because .GIT can name the same folder on some volumes.
    if (std::ranges::any_of(
            *inside, [](const Path& name) { return ascii::equals_ignoring_case(name.native(), ".git"); }))
        return fail("access to '{}' is not allowed (files inside .git are protected)", path);
    return resolved;
}

Result<Path> Project::resolve_entry(std::string_view path) const {
    // Checks where the path leads, so a link whose target `resolve` refuses is refused here too.
    auto resolved = TRY(resolve(path));
    auto written = os::normalized(root_ / path);
    // The root has to be returned here, as its parent lies outside and would be refused below. A
    // link inside the project that leads to the root goes on, and yields the link.
    if (resolved == root_ && !os::is_link(written))
        return resolved;
    // Links are followed in the parent but not in the last name. If figs links to images,
    // figs/logo.png gives images/logo.png under the root, even where logo.png is itself a link.
    return TRY(resolve(written.parent_path().native())) / written.filename();
}

std::string Project::relative(const Path& path) const {
    return os::display(os::strip_prefix(path, root_).value_or(path));
}

Result<> Project::write(std::string_view path, std::string_view bytes) const {
    auto placed = TRY(place(path, bytes));
    return with_context(os::sync_folder(placed.folder), "cannot write {}", path);
}

Result<Placed> Project::place(std::string_view path, std::string_view bytes, Stamp stamp) const {
    // Links are followed, so writing to a link replaces the file it leads to and keeps the link.
    auto target = TRY(resolve(path));
    if (target == root_)
        return fail("cannot write to the project root");
    // Making the root again would leave a folder of stray files where the project was.
    if (!os::is_folder(root_))
        return fail("the project's folder {} is gone: it was moved or deleted", root_);
    // A new version would take the place of the file, and with it the protection that someone gave it.
    if (os::is_file(target) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail("{} is read-only", path);
    // Comes after the refusals above, so that a refused write leaves no new folders behind.
    TRY(os::create_folders(target.parent_path()));
    return with_context(place_file(target, bytes, stamp), "cannot write {}", path);
}

Result<> Project::rename(std::string_view from, std::string_view to) const {
    auto source = TRY(resolve_entry(from));
    auto destination = TRY(resolve_entry(to));
    if (source == root_)
        return fail("cannot rename the project root");
    if (!os::link_metadata(source))
        return fail("{} does not exist", from);
    // On a volume that ignores case, renaming figure.tex to Figure.tex finds the destination
    // present, because it is the source. Such a change of spelling must skip the check below.
    bool is_respelling = is_same_entry(source, destination);
    if (!is_respelling && os::link_metadata(destination))
        return fail("{} already exists", to);
    TRY(os::create_folders(destination.parent_path()));
    // Another program may create the destination after the check, so an ordinary move does not use
    // the plain rename, which could replace it.
    auto moved = is_respelling ? os::rename(source, destination) : os::rename_new(source, destination);
    return with_context(std::move(moved), "cannot rename {} to {}", from, to);
}

Result<ProjectSettings> Project::load_settings() const {
    auto read = os::read_file(root_ / settings_file);
    // A file where the settings' folder should be leaves no settings to read, just as a missing folder does.
    if (!read && read.error().code() == std::errc::not_a_directory)
        return fail(Error::from_code(std::make_error_code(std::errc::no_such_file_or_directory))
                        .context(fmt::format("cannot read {}", settings_file)));
    const auto text = TRY(std::move(read));
    const auto json = TRY(with_context(Json::parse(text), "{} is not valid JSON", settings_file));
    return with_context(ProjectSettings::from_json(json), "{} holds a setting of the wrong kind",
                        settings_file);
}

Result<> Project::save_settings(const ProjectSettings& settings) const {
    return write(settings_file, settings.to_json().to_pretty());
}

std::optional<std::string> Project::main_document() const {
    auto found = find_main_document();
    return found ? std::optional(std::move(found->path)) : std::nullopt;
}

std::optional<FoundMainDocument> Project::find_main_document() const {
    // Settings that are missing or cannot be parsed count as naming no document, so the search
    // still takes place.
    return find_main_document(load_settings().value_or(ProjectSettings()));
}

std::optional<FoundMainDocument> Project::find_main_document(const ProjectSettings& settings) const {
    if (const auto& chosen = settings.main_document) {
        // A choice that was deleted, or that `resolve` refuses, falls through to the guess. The
        // text stays unset since the file is not read here.
        if (auto path = resolve(*chosen); path && os::is_file(*path))
            return FoundMainDocument{.path = *chosen, .text = std::nullopt};
    }
    return guess();
}

std::optional<std::string> Project::guess_main_document() const {
    auto found = guess();
    return found ? std::optional(std::move(found->path)) : std::nullopt;
}

std::optional<FoundMainDocument> Project::guess() const {
    auto document = [&](const std::string& name) -> std::optional<FoundMainDocument> {
        if (!name.ends_with(".tex"))
            return std::nullopt;
        auto text = text_file::read(root_ / name);
        if (!text || !text->text.contains("\\documentclass"))
            return std::nullopt;
        return FoundMainDocument{.path = os::display(name), .text = std::move(*text)};
    };
    // Tried before the listing so that main.tex wins over a file such as book.tex that sorts
    // earlier.
    if (auto found = document("main.tex"))
        return found;
    // An unreadable root counts as empty and gives no document.
    for (const auto& entry : os::list_folder(root_).value_or(std::vector<os::FolderEntry>())) {
        if (auto found = document(entry.name))
            return found;
    }
    return std::nullopt;
}

CompilationResult Project::relativize_compilation(const Path& main_document, CompilationResult result) const {
    for (auto* path : {&result.pdf_path, &result.log_path, &result.synctex_path}) {
        if (*path)
            *path = relative(**path);
    }
    auto locate = [&](TeXError& diagnostic) {
        if (diagnostic.file) {
            // Relative names are taken from the main document's folder: with /p/book/main.tex,
            // ch/1.tex is reported as book/ch/1.tex.
            auto found = os::canonical(root_ / main_document.parent_path() / *diagnostic.file);
            if (found && os::starts_with(*found, root_))
                return relative(*found);
            // The line counts in a file outside the project, or one not found, and would point to
            // an unrelated place in the main document. A diagnostic that names no file keeps its
            // line.
            diagnostic.line.reset();
        }
        return relative(main_document);
    };
    for (auto* diagnostics : {&result.errors, &result.warnings}) {
        for (auto& diagnostic : *diagnostics)
            diagnostic.file = locate(diagnostic);
    }
    return result;
}

std::vector<std::string> file_paths(std::span<const FileNode> nodes) {
    std::vector<std::string> paths;
    collect_file_paths(nodes, paths);
    return paths;
}

std::vector<std::string> project_files(const Project& project) {
    auto tree = project.tree();
    return tree ? file_paths(*tree) : std::vector<std::string>();
}

}  // namespace quorbin::core
