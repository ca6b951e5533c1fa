#pragma once

#include "platform/entity/entity.h"

// The one way an editing command's edit reaches an editor.
namespace quorbin::latex::editing {
struct Edit;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}

namespace quorbin::application {

/// `edit` in the line ends of the editor's text where it lands, or in those the text last held when it holds
/// none any more.
latex::editing::Edit fitted_to(const tamsi::base::input::InputBaseState& editor,
                               const latex::editing::Edit& edit);
/// Applies `edit` in the line ends of the editor's text, as an undo step of its own that no typing joins,
/// and selects what it says.
void apply_to_editor(tamsi::base::input::InputBaseState& editor, const latex::editing::Edit& edit);
void apply_in_editor(const Entity<tamsi::base::input::InputBaseState>& editor,
                     const latex::editing::Edit& edit);

}  // namespace quorbin::application
