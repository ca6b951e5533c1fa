#pragma once

#include "latex/outline.h"
#include "platform/element/element.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorbin::application::sidebar {

/// A heading of the open file, as the rows in view ask for them; none once there is no such heading.
using HeadingAt = std::function<std::optional<latex::Heading>(std::size_t index)>;
/// Shows the line, counted from 0, in the source editor.
using GoToLine = std::function<void(std::uint32_t line, Context&)>;

/// Where a panel stands in the sidebar.
enum class PanelPlace { Alone, BelowAnother };

/// The "FILE OUTLINE" panel: the `count` headings as a flat list, indented by level, or nothing while no file
/// is open. Only the rows in view are built.
Element outline_panel(std::optional<std::size_t> count, PanelPlace place, HeadingAt heading_at,
                      GoToLine go_to_line);

/// The height of a heading's row.
inline constexpr float outline_row_height = 30;

}  // namespace quorbin::application::sidebar
