#pragma once

#include "core/project/project.h"
#include "platform/entity/entity.h"
#include "platform/task/task.h"
#include "support/string_map.h"
#include "tamsi/base/controls/tree/tree_item.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reading a project's file tree, and the lists that the workspace keeps of it.

namespace quorbin::tamsi::base {
class TreeState;
}

namespace quorbin::application::sidebar {

/// The files panel's tree, and what the workspace knows of the project's folders and LaTeX files. The list of
/// all files is the workspace's own `files`.
struct FileTree {
    FileTree();
    ~FileTree();

    Entity<tamsi::base::TreeState> state;
    /// Counts the loads begun; a load applies only while it is the latest.
    std::uint64_t generation = 0;
    /// Of the latest load. Replacing it cancels the one before.
    Task<> task;
    std::shared_ptr<const StringSet> folders;
    std::vector<std::string> tex_files;
};

/// What one read of the project's tree gives. It is made off the main thread, the panel's items too: a folder
/// with tens of thousands of entries would otherwise hold up typing each time one of them changes.
struct TreeLoad {
    std::vector<tamsi::base::TreeItem> items;
    /// Every folder at any depth, hidden ones too.
    StringSet folders;
    /// Every file ending in ".tex", depth first.
    std::vector<std::string> tex_files;
    /// Every file, depth first.
    std::vector<std::string> files;
    std::optional<std::string> main_document;
};

/// Blocks on the disk. An unreadable root gives an empty tree.
TreeLoad load_tree(const core::Project& project);

void collect_folders(std::span<const core::FileNode> nodes, StringSet& folders);
void collect_tex_files(std::span<const core::FileNode> nodes, std::vector<std::string>& tex_files);

/// The items that the files panel shows, every folder expanded. Of the hidden entries only ".latexmkrc"
/// shows.
std::vector<tamsi::base::TreeItem> tree_items(std::span<const core::FileNode> nodes);

/// Gives `state` the items of a new load. The entry that was selected stays so if it is still there; with
/// none selected, the open file's entry is. Nothing scrolls.
void show_items(tamsi::base::TreeState& state, std::vector<tamsi::base::TreeItem> items,
                std::optional<std::string_view> open_file);

/// Reveals and selects the entry of the open file, or selects nothing.
void select_file(tamsi::base::TreeState& state, std::optional<std::string_view> path);

}  // namespace quorbin::application::sidebar
