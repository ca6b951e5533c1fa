#pragma once

namespace quorbin {
class Interactivity;
}

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Makes the root element of an input answer the actions that its kind has, but those that edit only while it
/// is editable. All others pass on to the elements around it.
void add_command_listeners(Interactivity& root, const InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
