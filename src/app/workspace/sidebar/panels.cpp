/*
 * Connects the two sidebar panels to the workspace. Rendering reads the workspace into plain
 * values, such as paths, a count and the changed files, and passes them on with callbacks that
 * hold only weak handles. Enter in the tree and a click on a heading come back to the last two
 * functions here, which open the file or move the editor.
 */
#include "app/workspace/git/git_view.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/files_panel.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/transfer/transfer.h"
#include "app/workspace/workspace.h"
#include "tamsi/base/controls/tree/tree_state.h"

namespace quorbin::application::sidebar {

namespace {

/// Each action reaches the workspace through a weak handle, so that neither a row nor a menu keeps it alive.
std::shared_ptr<const FilesPanelActions> actions_of(Workspace& workspace) {
    // Turns a function of the workspace and an action's arguments into one of the arguments alone.
    // The inner lambda refers to `args` by reference, so it must run before `update` returns.
    const auto on = [weak = weak_from(&workspace)](auto act) {
        return [weak, act](auto&&... args) { weak.update([&](Workspace& open) { act(open, args...); }); };
    };
    // Each member has to be set below, since calling an empty std::function throws; a new action
    // needs its line here too.
    auto actions = std::make_shared<FilesPanelActions>();
    actions->ask_name = on([](Workspace& open, NamePurpose purpose, const std::string& path,
                              Context& window) { ask_name(open, purpose, path, window); });
    actions->open = on([](Workspace& open, const std::string& path, Context& window) {
        open.open_at(SharedString(path), std::nullopt, false, window);
    });
    actions->set_main_document = on([](Workspace& open, const std::string& path, Context& window) {
        open.set_main_document(SharedString(path), window);
    });
    actions->ask_delete =
        on([](Workspace& open, const std::string& path, Context& window) { ask_delete(open, path, window); });
    actions->open_selection = on([](Workspace& open, Context& window) { open_tree_selection(open, window); });
    actions->upload = on([](Workspace& open, const std::string& folder, Context& window) {
        transfer::upload(open, folder, window);
    });
    actions->move_entry = on([](Workspace& open, const std::string& entry, const std::string& folder,
                                Context& window) { transfer::move_entry(open, entry, folder, window); });
    actions->copy_in = on([](Workspace& open, const std::string& folder, const std::vector<Path>& paths,
                             Context& window) { transfer::copy_in(open, folder, paths, window); });
    return actions;
}

}  // namespace

Element render_sidebar(Workspace& workspace, Context&) {
    const FileTree& tree = *workspace.tree;
    const auto open = path_of(workspace.document());
    const auto& main = workspace.main_document.value();
    // The badge callback keeps the map fetched here, so one panel's rows all look in the same map.
    // A path not in it gets an empty element, which the row takes as no badge.
    FilesPanelState state{tree.state, tree.folders, open ? std::optional(open->str()) : std::nullopt,
                          main ? std::optional(main->str()) : std::nullopt,
                          [changes = git::changed_files(workspace)](const std::string& path) {
                              const auto found = changes->find(path);
                              return found == changes->end() ? Element() : git::change_badge(found->second);
                          }};
    return files_panel(std::move(state), actions_of(workspace));
}

Element render_outline(Workspace& workspace, PanelPlace place, Context&) {
    // No outline gives an empty count, which the panel tells apart from 0, an outline without
    // headings.
    const auto count = workspace.outline ? std::optional(workspace.outline->size()) : std::nullopt;
    auto heading_at = [weak = weak_from(&workspace)](std::size_t index) -> std::optional<latex::Heading> {
        const auto open = weak.upgrade();
        // Checked at each call: by the time a row or a click asks, the workspace may be gone, or
        // its outline cleared or shorter.
        if (!open || !open->outline || index >= open->outline->size())
            return std::nullopt;
        return (*open->outline)[index];
    };
    auto go = [weak = weak_from(&workspace)](std::uint32_t line, Context& window) {
        weak.update([&](Workspace& open) { go_to_line(open, line, window); });
    };
    return outline_panel(count, place, std::move(heading_at), std::move(go));
}

void go_to_line(Workspace& workspace, std::uint32_t line, Context& window) {
    workspace.show_in_editor(jump::Line{line + 1}, window, jump::Landing::NearTop);
}

void open_tree_selection(Workspace& workspace, Context& window) {
    const FileTree& tree = *workspace.tree;
    // `folders` is dereferenced without a check: FileTree starts it as an empty set, and it must
    // never be set to null.
    const auto path = file_to_open(*tree.state, *tree.folders, window);
    // Without a file to open, such as on a folder's row, the key goes on to other handlers.
    if (!path)
        return window.propagate();
    window.stop_propagation();
    workspace.open_at(SharedString(*path), std::nullopt, false, window);
}

}  // namespace quorbin::application::sidebar
