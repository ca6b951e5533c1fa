/*
 * Changes the editor's font size by a step or back to the default, through a shared helper that
 * replaces the view preferences as a whole.
 */
#include "app/workspace/actions/handlers.h"
#include "app/workspace/workspace.h"

#include <algorithm>
#include <cmath>

namespace quorbin::application::handlers {

namespace {

// Read from default-constructed preferences, so a reset follows whatever default `ViewPrefs`
// declares.
constexpr float default_font = ViewPrefs().font_size;

template <typename F>
void change_view(Workspace& workspace, Context& context, F change) {
    // Work on a copy: `set_view` receives the complete new preferences, and fields that `change`
    // leaves alone keep their values.
    ViewPrefs view = workspace.view;
    change(view);
    workspace.set_view(view, context);
}

}  // namespace

float stepped_font_size(float size, float step) {
    // With 13.4 inside the limits, 12.4 and a step of 1 give 13.4, then 13.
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
