#pragma once

#include "tamsi/base/input/features/editor_extras.h"

/// The completion menu and the ghost text of a code editor. Without a provider none of this does anything.
namespace quorbin::tamsi::base::input {

/// Asks for the completions of the word before the caret, and focuses the editor.
void show_completions(InputBaseState& state);
/// The user typed `typed`: asks for completions if the provider wants that, and for ghost text after a pause.
void handle_completion_trigger(InputBaseState& state, std::string_view typed);
/// What the provider offers from has changed, as a project's bibliography read at last: asks again for the
/// word of the last request while the caret still ends it and no list of it shows, as when the request found
/// nothing or is still awaited. A list that shows is left as it is, with its pick.
void ask_completions_again(InputBaseState& state);

/// Applies `item`, which completes `word` unless it names a range itself, and focuses the editor.
void insert_completion(InputBaseState& state, const lsp::CompletionItem& item, Range word);
void dismiss_completion_overlay(InputBaseState& state);

/// These two return whether ghost text was shown.
bool accept_inline_completion(InputBaseState& state);
bool clear_inline_completion(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
