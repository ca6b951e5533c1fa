#pragma once

#include "platform/task/clock.h"

#include <cstddef>

// Keeping environments closed and their names in step while the user types LaTeX, in either editor.
namespace quorbin {
class Context;
struct KeyDownEvent;
}  // namespace quorbin

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::environments {

/// A "}" that went down in the editor in use and whose text has not arrived yet.
struct TypedBrace {
    size_t caret = 0;
    Instant at;
};

/// Closes a `\begin{name}` once its brace is typed or its name picked from the completions, and renames the
/// matching `\end` while the name is edited. Lives as long as the workspace.
void follow_environments(Workspace& workspace);
/// Every key that goes down in the workspace passes here before anything handles it.
void note_typed_brace(Workspace& workspace, const KeyDownEvent& event, Context& window);

}  // namespace quorbin::application::environments
