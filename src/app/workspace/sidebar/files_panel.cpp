/*
 * Builds the files panel from a snapshot of its state: a header whose buttons act on the project
 * root, and a tree whose rows and menus are made when the tree asks for them. Both classify their
 * entry through row_of and find the folder for drops and new entries through drop_folder, so they
 * agree on what a row stands for. Clicks, drops and menu items only call the given actions; no
 * disk work happens here. The callbacks own their share of the state and the actions, because they
 * run after files_panel has returned.
 */
#include "app/workspace/sidebar/files_panel.h"

#include "app/common/panel_header.h"
#include "app/workspace/transfer/drag_ghost.h"
#include "core/files.h"
#include "support/strings.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/controls/tree/tree_state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/list/tree.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/tooltip/tooltip.h"

namespace quorbin::application::sidebar {

namespace {

// In pixels. A row starts at row_inset + inset_per_level * depth, so an entry at depth 2 starts at
// 8 + 14 * 2 = 36.
constexpr float row_inset = 8;
constexpr float inset_per_level = 14;
/// In rems.
constexpr float badge_text_size = 0.75f;
// Line height over text size in the badge: 0.75 rem of text gives a line of about 1.21 rem.
constexpr float golden_ratio = 1.618034f;

using Actions = std::shared_ptr<const FilesPanelActions>;

// What a row and its menu need to know of an entry. The path is a copy, which the handlers copy
// on, so none of them refers to the tree's entry.
struct Row {
    std::string path;
    bool is_folder = false;
    bool is_open = false;
    bool is_main = false;
};

Row row_of(const FilesPanelState& state, const tamsi::base::TreeEntry& entry) {
    Row row{entry.item.id().str()};
    // The set of folders decides, not the tree's item: a path missing from it, or a null set,
    // makes the row a file, with a file's icon, click and menu. The set must therefore come from
    // the same load as the rows.
    row.is_folder = state.folders && state.folders->contains(row.path);
    // An empty optional equals no path, so with no file open no row is marked; the same goes for
    // the main document below.
    row.is_open = !row.is_folder && state.open_file == row.path;
    row.is_main = !row.is_folder && state.main_document == row.path;
    return row;
}

Element header_button(ElementId id, tamsi::IconName icon, SharedString tooltip, Handler<> click) {
    return tamsi::Button(id)
        .subtle()
        .xsmall()
        .icon(tamsi::Icon(icon))
        .tooltip(std::move(tooltip))
        .on_click(std::move(click));
}

Element main_badge() {
    const auto& theme = tamsi::theme();
    return div()
        .flex_none()
        .px(0.25_rem)
        .rounded(px(theme.radius))
        .bg(theme.colors.muted_background)
        .text_size(Length(badge_text_size, Length::Unit::Rems))
        .line_height(Length(badge_text_size * golden_ratio, Length::Unit::Rems))
        .text_color(theme.colors.muted_foreground)
        .child("main");
}

tamsi::ListItem render_row(const FilesPanelState& state, const Actions& actions, std::size_t index,
                           const tamsi::base::TreeEntry& entry) {
    const auto& theme = tamsi::theme();
    const Row row = row_of(state, entry);
    // A folder without children keeps the closed icon even when it is expanded.
    const bool opened = entry.item.is_expanded() && entry.item.has_children();
    const auto icon = row.is_folder ? (opened ? tamsi::IconName::FolderOpen : tamsi::IconName::Folder)
                                    : tamsi::IconName::File;
    const float inset = row_inset + inset_per_level * static_cast<float>(entry.depth);

    // The zero minimum widths let the name shrink below the width of its text, so that a long one
    // is cut instead of pushing the badge out of the row.
    auto name = h_flex()
                    .flex_row_dir()
                    .flex_1()
                    .min_w(0_px)
                    .h(1.625_rem)
                    .line_height(1.625_rem)
                    .items_center()
                    .gap(0.5_rem)
                    .child(div()
                               .min_w(0_px)
                               .truncate()
                               .font_weight(row.is_open ? FontWeight::Medium : FontWeight::Normal)
                               .child(one_line(entry.item.label())));
    if (row.is_main)
        name.child(main_badge());
    // Both the callback and the element it returns may be empty, and then the row gets no badge.
    // The empty div that grows in front of the badge takes up the free space and moves it to the
    // row's far end.
    if (Element badge = !row.is_folder && state.badge ? state.badge(row.path) : Element())
        name.child(div().flex_1()).child(std::move(badge));

    // A list row sets its own text size, over the tree's.
    auto item = tamsi::ListItem(index)
                    .text_size(0.875_rem)
                    .rounded(px(theme.radius))
                    .pt(0.125_rem)
                    .pb(0.125_rem)
                    .pe(0.5_rem)
                    .ps(px(inset))
                    .when(row.is_open, [&](auto& item) { item.bg(theme.colors.accent_background); })
                    .child(h_flex()
                               .flex_row_dir()
                               .w_full()
                               .gap(0.5_rem)
                               .child(tamsi::Icon(icon))
                               .child(std::move(name)));
    // A long name is cut at the panel's width; the pointer shows the whole path.
    item.tooltip([path = row.path](Context&) { return tamsi::Tooltip(one_line(path)).build(); });
    // Shared by both kinds of drop below: one on a file goes to the folder around it, not to the
    // file.
    const auto folder = drop_folder(row.path, row.is_folder);
    item.on_drag(transfer::DraggedEntry{row.path},
                 [label = one_line(entry.item.label())](const transfer::DraggedEntry&, Point, Context&) {
                     return make_entity<transfer::DragGhost>(label);
                 })
        .drag_over<transfer::DraggedEntry>(Style().bg(theme.colors.accent_background))
        .on_drop<transfer::DraggedEntry>(
            [actions, folder](const transfer::DraggedEntry& dragged, Context& context) {
                actions->move_entry(dragged.path.str(), folder, context);
            })
        .drag_over<ExternalPaths>(Style().bg(theme.colors.drop_target_background))
        .on_drop<ExternalPaths>([actions, folder](const ExternalPaths& dropped, Context& context) {
            actions->copy_in(folder, dropped.paths, context);
        });
    // Only files open on a click; a folder's row gets no click handler here.
    if (!row.is_folder)
        item.on_click([actions, path = row.path](const ClickEvent&, Context& context) {
            actions->open(path, context);
        });
    return item;
}

void fill_menu(const FilesPanelState& state, const Actions& actions, const tamsi::base::TreeEntry& entry,
               tamsi::PopupMenu& menu) {
    const Row row = row_of(state, entry);
    // New entries and uploads asked for on a file's row land beside that file, while on a folder's
    // row they land inside it.
    const auto folder = drop_folder(row.path, row.is_folder);
    // Makes a click handler out of an action. This lambda may capture by reference because it is
    // used only during this call, but the handler it returns stays with the menu and so holds its
    // own copy of the shared pointer. For the same reason the actions passed in capture their path
    // or folder by value.
    const auto run = [&](auto act) {
        return [actions, act](const ClickEvent&, Context& context) { act(*actions, context); };
    };
    menu.item(tamsi::PopupMenuItem("New file\u2026").on_click(run([folder](auto& a, Context& c) {
        a.ask_name(NamePurpose::NewFile, folder, c);
    })));
    menu.item(tamsi::PopupMenuItem("New folder\u2026").on_click(run([folder](auto& a, Context& c) {
        a.ask_name(NamePurpose::NewFolder, folder, c);
    })));
    menu.item(tamsi::PopupMenuItem("Upload\u2026").on_click(run([folder](auto& a, Context& c) {
        a.upload(folder, c);
    })));
    menu.separator();
    // Only a ".tex" file can become the main document. On the current one the item stays visible
    // but disabled.
    if (!row.is_folder && row.path.ends_with(".tex")) {
        menu.item(
            tamsi::PopupMenuItem("Set as main document")
                .disabled(row.is_main)
                .on_click(run([path = row.path](auto& a, Context& c) { a.set_main_document(path, c); })));
        menu.separator();
    }
    // Rename and Delete act on the row's own path, unlike the items at the top, which use
    // `folder`.
    menu.item(tamsi::PopupMenuItem("Rename\u2026").on_click(run([path = row.path](auto& a, Context& c) {
        a.ask_name(NamePurpose::Rename, path, c);
    })));
    menu.item(
        tamsi::PopupMenuItem("Delete\u2026").danger().on_click(run([path = row.path](auto& a, Context& c) {
            a.ask_delete(path, c);
        })));
}

}  // namespace

// "chapters/one.tex" gives "chapters" for a file; as a folder, "chapters" gives itself.
std::string drop_folder(std::string_view path, bool is_folder) {
    return std::string(is_folder ? path : core::files::parent(path));
}

std::optional<std::string> file_to_open(const tamsi::base::TreeState& tree, const StringSet& folders,
                                        const Context& context) {
    const auto* entry = tree.selected_entry();
    // The order matters: `entry` may be null and is tested before its item is read.
    if (!tree.focus_handle().is_focused(context) || !entry || folders.contains(entry->item.id().view()))
        return std::nullopt;
    return entry->item.id().str();
}

Element files_panel(FilesPanelState state, Actions actions) {
    const auto& theme = tamsi::theme();
    // Like `run` in fill_menu, but for the header's buttons, whose handlers get no click event.
    // They pass "" as the folder, which is the project root.
    const auto root_action = [actions](auto act) {
        return [actions, act](Context& context) { act(*actions, context); };
    };
    Elements buttons;
    buttons.push_back(
        header_button("new-file", tamsi::IconName::Plus, "New file",
                      root_action([](auto& a, Context& c) { a.ask_name(NamePurpose::NewFile, "", c); })));
    buttons.push_back(
        header_button("new-folder", tamsi::IconName::Folder, "New folder",
                      root_action([](auto& a, Context& c) { a.ask_name(NamePurpose::NewFolder, "", c); })));
    buttons.push_back(header_button("upload", tamsi::IconName::ArrowUp, "Upload files",
                                    root_action([](auto& a, Context& c) { a.upload("", c); })));
    auto header = panel_header("FILES", std::move(buttons));

    // One const copy serves the row and menu callbacks alike. `state` is copied rather than moved
    // because its tree is still read just below.
    auto shared = std::make_shared<const FilesPanelState>(state);
    auto tree =
        tamsi::Tree(state.tree,
                    [shared, actions](std::size_t index, const tamsi::base::TreeEntry& entry, bool,
                                      Context&) { return render_row(*shared, actions, index, entry); })
            .context_menu([shared, actions](std::size_t, const tamsi::base::TreeEntry& entry,
                                            tamsi::PopupMenu& menu,
                                            Context&) { fill_menu(*shared, actions, entry, menu); })
            .aria_label("Project files")
            .text_size(0.875_rem)
            .p(0.25_rem);

    // Drops on the area itself go to the root, "". The border is there at all times and dragged
    // outside files only change its colour, so the rows do not shift when a drag begins.
    auto area =
        div()
            .id("tree-root")
            .flex_1()
            .min_h(0_px)
            .border(2_px)
            .border_color(Hsla())
            .rounded(px(theme.radius))
            .drag_over<transfer::DraggedEntry>(Style().bg(theme.colors.accent_background.opacity(0.3f)))
            .on_drop<transfer::DraggedEntry>(
                [actions](const transfer::DraggedEntry& dragged, Context& context) {
                    actions->move_entry(dragged.path.str(), "", context);
                })
            .drag_over<ExternalPaths>(Style()
                                          .bg(theme.colors.drop_target_background.opacity(0.4f))
                                          .border_color(theme.colors.primary_background))
            .on_drop<ExternalPaths>([actions](const ExternalPaths& dropped, Context& context) {
                actions->copy_in("", dropped.paths, context);
            })
            .capture_action<tamsi::base::Confirm>([actions](const tamsi::base::Confirm&, Context& context) {
                // Runs in the capture phase, before the tree inside gets the key. The action
                // itself has to decide whether the key goes on.
                actions->open_selection(context);
            })
            .child(std::move(tree));
    return v_flex()
        .size_full()
        .bg(theme.colors.sidebar_background)
        .child(std::move(header))
        .child(std::move(area));
}

}  // namespace quorbin::application::sidebar
