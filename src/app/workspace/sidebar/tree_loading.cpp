#include "app/workspace/disk_events.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "os/worker_pool.h"
#include "tamsi/base/controls/tree/tree_state.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorbin::application::sidebar {

namespace {

std::optional<std::string> open_path(const Workspace& workspace) {
    const auto path = path_of(workspace.document());
    return path ? std::optional(path->str()) : std::nullopt;
}

/// Whether the index can read anything new after a load that read `changed` again: it reads the names of
/// all files, and the text of the LaTeX and BibTeX ones.
bool may_change_index(const Paths& changed) {
    return std::ranges::any_of(changed, [](std::string_view path) {
        return core::files::is_tex(path) || core::files::is_bib(path);
    });
}

void apply(Workspace& workspace, TreeLoad load, std::uint64_t generation, std::uint64_t main_stamp,
           bool reindex) {
    FileTree& tree = *workspace.tree;
    if (tree.generation != generation)
        return;
    // The lists of a large tree take long to free: the drop thread does it.
    os::drop_in_background(
        std::exchange(tree.nodes, std::move(load.nodes)),
        std::exchange(tree.folders, std::make_shared<const StringSet>(std::move(load.folders))),
        std::exchange(tree.tex_files, std::move(load.tex_files)));
    // A settings write in flight, or a main document chosen since the load began, knows better.
    if (!workspace.settings && workspace.main_document.stamp() == main_stamp)
        reindex |= workspace.adopt_main_document(
            load.main_document ? std::optional(SharedString(*load.main_document)) : std::nullopt);
    if (load.same_files)
        os::drop_in_background(std::move(load.files));
    else
        os::drop_in_background(std::exchange(
            workspace.files, std::make_shared<const std::vector<std::string>>(std::move(load.files))));
    if (reindex || !load.same_files)
        workspace.refresh_index();

    const auto open_file = open_path(workspace);
    tree.state.update(
        [&](tamsi::base::TreeState& state) { show_items(state, std::move(load.rows), open_file); });
    workspace.notify();
}

/// A load begun, and what its result is applied with.
struct Started {
    Task<TreeLoad> read;
    std::uint64_t generation = 0;
    std::uint64_t main_stamp = 0;
    bool reindex = false;
};

/// Reads what changed since the last load began, or everything when that is owed.
Started start_load(Workspace& workspace) {
    FileTree& tree = *workspace.tree;
    const bool everything = std::exchange(tree.read_all, false) || !tree.nodes;
    auto changed = std::exchange(tree.unread, {});
    TreeBase base{.nodes = everything ? nullptr : tree.nodes,
                  .changed = everything ? Paths() : std::move(changed),
                  .files = workspace.files};
    const bool reindex = everything || may_change_index(base.changed);
    return {.read = in_background(
                [project = workspace.project, base = std::move(base)] { return load_tree(*project, base); }),
            .generation = ++tree.generation,
            .main_stamp = workspace.main_document.stamp(),
            .reindex = reindex};
}

/// Loads and shows the tree, and again as long as changes came during a load.
Task<> load_and_apply(WeakEntity<Workspace> workspace, Started started) {
    for (;;) {
        TreeLoad load = co_await std::move(started.read);
        std::optional<Started> next;
        workspace.update([&](Workspace& open) {
            apply(open, std::move(load), started.generation, started.main_stamp, started.reindex);
            if (std::exchange(open.tree->load_again, false))
                next = start_load(open);
        });
        if (!next)
            co_return;
        started = std::move(*next);
    }
}

/// Reads everything when `changed` is none.
void load(Workspace& workspace, std::optional<Paths> changed) {
    FileTree& tree = *workspace.tree;
    // Whatever changed the tree may have changed what git sees.
    git::refresh_git(workspace);
    if (changed)
        tree.unread.insert(changed->begin(), changed->end());
    else
        tree.read_all = true;
    // A load under way is left to finish, so that in a busy folder a first read slower than the gaps between
    // the watcher's batches still lands; one more follows it for what changed meanwhile.
    if (tree.task.is_pending()) {
        tree.load_again = true;
        return;
    }
    tree.task = load_and_apply(weak_from(&workspace), start_load(workspace));
}

}  // namespace

void join(Workspace& workspace, Context& window) {
    workspace.keep(workspace.subscribe<FilesChanged>(
        entity_from(&workspace), [](Workspace& self, FilesChanged) { reload_tree(self); }));
    workspace.keep(workspace.subscribe_in<EntryMoved>(
        window.handle(), entity_from(&workspace),
        [](Workspace& self, const EntryMoved& moved, Context& window) {
            reload_tree(self);
            offer_reference_update(self, moved.from, moved.to, moved.main, window);
        }));
    // The tree is read once the watch is in place, which then reports every change after the reading.
    workspace.keep(workspace.subscribe<WatchBegan>(entity_from(&workspace), &reload_tree));
    workspace.keep(workspace.subscribe<Opened>(entity_from(&workspace), &select_open_file));
    workspace.keep(workspace.subscribe<ChangedOnDisk>(
        entity_from(&workspace),
        [](Workspace& self, const ChangedOnDisk& changed) { reload_changed_folders(self, changed.paths); }));
    workspace.keep(
        workspace.subscribe<Written>(entity_from(&workspace), [](Workspace& self, const Written& written) {
            show_written_file(self, written.path.view());
        }));
}

void reload_tree(Workspace& workspace) {
    load(workspace, std::nullopt);
}

void reload_changed_folders(Workspace& workspace, const Paths& changed) {
    load(workspace, changed);
}

void show_written_file(Workspace& workspace, std::string_view path) {
    // The watcher passes over the program's own writes. A load under way may have read the folder before the
    // write landed.
    const auto& files = workspace.files;
    if (workspace.tree->task.is_pending() || !files || std::ranges::find(*files, path) == files->end())
        load(workspace, Paths{std::string(path)});
}

void select_open_file(Workspace& workspace) {
    workspace.tree->state.update(
        [&](tamsi::base::TreeState& state) { select_file(state, open_path(workspace)); });
}

}  // namespace quorbin::application::sidebar
