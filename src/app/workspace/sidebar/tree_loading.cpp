#include "app/workspace/git/git_view.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "os/worker_pool.h"
#include "tamsi/base/controls/tree/tree_state.h"

#include <utility>

namespace quorbin::application::sidebar {

namespace {

std::optional<std::string> open_path(const Workspace& workspace) {
    const auto path = path_of(workspace.document);
    return path ? std::optional(path->str()) : std::nullopt;
}

void apply(Workspace& workspace, TreeLoad load, std::uint64_t generation, std::uint64_t main_stamp) {
    FileTree& tree = *workspace.tree;
    if (tree.generation != generation)
        return;
    // The lists of a large tree take long to free: the drop thread does it.
    os::drop_in_background(
        std::exchange(tree.folders, std::make_shared<const StringSet>(std::move(load.folders))));
    tree.tex_files = std::move(load.tex_files);
    // A settings write in flight, or a main document chosen since the load began, knows better.
    if (!workspace.settings && workspace.main_document.stamp() == main_stamp)
        workspace.adopt_main_document(load.main_document ? std::optional(SharedString(*load.main_document))
                                                         : std::nullopt);
    os::drop_in_background(std::exchange(
        workspace.files, std::make_shared<const std::vector<std::string>>(std::move(load.files))));
    workspace.refresh_index();

    const auto open_file = open_path(workspace);
    tree.state.update(
        [&](tamsi::base::TreeState& state) { show_items(state, std::move(load.items), open_file); });
    workspace.notify();
}

}  // namespace

void reload_tree(Workspace& workspace) {
    FileTree& tree = *workspace.tree;
    const std::uint64_t generation = ++tree.generation;
    // Whatever changed the tree may have changed what git sees.
    versions::refresh_git(workspace);
    const std::uint64_t main_stamp = workspace.main_document.stamp();
    tree.task = spawn(
        [workspace = weak_from(&workspace), project = workspace.project, generation, main_stamp]() -> Task<> {
            TreeLoad load = co_await in_background([project] { return load_tree(*project); });
            workspace.update([&](Workspace& open) { apply(open, std::move(load), generation, main_stamp); });
        });
}

void select_open_file(Workspace& workspace) {
    workspace.tree->state.update(
        [&](tamsi::base::TreeState& state) { select_file(state, open_path(workspace)); });
}

}  // namespace quorbin::application::sidebar
