#include "app/workspace/layout/workspace_layout.h"

#include "app/workspace/actions/dispatch.h"
#include "app/workspace/header/header.h"
#include "app/workspace/layout/log_height.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/status_bar/status_bar.h"
#include "app/workspace/workspace.h"
#include "platform/window/context.h"
#include "tamsi/base/controls/resizable/resizable_panel.h"
#include "tamsi/component/scroll/resize_handle.h"
#include "tamsi/component/theme/theme.h"

#include <limits>

namespace quorbin::application {

using tamsi::base::resizable_panel;
using tamsi::base::ResizablePanelGroup;
using tamsi::base::SizeRange;

namespace {

constexpr float unbounded = std::numeric_limits<float>::max();
constexpr SizeRange editing_column_range{300, unbounded};
constexpr float document_column_height = 244;
constexpr Length header_height = 2.5_rem;

void prepare_frame(Workspace& workspace, Context& context) {
    workspace.pdf_window->on_screen = pdf_window::mark_on_screen(context);
}

Element header(Workspace& workspace, Context& context) {
    const Entity<Header>& header = workspace.chrome.header;
    // The header follows the workspace by itself; this catches a change that came without a notification.
    if (header->state() != HeaderState::of(workspace))
        context.defer([header = header.weak(), workspace = weak_from(&workspace)] {
            if (const Entity<Workspace> strong = workspace.upgrade())
                header.update([&](Header& self) { self.show(HeaderState::of(*strong)); });
        });
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = header_height;
    style.flex_grow = 0;
    style.flex_shrink = 0;
    return cached(header, style);
}

Element document_column(Workspace& workspace, Context& context) {
    Div column =
        v_flex().size_full().child(div().flex_1().min_h(0_px).child(render_document(workspace, context)));
    if (workspace.text_document())
        column.child(workspace.chrome.status_bar);
    return column;
}

Element editing_layout(Workspace& workspace, Context& context) {
    return ResizablePanelGroup("workspace")
        .with_handle_appearance(tamsi::resize_handle_appearance())
        .child(resizable_panel()
                   .size_range(editing_column_range)
                   .child(ResizablePanelGroup("editor-and-logs")
                              .axis(Axis::Vertical)
                              .with_state(workspace.chrome.panels)
                              .with_handle_appearance(tamsi::resize_handle_appearance())
                              .child(resizable_panel()
                                         .size_range({document_column_height, unbounded})
                                         .child(document_column(workspace, context)))));
}

/// Escape stops a running compile; with a modifier held it does nothing.
void escape(Workspace& workspace, const KeyDownEvent& event, Context& context) {
    if (event.keystroke.key != "escape" || event.keystroke.modifiers.modified())
        return;
    if (workspace.main_view != MainView::Editor) {
        workspace.set_main_view(MainView::Editor, context);
        context.stop_propagation();
    }
}

}  // namespace

bool logs_shown(const Workspace& workspace) {
    return workspace.view.logs_pinned;
}

Element render_workspace(Workspace& workspace, Context& context) {
    prepare_frame(workspace, context);
    Div root = v_flex()
                   .size_full()
                   .bg(tamsi::theme().colors.background)
                   .track_focus(workspace.focus)
                   .on_key_down(context.listener(&workspace, escape));
    return with_workspace_actions(std::move(root), workspace, context)
        .child(header(workspace, context))
        .child(div().flex_1().min_h(0_px).child(editing_layout(workspace, context)));
}

}  // namespace quorbin::application
