/*
 * Each function here returns a handler that holds the workspace weakly and does its work at the
 * click, not when the toolbar is drawn. `dispatch` takes a strong handle for the length of the
 * call and sends an action; the others run inside an update of the workspace, so they act on its
 * state at that moment.
 */
#include "app/workspace/header/header_clicks.h"

#include "app/workspace/compile/pipeline.h"
#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/encoding/convert.h"
#include "app/workspace/log_height.h"
#include "app/workspace/workspace.h"
#include "platform/window/context.h"

namespace quorbin::application::header {

Handler<ClickEvent> dispatch(WeakEntity<Workspace> workspace, AnyAction action) {
    return [workspace = std::move(workspace), action = std::move(action)](Context& context) {
        if (const Entity<Workspace> strong = workspace.upgrade())
            context.dispatch_action(action, strong->focus);
    };
}

Handler<ClickEvent> open_logs(WeakEntity<Workspace> workspace, core::DiagnosticKind kind) {
    return [workspace = std::move(workspace), kind](Context& context) {
        workspace.update([&](Workspace& self) {
            compile::log_list(self).tab = kind;
            // Logs that already show need only a redraw for the new tab. Pinning them here as well
            // would change the view preferences for nothing.
            if (logs_shown(self))
                return self.notify();
            ViewPrefs view = self.view();
            view.logs_pinned = true;
            self.set_view(view, context);
        });
    };
}

Handler<ClickEvent> save_again(WeakEntity<Workspace> workspace) {
    return [workspace = std::move(workspace)] {
        workspace.update([](Workspace& self) {
            DiskHost host(self);
            self.disk_sync->save_again(host);
        });
    };
}

Handler<ClickEvent> editor_mode(WeakEntity<Workspace> workspace, bool visual) {
    return [workspace = std::move(workspace), visual](Context& context) {
        workspace.update([&](Workspace& self) {
            // Toggling knows no target mode, so without this test a click on the mode already in
            // use would switch away from it.
            if (self.visual_mode() != visual)
                self.toggle_visual(context);
        });
    };
}

Handler<ClickEvent> offer_utf8(WeakEntity<Workspace> workspace) {
    return [workspace = std::move(workspace)] {
        workspace.update([](Workspace& self) {
            DiskHost host(self);
            encoding::offer_utf8(host);
        });
    };
}

}  // namespace quorbin::application::header
