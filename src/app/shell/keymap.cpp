/*
 * Registers the program's actions and then binds keys to them, in one call at startup of the user
 * interface. Bindings go in by order: the PDF view's come first and the large table after them,
 * and within the table a later entry can win over an earlier one. A context such as "Input" limits
 * a binding to where the focus is, so one key can do different things in different places. Menus
 * take the key they show from the same bindings.
 */
#include "app/shell/keymap.h"

#include "app/common/app_actions.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/preferences/preferences_dialog.h"
#include "app/shell/engine_menu.h"
#include "app/tex_manager/tex_manager.h"
#include "app/visual/editor/actions.h"
#include "app/visual/paste/paste.h"
#include "app/workspace/insert/insert.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/search/search.h"
#include "app/workspace/zotero_picker/picker.h"
#include "os/system.h"
#include "platform/window/app.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/actions.h"

namespace quorbin::application::keymap {

namespace input = tamsi::base::input;

namespace {

// Between the source and the PDF. Ctrl+Alt+arrows switch workspaces on Linux desktops.
constexpr std::string_view to_pdf = os::is_macos ? "alt-cmd-right" : "alt-right";
// The counterpart of to_pdf: the two keys differ only in the direction of the arrow, so change
// them together.
constexpr std::string_view to_code = os::is_macos ? "alt-cmd-left" : "alt-left";
constexpr std::string_view symbols = os::is_macos ? "ctrl-cmd-s" : "ctrl-alt-s";
constexpr std::string_view toggle_visual = os::is_macos ? "ctrl-cmd-v" : "ctrl-alt-v";

}  // namespace

void install() {
    register_workspace_actions();
    visual::editor::register_visual_actions();
    insert::register_insert_actions();
    search::register_search_actions();
    zotero_picker::register_zotero_actions();
    palette::register_palette_actions();
    // Some of these have no key below, such as ClearRecent, OpenRecent and SetEngine: they are
    // reached from menu items, and need registering all the same.
    register_actions<OpenProject, NewProject, ShowProjects, ClearRecent, OpenRecent, Quit, CloseFile,
                     ShowShortcuts, About, Minimize, Zoom, CloseWindow, BringAllToFront, ShowNotices,
                     ToggleTheme, ShowLogs, OpenMenuBar, preferences::OpenPreferences, SetEngine,
                     tex_manager::OpenTexManager, visual::paste::PastePlainText>();
    pdf_view::register_pdf_actions();
    // Bound before the table below, so that an entry there for the same key and context comes
    // later and wins.
    app().bind_keys(pdf_view::bindings());
    // Reading on through the PDF, or copying from it, changes nothing that a file panel's answer acts on.
    app().run_over_panels<pdf_view::PrevPage>();
    // Each action is let through by name. One added here must likewise leave alone the project and
    // whatever a file panel is asking about.
    app().run_over_panels<pdf_view::NextPage>();
    app().run_over_panels<pdf_view::FirstPage>();
    app().run_over_panels<pdf_view::LastPage>();
    app().run_over_panels<pdf_view::CopySelection>();
    // The order of entries matters in two ways. Where two match a key, the later can win, as
    // PostComment does over Recompile on cmd-enter. Where one action has several keys, the last is
    // the one that menus show: FontBigger has cmd-= and then cmd-+, so its menu item shows cmd-+.
    // The same key may stand twice with different contexts: cmd-shift-v pastes plain text in
    // "VisualEditor" but is the usual paste in "Input", and escape closes the symbols or the
    // search according to which of them has the focus.
    app().bind_keys({
        {"cmd-n", NewFile{}},
        {"cmd-shift-n", NewProject{}},
        {"cmd-o", OpenProject{}},
        {"cmd-shift-p", ShowProjects{}},
        {"cmd-s", SaveAndRecompile{}},
        {"cmd-shift-s", pdf_view::SavePdfAs{}},
        {"cmd-w", CloseFile{}},
        {"cmd-shift-w", CloseWindow{}},
        {"cmd-shift-v", visual::paste::PastePlainText{}, "VisualEditor"},
        {toggle_visual, visual::editor::ToggleVisual{}},
        {"cmd-.", visual::editor::EditAsLatex{}, "VisualEditor"},
        {"cmd-shift-v", input::Paste{}, "Input"},
        // Menus show the last binding of an action: the usual paste key, not the one that pastes plain text.
        {"cmd-v", input::Paste{}, "Input"},
        {"alt-cmd-f", input::Replace{}, "Input"},
        {"cmd-shift-f", search::FindInProject{}},
        {"cmd-shift-f", search::FindInProject{}, "Input"},
        {symbols, palette::ToggleSymbols{}},
        {"cmd-l", GoToLine{}},
        {"f12", input::GoToDefinition{}, "Input"},
        {"cmd-b", Bold{}},
        {"cmd-i", Italic{}},
        {"cmd-/", ToggleComment{}},
        {"cmd-shift-c", AddComment{}},
        {"cmd-shift-r", ShowReview{}},
        {"alt-cmd-1", insert::Section{}},
        {"alt-cmd-2", insert::Subsection{}},
        {"alt-cmd-3", insert::Subsubsection{}},
        {"alt-cmd-e", insert::Equation{}},
        {"cmd-k", insert::Link{}},
        {"cmd-1", SideBySide{}},
        {"cmd-2", EditorOnly{}},
        {"cmd-3", PdfOnly{}},
        {"alt-cmd-b", ToggleFileTree{}},
        {"cmd-shift-o", ToggleOutline{}},
        {"cmd-shift-l", ToggleLogs{}},
        {"alt-cmd-[", ToggleFold{}},
        {"shift-alt-cmd-[", FoldAll{}},
        {"shift-alt-cmd-]", UnfoldAll{}},
        {"cmd-=", FontBigger{}},
        {"cmd-+", FontBigger{}},
        {"cmd--", FontSmaller{}},
        {"cmd-0", FontReset{}},
        {"cmd-shift-d", ToggleTheme{}},
        {"cmd-enter", Recompile{}},
        // After Recompile, which it must win over in the comment box.
        {"cmd-enter", PostComment{}, "ReviewPanel > Input"},
        {"alt-cmd-.", StopCompile{}},
        {"cmd-shift-enter", RecompileFromScratch{}},
        {to_pdf, GoToPdf{}},
        {to_code, GoToCode{}},
        {"cmd-,", preferences::OpenPreferences{}},
        {"cmd-q", Quit{}},
        {"cmd-m", Minimize{}},
        {"escape", palette::CloseSymbols{}, "SymbolsPalette"},
        {"escape", search::CloseSearch{}, "SearchPanel"},
        {"cmd-shift-/", ShowShortcuts{}},
        {"f10", OpenMenuBar{}},
        {"enter", tamsi::base::Confirm{}, "Tree"},
    });
}

}  // namespace quorbin::application::keymap
