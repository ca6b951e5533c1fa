/*
 * Offers the Insert commands as menu items and carries them out on the workspace. A menu entry
 * holds only an action; on_actions binds that action to a listener, which either hands an edit
 * function to the workspace or opens a dialog. The edit functions change nothing themselves: they
 * work out an edit from the text and the selection, and the workspace applies it. A command
 * therefore has to appear in register_insert_actions, items and on_actions alike.
 */
#include "app/workspace/insert/insert.h"

#include "app/visual/editor/editor.h"
#include "app/visual/toolbar/commands.h"
#include "app/workspace/attach/attach.h"
#include "app/workspace/figure_dialog/figure_dialog.h"
#include "app/workspace/link_dialog/link_dialog.h"
#include "app/workspace/workspace.h"
#include "latex/editing/blocks.h"
#include "latex/editing/edit.h"
#include "latex/editing/inline_commands.h"
#include "latex/editing/line_commands.h"
#include "latex/editing/lists.h"
#include "latex/rules/commands.h"
#include "latex/rules/table.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/context_menu.h"
#include "tamsi/component/input/context_menus.h"
#include "tamsi/component/menu/native_menu.h"

namespace quorbin::application::insert {

namespace editing = latex::editing;
using Function = Workspace::EditFunction;
using Kind = Workspace::CommandKind;

namespace {

// How the visual editor's rules treat each command.
using Checks = latex::rules::balance::commands::CommandKind;
// static_cast carries the value over unchecked, so the two types must agree on what each number
// means.
constexpr Kind block_kind = static_cast<Kind>(Checks::WrapBlock);
constexpr Kind inline_kind = static_cast<Kind>(Checks::InlineWrap);
constexpr Kind key_kind = static_cast<Kind>(Checks::KeyCommand);
constexpr Kind line_kind = static_cast<Kind>(Checks::LineCommand);

// The returned function keeps only a view of the level, so the characters must outlive it. The
// callers pass string literals, which do; the same holds for wrapped and keyed.
Function heading(std::string_view level) {
    return [level](std::string_view text, Range selection) -> Result<editing::Edit> {
        return editing::set_heading_level(text, selection, level);
    };
}

// The kind is captured by value, so the function can be kept and run again for each later action.
Function list(editing::ListKind kind) {
    return [kind](std::string_view text, Range selection) -> Result<editing::Edit> {
        return editing::toggle_list(text, selection, kind);
    };
}

Function wrapped(std::string_view command) {
    return [command](std::string_view text, Range selection) -> Result<editing::Edit> {
        return editing::wrap(text, selection, command);
    };
}

// Differs from wrapped in calling wrap_key, for commands whose argument is a key to be completed,
// such as cite and ref.
Function keyed(std::string_view command) {
    return [command](std::string_view text, Range selection) {
        return editing::wrap_key(text, selection, command);
    };
}

/// A table of two rows and two columns, as a float at the nearest place one may stand, with the selection in
/// its first cell.
void insert_table(Workspace& workspace, Context& window) {
    // Both editors get the same size from here.
    constexpr size_t rows = 2;
    constexpr size_t columns = 2;
    // The visual editor checks the float against the block it lands in, as its own table tool does.
    if (!workspace.source_shown()) {
        // Returns before a place is looked for: place_float and the source selection serve only
        // the source editor.
        return workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
            visual::toolbar::insert_table(editor, rows, columns, window);
        });
    }
    // Without a place nothing is selected or inserted.
    const auto place = attach::place_float(workspace, window);
    if (!place)
        return;
    // The edit below is given a selection, not a place, so the place found is selected first.
    // Without this the table would wrap whatever the user had selected.
    workspace.source.update([&](tamsi::base::input::InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, {place->start, place->end});
    });
    // A place among multiple columns asks for the wide form of the float.
    const editing::FloatEnv environment{.wide = place->multicols};
    workspace.apply_to_source(
        [&](std::string_view text, Range selection) -> Result<editing::Edit> {
            return latex::rules::table::wrap(text, selection, rows, columns, environment);
        },
        window);
}

}  // namespace

// Lists the same thirteen actions that items offers and on_actions handles.
void register_insert_actions() {
    register_actions<Section, Subsection, Subsubsection, Itemize, Enumerate, Figure, Table, Equation,
                     InlineMath, Link, Footnote, Citation, CrossReference>();
}

// Builds a new list on each call, so a caller may move the actions out of it, as context_menu
// does.
std::vector<Item> items() {
    return {
        {"Section", Section{}},
        {"Subsection", Subsection{}},
        {"Subsubsection", Subsubsection{}},
        {"Bulleted List", Itemize{}},
        {"Numbered List", Enumerate{}},
        {"Figure", Figure{}},
        {"Table", Table{}},
        {"Equation", Equation{}},
        {"Inline Math", InlineMath{}},
        {"Link", Link{}},
        {"Footnote", Footnote{}},
        {"Citation", Citation{}},
        {"Cross-Reference", CrossReference{}},
    };
}

// Three helpers make the listeners: edit runs a function on the selection, key also opens the
// completions, and dialog opens something that takes over from there. The helpers capture by
// reference but are used up before this returns; the listeners they make hold their own copies.
Div on_actions(Div root, Workspace& workspace, Context& context) {
    // Has no check for the keyboard focus, unlike key and dialog.
    auto edit = [&](Kind kind, Function function) {
        return context.listener(&workspace,
                                [kind, function = std::move(function)](Workspace& self, Context& window) {
                                    self.edit_selection(kind, function, window);
                                });
    };
    // These open the completions of the key they leave empty, also where they could not insert; but only in
    // an editor that has the keyboard, since opening them takes it.
    auto key = [&](std::string_view command) {
        return context.listener(&workspace, [function = keyed(command)](Workspace& self, Context& window) {
            if (!self.source->focus_handle().is_focused(window))
                return;
            // The empty key has to be in the text before completions are asked for, since they are
            // offered at the caret inside it.
            self.edit_selection(key_kind, function, window);
            self.source.update(&tamsi::base::input::show_completions);
        });
    };
    // The dialogs open only from an editor that has the keyboard.
    auto dialog = [&](auto open) {
        // Takes a lambda or a plain function, provided it can be called with the workspace and the
        // window.
        return context.listener(&workspace, [open](Workspace& self, Context& window) {
            if (self.source->focus_handle().is_focused(window))
                open(self, window);
        });
    };
    // The kind goes with the shape of the edit: headings and lists work on lines, an equation is a
    // block, and inline math and footnotes wrap text within a line. Table goes through dialog for
    // its focus check, though it opens none.
    return std::move(root)
        .on_action<Figure>(
            dialog([](Workspace& self, Context& window) { figure_dialog::open(self, std::nullopt, window); }))
        .on_action<Link>(dialog(&link_dialog::open))
        .on_action<Table>(dialog(&insert_table))
        .on_action<Section>(edit(line_kind, heading("section")))
        .on_action<Subsection>(edit(line_kind, heading("subsection")))
        .on_action<Subsubsection>(edit(line_kind, heading("subsubsection")))
        .on_action<Itemize>(edit(line_kind, list(editing::ListKind::Itemize)))
        .on_action<Enumerate>(edit(line_kind, list(editing::ListKind::Enumerate)))
        .on_action<Equation>(edit(block_kind, &editing::equation))
        .on_action<InlineMath>(edit(inline_kind, &editing::inline_math))
        .on_action<Footnote>(edit(inline_kind, wrapped("footnote")))
        .on_action<Citation>(key("cite"))
        .on_action<CrossReference>(key("ref"));
}

// Entries appear in the order they are added here: spelling, the usual ones, a separator, then the
// Insert submenu.
tamsi::NativeMenu context_menu(tamsi::NativeMenu menu, const tamsi::base::input::InputBaseState& editor) {
    tamsi::spelling_context_menu(menu, tamsi::context_menu_misspelling(editor));
    tamsi::base::input::InputContextMenuCapabilities can =
        tamsi::base::input::context_menu_capabilities(editor);
    // Set before default_context_menu reads the capabilities.
    can.code_editor = true;
    tamsi::default_context_menu(menu, can);
    menu.separator();
    tamsi::NativeMenu commands;
    // The list lives until the loop ends, so its actions can be moved out; the labels are views of
    // literals.
    for (Item& item : items())
        commands.menu(SharedString(item.label), std::move(item.action));
    menu.submenu("Insert", std::move(commands));
    return menu;
}

}  // namespace quorbin::application::insert
