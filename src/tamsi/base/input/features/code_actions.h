#pragma once

#include "tamsi/base/input/features/editor_extras.h"

/// The fixes that providers offer for the selection of a code editor. They also carry them out.
namespace quorbin::tamsi::base::input {

/// Asks every provider, and opens the menu once all have answered. One that fails is left out.
void show_code_actions(InputBaseState& state);
/// Hands `item` back to its provider, if the editor still has that.
void perform_code_action(InputBaseState& state, const CodeActionItem& item);
void dismiss_code_action_overlay(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
