/*
 * Changes the workspace's view settings: layout, side panels, log panel and font size. The changes
 * go through change_view, which hands the whole altered set to the workspace; the log panel also
 * depends on which report was dismissed.
 */
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/handlers/handlers.h"
#include "app/workspace/log_height.h"
#include "app/workspace/workspace.h"

#include <algorithm>
#include <cmath>

namespace quorbin::application::handlers {

namespace {

// Taken from a default ViewPrefs, so a reset follows that default if it changes.
constexpr float default_font = ViewPrefs().font_size;

// Works on a copy and hands it back through set_view, so `change` needs to touch only its own
// field.
template <typename F>
void change_view(Workspace& workspace, Context& context, F change) {
    ViewPrefs view = workspace.view();
    change(view);
    workspace.set_view(view, context);
}

}  // namespace

void set_layout(Workspace& workspace, ViewLayout layout, Context& context) {
    change_view(workspace, context, [layout](ViewPrefs& view) { view.layout = layout; });
}

void toggle_file_tree(Workspace& workspace, Context& context) {
    change_view(workspace, context, [](ViewPrefs& view) { view.file_tree = !view.file_tree; });
}

void toggle_outline(Workspace& workspace, Context& context) {
    change_view(workspace, context, [](ViewPrefs& view) { view.outline = !view.outline; });
}

void toggle_logs(Workspace& workspace, Context& context) {
    const auto& outcome = compile::outcome(workspace);
    const auto* report = outcome ? outcome->report() : nullptr;
    // Unpinning also dismisses the current report; otherwise its errors could keep the panel open.
    if (workspace.view().logs_pinned) {
        workspace.chrome.dismissed_report = report ? *report : nullptr;
        return change_view(workspace, context, [](ViewPrefs& view) { view.logs_pinned = false; });
    }
    if (logs_shown(workspace)) {
        // It shows for errors that were not dismissed yet: hiding it dismisses them.
        workspace.chrome.dismissed_report = *report;
        // No field changes, since the dismissal above is what hides the panel, but set_view is
        // still called.
        return change_view(workspace, context, [](ViewPrefs&) {});
    }
    change_view(workspace, context, [](ViewPrefs& view) { view.logs_pinned = true; });
}

float stepped_font_size(float size, float step) {
    // If the range allows it, 13.4 with a step of 1 becomes 14.4 and then 14.
    return std::round(std::clamp(size + step, ViewPrefs::min_font_size, ViewPrefs::max_font_size));
}

void change_font_size(Workspace& workspace, float step, Context& context) {
    change_view(workspace, context,
                [step](ViewPrefs& view) { view.font_size = stepped_font_size(view.font_size, step); });
}

void reset_font_size(Workspace& workspace, Context& context) {
    change_view(workspace, context, [](ViewPrefs& view) { view.font_size = default_font; });
}

}  // namespace quorbin::application::handlers
