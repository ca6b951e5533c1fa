/*
 * Follows the caret into the PDF; a failed lookup ends in a notification, so the PDF window and
 * the layout are touched only once there is a place to show.
 */
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/handlers/handlers.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/workspace.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::handlers {

void go_to_pdf(Workspace& workspace, Context& context) {
    if (const Result<> shown = compile::show_cursor_in_pdf(workspace); !shown)
        return tamsi::push_notification(context, shown.error().message());
    pdf_window::raise_pdf_window(workspace);
    pdf_window::show_beside_editor(workspace, context);
}

}  // namespace quorbin::application::handlers
