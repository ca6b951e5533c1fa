#pragma once

#include "core/project/project.h"
#include "platform/entity/entity.h"
#include "platform/task/task.h"
#include "support/string_map.h"
#include "tamsi/base/controls/tree/tree_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

// Reading a project's file tree, and the lists that the workspace keeps of it.

namespace quorbin::application::sidebar {

/// The files panel's tree, and what the workspace knows of the project's folders and LaTeX files. The list of
/// all files is the workspace's own `files`.
struct FileTree {
    FileTree();
    ~FileTree();

    Entity<tamsi::base::TreeState> state;
    /// Counts the loads begun; a load applies only while it is the latest.
    std::uint64_t generation = 0;
    /// Loads and shows the tree. A load asked for while it runs does not cancel it: one more follows it,
    /// however many asked.
    Task<> task;
    bool load_again = false;
    std::shared_ptr<const StringSet> folders;
    std::vector<std::string> tex_files;
    /// Of the last load applied, which a load of a few changed entries starts from; none before the first.
    std::shared_ptr<const std::vector<core::FileNode>> nodes;
    /// The entries that changed on disk since the latest load began, and whether the next load reads
    /// everything.
    std::set<std::string, std::less<>> unread;
    bool read_all = true;
};

/// What a load starts from.
struct TreeBase {
    /// The tree to read again where `changed` says; none to read everything.
    std::shared_ptr<const std::vector<core::FileNode>> nodes;
    std::set<std::string, std::less<>> changed;
    /// The list of all files as it stands, to tell whether the load changed it.
    std::shared_ptr<const std::vector<std::string>> files;
};

/// What one read of the project's tree gives. It is made off the main thread, the panel's items too: a folder
/// with tens of thousands of entries would otherwise hold up typing each time one of them changes.
struct TreeLoad {
    std::shared_ptr<const std::vector<core::FileNode>> nodes;
    tamsi::base::TreeRows rows;
    /// Every folder at any depth, hidden ones too.
    StringSet folders;
    /// Every file ending in ".tex", depth first.
    std::vector<std::string> tex_files;
    /// Every file, depth first.
    std::vector<std::string> files;
    std::optional<std::string> main_document;
    /// Whether `files` is the list of the base.
    bool same_files = false;
};

/// Blocks on the disk. An unreadable root gives an empty tree.
TreeLoad load_tree(const core::Project& project, const TreeBase& base = {});

void collect_folders(std::span<const core::FileNode> nodes, StringSet& folders);
void collect_tex_files(std::span<const core::FileNode> nodes, std::vector<std::string>& tex_files);

/// The items that the files panel shows, every folder expanded. Of the hidden entries only ".latexmkrc"
/// shows.
std::vector<tamsi::base::TreeItem> tree_items(std::span<const core::FileNode> nodes);

/// Gives `state` the rows of a new load. The entry that was selected stays so if it is still there; with
/// none selected, the open file's entry is. Nothing scrolls.
void show_items(tamsi::base::TreeState& state, tamsi::base::TreeRows rows,
                std::optional<std::string_view> open_file);

/// Reveals and selects the entry of the open file, or selects nothing.
void select_file(tamsi::base::TreeState& state, std::optional<std::string_view> path);

}  // namespace quorbin::application::sidebar
