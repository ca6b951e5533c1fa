#pragma once

#include "app/workspace/sidebar/entry_jobs.h"
#include "app/workspace/sidebar/outline_panel.h"
#include "platform/element/element.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

// The workspace's side panels and what they do to the project's tree.

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::sidebar {

struct Scan;

using Paths = std::set<std::string, std::less<>>;

/// Follows what the program itself does to the project's files: reads the tree again, and offers to rewrite
/// the references to what moved.
void join(Workspace& workspace, Context& window);

/// Reads the project's tree in the background, then updates the panel and the lists of files. Of two quick
/// reloads only the later applies.
void reload_tree(Workspace& workspace);
/// The same after the entries at `changed` changed on disk and nothing else did: it lists again only the
/// folders on their way, as long as every earlier change was read.
void reload_changed_folders(Workspace& workspace, const Paths& changed);
/// The program wrote `path`: a file that was deleted outside while it was open comes back into the tree.
void show_written_file(Workspace& workspace, std::string_view path);

/// Selects the open file's entry, revealing it, or selects nothing when no file is open.
void select_open_file(Workspace& workspace);

/// The "FILES" panel, for the layout to place.
Element render_sidebar(Workspace& workspace, Context& window);
/// The "FILE OUTLINE" panel, for the layout to place.
Element render_outline(Workspace& workspace, PanelPlace place, Context& window);

/// Puts the source editor's caret at the start of `line`, counted from 0, opening the folds that hide it, and
/// shows the editor again where the history or the git view stood in its place.
void go_to_line(Workspace& workspace, std::uint32_t line, Context& window);

/// Asks for the name of a new file or folder in the folder `path`, or for a new name of the entry at `path`.
void ask_name(Workspace& workspace, NamePurpose purpose, std::string path, Context& window);
/// Asks for the name of a new file beside the open one, or in the project's root when none is open.
void ask_new_file(Workspace& workspace, Context& window);
/// Creates or renames, given the checked `name`.
void apply_name(Workspace& workspace, NamePurpose purpose, std::string path, std::string name,
                Context& window);
/// Asks before the entry at `path` goes to the Trash.
void ask_delete(Workspace& workspace, std::string path, Context& window);
/// Moves the entry at `path` to the Trash. The open file is not saved first.
void delete_entry(Workspace& workspace, std::string path, Context& window);
/// Opens the selected file when Enter was pressed in the tree; lets the key go on otherwise.
void open_tree_selection(Workspace& workspace, Context& window);

/// After the entry at `from` moved to `to`, offers to rewrite the references to it. `main` is the main
/// document from before the move.
void offer_reference_update(Workspace& workspace, std::string from, std::string to,
                            std::optional<std::string> main, Context& window);
/// What a search for references to the entry that moved from `from` to `to` needs, the open document's text
/// as the editor holds it among it.
Scan reference_scan(const Workspace& workspace, std::string from, std::string to,
                    std::optional<std::string> main);
/// Plans the edits of `scan` again and makes them: in the files on disk, and in the editor for the open
/// document.
void update_references(Workspace& workspace, Scan scan, Context& window);

}  // namespace quorbin::application::sidebar
