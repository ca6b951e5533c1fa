/*
 * Sorts file events by what they mean for a project, and picks the folders to watch. Both sides
 * first turn a path into one relative to the root with forward slashes, so the same comparisons
 * work on Windows.
 */
#include "core/watch.h"

#include "core/files.h"
#include "core/project/project.h"

#include <algorithm>

namespace quorbin::core::watch {

namespace {

constexpr std::string_view git_refs_folder = ".git/refs";

/// Empty for a path outside the root.
std::string project_path(const Path& root, const Path& path) {
    auto text = os::display(os::strip_prefix(path, root).value_or(Path()));
    std::ranges::replace(text, '\\', '/');
    return text;
}

bool is_git_state(std::string_view path) {
    // Git writes a ref by way of a `.lock` file beside it, which says nothing yet about the ref.
    return path == ".git/HEAD" || path == ".git/index" ||
           (files::is_under(files::parent(path), git_refs_folder) && !path.ends_with(".lock"));
}

bool is_worth_watching(std::string_view folder) {
    // Either direction counts: `.git` leads down to `.git/refs`, and `.git/refs/heads` lies below
    // it.
    auto is_on_the_way = [&](std::string_view wanted) {
        return files::is_under(wanted, folder) || files::is_under(folder, wanted);
    };
    return files::is_project_path(folder) ||
           std::ranges::any_of(std::array{build_folder, comments_folder, git_refs_folder}, is_on_the_way);
}

}  // namespace

Changes classify(const Path& root, std::span<const os::WatchEvent> events) {
    Changes changes;
    for (const auto& event : events) {
        auto path = project_path(root, event.path);
        // The first match wins: a build file other than a PDF is dropped here and never reaches
        // `paths`.
        if (path.starts_with(build_folder))
            changes.pdf |= path.ends_with(".pdf");
        else if (is_git_state(path))
            changes.git = true;
        else if (files::is_under(path, comments_folder))
            changes.review |= path.ends_with(".jsonl");
        else if (files::is_project_path(path))
            changes.paths.insert(std::move(path));
    }
    return changes;
}

Result<os::Watcher> start(const Path& root, os::Watcher::Handler handler) {
    // The filter keeps its own copy of `root`, so it does not depend on the caller's.
    return os::Watcher::start(root, std::move(handler), [root](const Path& folder) {
        return is_worth_watching(project_path(root, folder));
    });
}

}  // namespace quorbin::core::watch
