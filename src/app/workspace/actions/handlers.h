#pragma once

#include <cstdint>
#include <string_view>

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

void toggle_fold(Workspace& workspace, Context& context);
void fold_all(Workspace& workspace, Context& context);
void unfold_all(Workspace& workspace, Context& context);
void go_to_line(Workspace& workspace, Context& context);
/// Counts the words of the main document, with the open file as it is in the editor, and shows them.
void show_word_count(Workspace& workspace, Context& context);

// The view. Each changes one thing and keeps the rest.
/// `size` moved by `step` points, within the editor's range and rounded to a whole point.
float stepped_font_size(float size, float step);
void change_font_size(Workspace& workspace, float step, Context& context);
void reset_font_size(Workspace& workspace, Context& context);

// The project.
void set_as_main(Workspace& workspace, Context& context);

}  // namespace quorbin::application::handlers
