/*
 * Builds the whole menu bar as data and publishes it as a global, which the bar's view observes.
 * Nothing is patched in place: when something shown in the menus changes, the new value is stored
 * first and install() then builds all menus again. That is how the tick at Auto Compile and the
 * one in the engine submenu stay right. Items only name actions; what those do, and whether they
 * are available, is decided elsewhere.
 */
#include "app/shell/menus.h"

#include "app/common/app_actions.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/preferences/preferences_dialog.h"
#include "app/shell/engine_menu.h"
#include "app/tex_manager/tex_manager.h"
#include "app/visual/editor/actions.h"
#include "app/workspace/insert/insert.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/search/search.h"
#include "app/workspace/zotero_picker/picker.h"
#include "core/projects/listing.h"
#include "os/wording.h"
#include "platform/entity/global.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"

namespace quorbin::application::menus {

namespace input = tamsi::base::input;
using core::projects::display_name;

namespace {

/// Whether the open project compiles by itself; absent while none is open.
struct AutoCompileShown {
    // Off also stands for the case without a project, since auto_compile_shown() reads an absent
    // global as false.
    bool on = false;
};

// The role is given only for the standard editing commands, from Undo to Select All in the Edit
// menu; other items leave it empty.
MenuItem item(std::string_view label, AnyAction action, std::optional<EditingRole> role = {}) {
    return MenuItem::of(std::string(label), std::move(action), role);
}

// Sets the tick for the state at the time of building. It does not follow the state later, so a
// change needs another install().
MenuItem toggle(std::string_view label, AnyAction action, bool on) {
    MenuItem made = item(label, std::move(action));
    made.checked = on;
    return made;
}

bool auto_compile_shown() {
    const AutoCompileShown* shown = try_global<AutoCompileShown>();
    return shown && shown->on;
}

Menu insert_menu() {
    Menu menu{"Insert"};
    // A mutable reference, so that each action can be moved out of the list; the label is copied
    // by item().
    for (insert::Item& entry : insert::items())
        menu.items.push_back(item(entry.label, std::move(entry.action)));
    menu.items.push_back(MenuItem::separator());
    menu.items.push_back(item("Cite from Zotero…", zotero_picker::CiteFromZotero{}));
    return menu;
}

// Reads the recent projects, the Auto Compile state and the current engine afresh on each call. A
// change to one of these stays unseen in the bar until install() runs again. The order here is the
// order on screen, and MenuBarView opens menus by their index in this list.
std::vector<Menu> menus() {
    // One value serves for all the dividers; the lists below copy it.
    const MenuItem separator = MenuItem::separator();
    return {
        {"Quorbin",
         {
             item("About Quorbin", About{}),
             separator,
             item("Settings…", preferences::OpenPreferences{}),
             separator,
             item("Quit Quorbin", Quit{}),
         }},
        {"File",
         {
             item("New File…", NewFile{}),
             item("New Project…", NewProject{}),
             item("Open Folder…", OpenProject{}),
             item("Projects", ShowProjects{}),
             MenuItem::submenu(open_recent(Prefs::current().recent)),
             separator,
             item("Save and Recompile", SaveAndRecompile{}),
             item("Save PDF As…", pdf_view::SavePdfAs{}),
             item("Export Source as ZIP…", ExportSourceZip{}),
             item("Export for arXiv…", ExportForArxiv{}),
             separator,
             item("Close File", CloseFile{}),
             item("Close Window", CloseWindow{}),
         }},
        {"Edit",
         {
             item("Undo", input::Undo{}, EditingRole::Undo),
             item("Redo", input::Redo{}, EditingRole::Redo),
             separator,
             item("Cut", input::Cut{}, EditingRole::Cut),
             item("Copy", input::Copy{}, EditingRole::Copy),
             item("Paste", input::Paste{}, EditingRole::Paste),
             item("Select All", input::SelectAll{}, EditingRole::SelectAll),
             separator,
             MenuItem::submenu({"Find",
                                {
                                    item("Find…", input::Search{}),
                                    item("Find and Replace…", input::Replace{}),
                                    item("Find in Project…", search::FindInProject{}),
                                    item("Find in PDF…", pdf_view::FindInPdf{}),
                                }}),
             item("Go to Line…", GoToLine{}),
             item("Go to Definition", input::GoToDefinition{}),
             separator,
             item("Bold", Bold{}),
             item("Italic", Italic{}),
             item("Toggle Comment", ToggleComment{}),
             item("Add Review Comment", AddComment{}),
         }},
        insert_menu(),
        {"View",
         {
             item("Visual Editor", visual::editor::ToggleVisual{}),
             item("Edit as LaTeX", visual::editor::EditAsLatex{}),
             separator,
             item("Editor and PDF", SideBySide{}),
             item("Editor Only", EditorOnly{}),
             item("PDF Only", PdfOnly{}),
             item("Open PDF in New Window", DetachPdf{}),
             item("Attach PDF", AttachPdf{}),
             separator,
             item("File Tree", ToggleFileTree{}),
             item("File Outline", ToggleOutline{}),
             item("Logs", ToggleLogs{}),
             item("Math Symbols", palette::ToggleSymbols{}),
             separator,
             item("Toggle Fold", ToggleFold{}),
             item("Fold All", FoldAll{}),
             item("Unfold All", UnfoldAll{}),
             separator,
             item("Bigger Text", FontBigger{}),
             item("Smaller Text", FontSmaller{}),
             item("Actual Size", FontReset{}),
             separator,
             item("Toggle Dark Mode", ToggleTheme{}),
             item("Dark PDF Pages", pdf_view::ToggleDarkPages{}),
         }},
        {"Project",
         {
             item("Recompile", Recompile{}),
             item("Stop Compile", StopCompile{}),
             item("Recompile from Scratch", RecompileFromScratch{}),
             item("Clear Cached Files…", ClearCachedFiles{}),
             toggle("Auto Compile", ToggleAutoCompile{}, auto_compile_shown()),
             MenuItem::submenu(engine_menu::menu(engine_menu::current())),
             separator,
             item("Go to Location in PDF", GoToPdf{}),
             item("Go to Location in Code", GoToCode{}),
             separator,
             item("Set Current File as Main Document", SetAsMain{}),
             item("Word Count", ShowWordCount{}),
             separator,
             item("History", ShowHistory{}),
             item("Label This Version…", LabelVersion{}),
             item("Git", ShowGit{}),
             item("Review Comments", ShowReview{}),
             separator,
             item("TeX Engines & Packages…", tex_manager::OpenTexManager{}),
             item("Project Settings…", OpenProjectSettings{}),
         }},
        {"Window",
         {
             item("Minimize", Minimize{}),
             item("Zoom", Zoom{}),
             separator,
             item("Bring All to Front", BringAllToFront{}),
         }},
        {"Help",
         {
             item("Keyboard Shortcuts", ShowShortcuts{}),
             item(os::wording::show_logs, ShowLogs{}),
             item("Third-Party Notices", ShowNotices{}),
         }},
    };
}

}  // namespace

void install() {
    // Replaces the whole MenuBar, which makes MenuBarView draw itself again.
    set_global(MenuBar{menus()});
}

void show_auto_compile(bool on) {
    // Skips the rebuild if the tick is right already. This includes a first call with false, when
    // no global has been set: the menu then shows no tick anyway.
    if (auto_compile_shown() == on)
        return;
    // Must come before install(), which reads this global while it builds the Project menu.
    set_global(AutoCompileShown{on});
    install();
}

// Keeps the order of `recent`. An empty list still gives a menu of three rows: a disabled note, a
// separator and a disabled Clear Menu.
Menu open_recent(std::span<const RecentProject> recent) {
    Menu menu{"Open Recent"};
    // Serves both to label a project and to compare it with the others, so that names count as
    // equal exactly when their labels would be.
    auto name_of = [](const RecentProject& project) { return display_name(project.path); };
    for (const RecentProject& project : recent) {
        std::string label = name_of(project);
        // The count includes the project itself, so more than 1 means that another has the same
        // name. If two projects are both shown as "thesis", each gets its parent folder in
        // brackets, while a single "thesis" stays as it is. A path without a parent keeps the bare
        // name.
        if (std::ranges::count(recent, label, name_of) > 1 && project.path.has_parent_path())
            label += fmt::format(" ({})", project.path.parent_path());
        // The label is made one line only for display; the action carries the project's full path,
        // so opening does not depend on the label.
        menu.items.push_back(item(one_line(label), OpenRecent{project.path}));
    }
    // A note rather than a command: the row is disabled, so its ClearRecent is not there to be
    // chosen.
    if (recent.empty())
        menu.items.push_back({.label = "No Recent Projects", .action = ClearRecent{}, .disabled = true});
    menu.items.push_back(MenuItem::separator());
    // Stays in the menu when there is nothing to clear, but disabled.
    menu.items.push_back({.label = "Clear Menu", .action = ClearRecent{}, .disabled = recent.empty()});
    return menu;
}

}  // namespace quorbin::application::menus
