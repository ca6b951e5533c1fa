#pragma once

#include "platform/element/element.h"

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::history {

/// The history view, in place of the document: the versions newest first, the files of the selected one,
/// and what changed in the selected file since that version.
Element render_history(Workspace& workspace, Context& context);

}  // namespace quorbin::application::history
