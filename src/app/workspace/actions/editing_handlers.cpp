/*
 * Asks for the cursor's place to be shown in the PDF and, when that fails, puts the error's
 * message in a notification.
 */
#include "app/workspace/actions/handlers.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/workspace.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::handlers {

void go_to_pdf(Workspace& workspace, Context& context) {
    if (const Result<> shown = compile::show_cursor_in_pdf(workspace); !shown)
        tamsi::push_notification(context, shown.error().message());
}

}  // namespace quorbin::application::handlers
