#pragma once

#include "app/workspace/sidebar/entry_jobs.h"
#include "os/path.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"
#include "support/string_map.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::tamsi::base {
class TreeState;
}

namespace quorbin::application::sidebar {

/// What the files panel reads in a frame.
struct FilesPanelState {
    Entity<tamsi::base::TreeState> tree;
    std::shared_ptr<const StringSet> folders;
    std::optional<std::string> open_file;
    std::optional<std::string> main_document;
    /// The mark of a file that git sees changed, or none.
    std::function<Element(const std::string& path)> badge;
};

/// What the panel's buttons, rows and menus start, all of which must be given. Paths are project paths; the
/// root is "".
struct FilesPanelActions {
    std::function<void(NamePurpose, const std::string& path, Context&)> ask_name;
    std::function<void(const std::string& folder, Context&)> upload;
    std::function<void(const std::string& path, Context&)> open;
    std::function<void(const std::string& path, Context&)> set_main_document;
    std::function<void(const std::string& path, Context&)> ask_delete;
    /// Enter in the tree. It lets the key go on unless it opened something.
    std::function<void(Context&)> open_selection;
    std::function<void(const std::string& entry, const std::string& folder, Context&)> move_entry;
    std::function<void(const std::string& folder, const std::vector<Path>& files, Context&)> copy_in;
};

/// The folder that a row stands for: a folder itself, or the one that holds a file.
std::string drop_folder(std::string_view path, bool is_folder);

/// The file that Enter in the tree opens: the selected row's, while the tree has the focus and that row is no
/// folder.
std::optional<std::string> file_to_open(const tamsi::base::TreeState& tree, const StringSet& folders,
                                        const Context& context);

/// The "FILES" panel: a header with buttons for new entries and uploads, and the project's tree.
Element files_panel(FilesPanelState state, std::shared_ptr<const FilesPanelActions> actions);

}  // namespace quorbin::application::sidebar
