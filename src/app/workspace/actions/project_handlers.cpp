/*
 * Makes the open document the project's main one, provided it has a path ending in ".tex"; the
 * test is case-sensitive, so "A.TEX" gets the notification instead.
 */
#include "app/workspace/actions/handlers.h"
#include "app/workspace/workspace.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::handlers {

void set_as_main(Workspace& workspace, Context& context) {
    const std::optional<SharedString> path = path_of(workspace.document);
    if (!path || !path->view().ends_with(".tex"))
        return tamsi::push_notification(context, "Open a .tex file to set it as the main document.");
    workspace.set_main_document(*path, context);
}

}  // namespace quorbin::application::handlers
