#pragma once

#include "platform/input/hitbox.h"
#include "platform/text/text_style.h"
#include "tamsi/base/input/features/protocol.h"

namespace quorbin {
class Context;
struct MouseDownEvent;
}  // namespace quorbin

/// Going from a word in a code editor to where it is defined.
namespace quorbin::tamsi::base::input {

class HighlightStyleResolver;
class InputBaseState;

/// Asks for the definition of the word at `offset`, to draw that word as a link.
void handle_hover_definition(InputBaseState& state, size_t offset);
void clear_hover_definition(InputBaseState& state);

/// The look of the link and its place for the pointer. None without a link, as in any other kind of input.
std::optional<Highlight> hover_definition_style(const InputBaseState& state,
                                                const HighlightStyleResolver& resolver);
std::optional<Hitbox> hover_definition_hitbox(const InputBaseState& state, Context& context);

/// Follows the link if `event` is a click on it with the shortcut modifier. Returns whether it is.
bool handle_click_hover_definition(InputBaseState& state, size_t offset, const MouseDownEvent& event);
/// Asks for the definition of the word at the caret, and goes there unless the user has moved on.
void go_to_definition_at_cursor(InputBaseState& state);

/// Offers `link` to `Lsp::show_document`. Failing that, opens a web page in the browser and selects any other
/// target in this very text.
void go_to_definition(InputBaseState& state, const lsp::LocationLink& link);

}  // namespace quorbin::tamsi::base::input
