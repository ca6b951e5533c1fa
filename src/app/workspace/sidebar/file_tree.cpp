#include "app/workspace/sidebar/file_tree.h"

#include "os/worker_pool.h"
#include "tamsi/base/controls/tree/tree_state.h"

#include <array>

namespace quorbin::application::sidebar {

namespace {

/// Our own state and git's, which the tree never shows.
constexpr std::array<std::string_view, 2> skipped_at_root{".quorbin", ".git"};

bool is_shown(const core::FileNode& node) {
    return !node.name.starts_with('.') || node.name == ".latexmkrc";
}

}  // namespace

FileTree::FileTree()
    : state(make_entity<tamsi::base::TreeState>()), folders(std::make_shared<const StringSet>()) {}

FileTree::~FileTree() = default;

TreeLoad load_tree(const core::Project& project) {
    TreeLoad load;
    const auto nodes = project.tree(skipped_at_root).value_or(std::vector<core::FileNode>());
    load.items = tree_items(nodes);
    collect_folders(nodes, load.folders);
    collect_tex_files(nodes, load.tex_files);
    load.files = core::file_paths(nodes);
    load.main_document = project.main_document();
    return load;
}

void collect_folders(std::span<const core::FileNode> nodes, StringSet& folders) {
    for (const auto& node : nodes) {
        if (!node.is_dir)
            continue;
        folders.insert(node.path);
        collect_folders(node.children, folders);
    }
}

void collect_tex_files(std::span<const core::FileNode> nodes, std::vector<std::string>& tex_files) {
    for (const auto& node : nodes) {
        if (node.is_dir)
            collect_tex_files(node.children, tex_files);
        else if (node.path.size() > 3 && node.path.ends_with(".tex"))
            tex_files.push_back(node.path);
    }
}

std::vector<tamsi::base::TreeItem> tree_items(std::span<const core::FileNode> nodes) {
    std::vector<tamsi::base::TreeItem> items;
    for (const auto& node : nodes) {
        if (!is_shown(node))
            continue;
        tamsi::base::TreeItem item(node.path, node.name);
        if (node.is_dir)
            item = item.children(tree_items(node.children)).expanded(true);
        items.push_back(std::move(item));
    }
    return items;
}

void show_items(tamsi::base::TreeState& state, std::vector<tamsi::base::TreeItem> items,
                std::optional<std::string_view> open_file) {
    std::optional<SharedString> kept;
    if (const auto* selected = state.selected_entry())
        kept = selected->item.id();
    else if (open_file)
        kept = SharedString(*open_file);
    // The rows hold the last of the old items, which the drop thread frees: a large tree's take long.
    std::vector<tamsi::base::TreeEntry> shown = state.entries();
    state.replace_items(std::move(items));
    os::drop_in_background(std::move(shown));
    state.set_selected_index(kept ? state.index_of(*kept) : std::nullopt);
    state.notify();
}

void select_file(tamsi::base::TreeState& state, std::optional<std::string_view> path) {
    if (path) {
        const SharedString id(*path);
        state.reveal_item(id);
        state.set_selected_index(state.index_of(id));
    } else {
        state.set_selected_index(std::nullopt);
    }
    state.notify();
}

}  // namespace quorbin::application::sidebar
