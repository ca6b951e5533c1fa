#pragma once

#include "platform/element/div.h"

namespace quorbin::application {
class Workspace;
}  // namespace quorbin::application

namespace quorbin::application::handlers {

/// Gives the workspace's root element a handler for each of the workspace's actions. They run when nothing
/// nearer the focus took the action first.
Div with_workspace_actions(Div root, Workspace& workspace, Context& context);

}  // namespace quorbin::application::handlers
