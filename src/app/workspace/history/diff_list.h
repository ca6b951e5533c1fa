#pragma once

#include "app/workspace/history/panel.h"
#include "platform/element/element.h"

namespace quorbin::application::history {

/// One line of a line diff a row, with its old and new line numbers, added lines on green and removed ones
/// on red, and a shaded row for each run of hidden unchanged lines. Only the rows in view are built; `id`
/// keeps the scroll position. It fills the free space of its parent.
Element diff_list(ElementId id, Rows rows);

/// "⋯ 12 unchanged lines".
std::string skipped_text(std::size_t count);

}  // namespace quorbin::application::history
