#pragma once

#include "platform/element/interactivity.h"
#include "platform/task/task.h"

namespace quorbin {

/// In prepaint: draws `view`, unless it is empty, beside `pointer` and above everything else.
void draw_tooltip(const AnyView& view, Point pointer, Context& context);

/// The tooltip of one element: it appears when the pointer has rested there, and goes with the next press,
/// scroll or exit. It lives in the element's state.
class TooltipTrigger {
public:
    /// Draws the tooltip, if it is showing, above everything else.
    void prepaint(Context& context) const;
    void paint(const Hitbox& hitbox, const TooltipBuilder& build, Context& context);

private:
    void show_soon(const TooltipBuilder& build, Context& context);
    void hide();

    Task<> delay_;
    AnyView view_;
    Point position_;
    AnyWeakEntity redraw_;
};

}  // namespace quorbin
