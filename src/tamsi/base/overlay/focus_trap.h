#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"

namespace quorbin::tamsi::base {

/// `box`, standing for `handle`. While the focus is inside it, Tab does not leave it.
Element focus_trap(Div box, ElementId id, const FocusHandle& handle);

/// The innermost trap around the focus; empty if there is none.
FocusHandle active_focus_trap(const Context& context);

enum class FocusDirection { Next, Previous };

/// Moves the focus as Tab does. A trap without any tab stop takes it itself.
void advance_focus(Context& context, FocusDirection direction);

}  // namespace quorbin::tamsi::base
