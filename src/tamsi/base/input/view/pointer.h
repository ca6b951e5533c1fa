#pragma once

#include "platform/input/events.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/scroll/auto_scroll.h"

namespace quorbin {
class Context;
}

/// Placing carets, selecting and hovering with the mouse.
namespace quorbin::tamsi::base::input {

/// A selection that is being dragged out.
struct PointerDrag {
    bool selecting = false;
    /// The first corner, if it is a rectangle.
    std::optional<ColumnAnchor> columnar_anchor;
    /// Whether the pointer has left that corner. Until then it is a click that adds a caret, however shaky.
    bool left_anchor = false;
    AutoScroll auto_scroll;
};

struct TextHit {
    size_t offset = 0;
    Affinity affinity = Affinity::RowStart;
    size_t columns_past_line_end = 0;
};

/// The caret nearest to `point` of the window, among the lines of the last frame.
TextHit resolve_mouse_position(const InputBaseState& state, Point point);

/// These two are for events over the input.
void on_mouse_down(InputBaseState& state, const MouseDownEvent& event, Context& context);
void on_mouse_move(InputBaseState& state, const MouseMoveEvent& event);
void on_modifiers_changed(InputBaseState& state, const ModifiersChangedEvent& event, Context& context);

/// For every move in the window, since a drag goes on outside the input.
void on_drag_move(InputBaseState& state, const MouseMoveEvent& event);
void end_drag(InputBaseState& state);

/// Calls `extend` for `point`. While that is near the top or bottom of a multi-line input, keeps scrolling
/// and calling it.
void drag_with_auto_scroll(InputBaseState& state, Point point, void (*extend)(InputBaseState&, Point));

void clear_hovered_diagnostic(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
