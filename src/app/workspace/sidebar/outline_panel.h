#pragma once

#include "latex/outline.h"
#include "platform/element/element.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorbin::application::sidebar {

/// The headings of the open file; none while no file is open.
using Outline = std::shared_ptr<const std::vector<latex::Heading>>;
/// Shows the line, counted from 0, in the source editor.
using GoToLine = std::function<void(std::uint32_t line, Context&)>;

/// Where a panel stands in the sidebar.
enum class PanelPlace { Alone, BelowAnother };

/// The "FILE OUTLINE" panel: the headings as a flat list, indented by level. Only the rows in view are built.
Element outline_panel(Outline outline, PanelPlace place, GoToLine go_to_line);

/// The height of a heading's row.
inline constexpr float outline_row_height = 30;

}  // namespace quorbin::application::sidebar
