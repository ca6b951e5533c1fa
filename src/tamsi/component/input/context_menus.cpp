/*
 * Builds the context menu of a text field in pieces that append to a menu the caller owns. The
 * word under the menu is looked up first, its result feeds the spelling entries, and the field's
 * capabilities decide which editing entries are enabled.
 */
#include "tamsi/component/input/context_menus.h"

#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {

using namespace base::input;

namespace {

void add(NativeMenu& menu, std::string_view key, AnyAction action, bool enabled = true) {
    menu.menu_with(
        {.title = SharedString(translate(key)), .action = std::move(action), .disabled = !enabled});
}

}  // namespace

void spelling_context_menu(NativeMenu& menu, const std::optional<Misspelling>& misspelling) {
    if (!misspelling)
        return;
    for (const SharedString& guess : misspelling->guesses)
        menu.menu(guess, CorrectSpelling{guess});
    // The entry is only a notice: it is added disabled, and its action is there because an entry
    // takes one.
    if (misspelling->guesses.empty())
        add(menu, "Input.No Guesses Found", LearnSpelling{}, false);
    menu.separator();
    add(menu, "Input.Learn Spelling", LearnSpelling{});
    menu.separator();
}

void default_context_menu(NativeMenu& menu, const InputContextMenuCapabilities& can) {
    // A read-only field with a selection is copyable but not editable, so Copy is enabled while
    // Cut and Paste are not. A masked field that can be edited gets Paste alone of the three.
    const bool editable = !can.disabled && !can.readonly;
    const bool copyable = can.has_selection && !can.masked;
    if (can.code_editor) {
        add(menu, "Input.Go to Definition", GoToDefinition{}, can.has_definitions && !can.disabled);
        add(menu, "Input.Show Code Actions", ToggleCodeActions{}, can.has_code_actions && editable);
        menu.separator();
    }
    add(menu, "Input.Cut", Cut{}, copyable && editable);
    add(menu, "Input.Copy", Copy{}, copyable);
    add(menu, "Input.Paste", Paste{}, editable);
    menu.separator();
    add(menu, "Input.Select All", SelectAll{});
}

std::optional<Misspelling> context_menu_misspelling(const InputBaseState& state) {
    return state.context_offset ? misspelling_at(state, *state.context_offset) : std::nullopt;
}

}  // namespace quorbin::tamsi
