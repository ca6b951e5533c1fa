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

/// The entry whose row a new load keeps selected: the one selected, else the open file's.
std::optional<std::string_view> kept_entry(const tamsi::base::TreeState& state,
                                           std::optional<std::string_view> open_file) {
    if (const auto* selected = state.selected_entry())
        return selected->item.id().view();
    return open_file;
}

}  // namespace

FileTree::FileTree()
    : state(make_entity<tamsi::base::TreeState>()), folders(std::make_shared<const StringSet>()) {}

FileTree::~FileTree() = default;

TreeLoad load_tree(const core::Project& project, const TreeBase& base) {
    TreeLoad load;
    auto read = base.nodes ? project.tree_again(*base.nodes, base.changed, skipped_at_root)
                           : project.tree(skipped_at_root);
    auto nodes = std::make_shared<const std::vector<core::FileNode>>(
        std::move(read).value_or(std::vector<core::FileNode>()));
    load.rows = tamsi::base::TreeRows::of(tree_items(*nodes));
    collect_folders(*nodes, load.folders);
    collect_tex_files(*nodes, load.tex_files);
    load.files = core::file_paths(*nodes);
    load.same_files = base.files && *base.files == load.files;
    load.main_document = project.main_document();
    load.nodes = std::move(nodes);
    return load;
}

void collect_folders(std::span<const core::FileNode> nodes, StringSet& folders) {
    for (const auto& node : nodes) {
        if (!node.is_folder)
            continue;
        folders.insert(node.path);
        collect_folders(node.children, folders);
    }
}

void collect_tex_files(std::span<const core::FileNode> nodes, std::vector<std::string>& tex_files) {
    for (const auto& node : nodes) {
        if (node.is_folder)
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
        if (node.is_folder)
            item = item.children(tree_items(node.children)).expanded(true);
        items.push_back(std::move(item));
    }
    return items;
}

void show_items(tamsi::base::TreeState& state, tamsi::base::TreeRows rows,
                std::optional<std::string_view> open_file) {
    // The selection may have changed while the rows were loading: the index that came with them finds its
    // row without reading every row of a large folder.
    const auto kept = kept_entry(state, open_file);
    const auto row = kept ? rows.index_of(*kept) : std::nullopt;
    // A large tree's rows take long to free: the drop thread does it.
    os::drop_in_background(state.replace_rows(std::move(rows)));
    state.set_selected_index(row);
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
