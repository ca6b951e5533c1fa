#pragma once

#include "platform/window/accessibility.h"
#include "support/shared_string.h"

namespace quorbin {
class Context;
class Div;
}  // namespace quorbin

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// What an input tells screen readers besides its text. Texts that are empty are left out.
struct InputAccessibility {
    SharedString label;
    SharedString placeholder;
    SharedString accessibility_id;
    /// By default that of a text field of its kind.
    std::optional<Role> role;
    /// Whether a list of suggestions is open under it.
    std::optional<bool> expanded;
    /// Whether they may read the text. A masked one they never may.
    bool expose_value = true;
};

/// Makes `root` the node of `state`, if that has an `InputAccessibility` and a screen reader listens. Of a
/// very long text it gets only what is around the caret.
void describe_input(Div& root, const InputBaseState& state, Context& context);

}  // namespace quorbin::tamsi::base::input
