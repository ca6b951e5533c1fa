#pragma once

#include "support/shared_string.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorbin::tamsi::base::input {
class InputBaseState;
}

/// Keeping the source editor's top line across a switch between the source and the visual editor.
namespace quorbin::application::source_top {

/// The place to bring back in the source editor: its layout is not final right after the switch, and math
/// previews add rows later, so it is placed again until the layout settles or the user scrolls.
struct Switched {
    enum class Phase : std::uint8_t {
        /// Not to be placed any more.
        Idle,
        /// To be placed once the editor has a layout.
        Pending,
        /// Placed, and placed again while the user has not scrolled.
        Placed,
    };

    Phase phase = Phase::Idle;
    /// The editor's vertical scroll offset just before the last placing, and the one that placing set.
    double scroll_before = 0;
    double scroll_after = 0;
    /// The project path of the file that the place belongs to.
    SharedString path;
    /// The source offset of the line to show at the top.
    std::size_t top = 0;
    /// The caret was on screen when the place was taken.
    bool caret_shown = false;

    /// Scrolls `editor` so that the line of `top` is its first, or so that the caret stays in view if it was.
    /// Before the editor has a layout it only waits for one.
    void place(tamsi::base::input::InputBaseState& editor);
    /// Places again unless the user scrolled since the last placing. Returns whether it placed.
    bool keep(tamsi::base::input::InputBaseState& editor);
};

/// The source offset of the editor's first shown row: `remembered` itself while it still lies on that row,
/// which keeps the place of a wrapped row. None before the editor has a layout.
std::optional<std::size_t> top_place(const tamsi::base::input::InputBaseState& editor,
                                     std::optional<std::size_t> remembered);
/// How far into the row of `top` the editor's view begins, in pixels.
double into_top(const tamsi::base::input::InputBaseState& editor, std::size_t top);
/// Whether the row of the caret is in view.
bool caret_on_screen(const tamsi::base::input::InputBaseState& editor);

}  // namespace quorbin::application::source_top
