#pragma once

#include <cstdint>

// What the workspace's actions do, where more than one call to a feature of the workspace is needed. Each
// either acts, does nothing, or says in one notification why it cannot act.
namespace quorbin {
class Context;
}

namespace quorbin::application {
class Workspace;
enum class ViewLayout : std::uint8_t;
}  // namespace quorbin::application

namespace quorbin::application::handlers {

/// Shows in the PDF what the caret's line made, with the PDF beside the editor if the editor was alone, or
/// says why it cannot.
void go_to_pdf(Workspace& workspace, Context& context);

// The view. Each changes one thing and keeps the rest.
void set_layout(Workspace& workspace, ViewLayout layout, Context& context);
void toggle_file_tree(Workspace& workspace, Context& context);
void toggle_outline(Workspace& workspace, Context& context);
/// Hides the log panel if it shows, remembering the errors it showed for, and otherwise pins it open.
void toggle_logs(Workspace& workspace, Context& context);
/// `size` moved by `step` points, within the editor's range and rounded to a whole point.
float stepped_font_size(float size, float step);
void change_font_size(Workspace& workspace, float step, Context& context);
void reset_font_size(Workspace& workspace, Context& context);

// The project.
void toggle_auto_compile(Workspace& workspace, Context& context);
void open_settings(Workspace& workspace, Context& context);
void set_as_main(Workspace& workspace, Context& context);

}  // namespace quorbin::application::handlers
