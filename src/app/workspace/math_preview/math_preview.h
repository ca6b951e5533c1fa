#pragma once

#include "platform/element/element.h"

#include <span>
#include <string_view>

namespace quorbin::application {
class Workspace;
}

// The source editor shows each display formula of the open file typeset under the line on which it ends, in
// blank rows that it makes room with. The same code keeps the main document's preamble that pictures and the
// visual editor are typeset with.
namespace quorbin::application::math_preview {

/// Sets up the preview for a workspace whose source editor exists. As another file, or none, opens, it reads
/// the preamble and looks for that file's formulas at once.
void join(Workspace& workspace);

/// Starts the wait after an edit.
void schedule_math(Workspace& workspace);
/// Brings the preamble up to date and, in the source editor, finds and shows the formulas.
void refresh_math(Workspace& workspace);
/// `text` is the open file's when it is the main document, and may be empty otherwise. Says whether the
/// preamble changed now; it may also change later, once the files that it reads have been read.
bool refresh_preamble(Workspace& workspace, std::string_view text);
/// Forgets the main document's preamble, so that it is read again.
void reset_main_preamble(Workspace& workspace);
/// Files changed on disk, or were saved: those that the preamble reads are read again, and it is gathered
/// again.
void preamble_files_changed(Workspace& workspace, std::span<const std::string_view> paths);
void show_math(Workspace& workspace);
/// The window's scale changed: the pictures are made again at the new one.
void set_scale(Workspace& workspace, float scale);
void update_math_spacers(Workspace& workspace);
void clear_math(Workspace& workspace);

/// Drawn over the source editor, filling it.
Element render_math_overlay(Workspace& workspace);

}  // namespace quorbin::application::math_preview
