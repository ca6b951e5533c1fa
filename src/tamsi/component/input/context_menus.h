#pragma once

#include "tamsi/base/input/features/spelling.h"
#include "tamsi/base/input/view/context_menu.h"
#include "tamsi/component/menu/native_menu.h"

namespace quorbin::tamsi {

// The parts of a text field's menu, for an owner that adds to them.

/// Appends the guesses and Learn Spelling, if there is a misspelling.
void spelling_context_menu(NativeMenu& menu, const std::optional<base::input::Misspelling>& misspelling);
/// Appends the clipboard commands, after the language features of a code editor.
void default_context_menu(NativeMenu& menu, const base::input::InputContextMenuCapabilities& can);

/// The misspelled word that the menu was opened on.
std::optional<base::input::Misspelling> context_menu_misspelling(const base::input::InputBaseState& state);

}  // namespace quorbin::tamsi
