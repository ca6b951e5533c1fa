#pragma once

#include "platform/element/parent.h"
#include "platform/entity/handler.h"
#include "platform/input/events.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/selection/touch_selection.h"

namespace quorbin::tamsi {

struct EditMenuItem {
    SharedString label;
    Handler<> action;
};

/// The handles and the edit menu of a selection that was made by touch. Its owner keeps all the state.
struct TouchSelectionOverlay {
    /// Of the menu.
    ElementId id;
    std::function<std::optional<base::TouchSelectionSnapshot>(Context&)> snapshot;
    std::vector<EditMenuItem> items;
    /// Without it there are no handles.
    Handler<base::SelectionEdge, TouchPhase, Point> on_drag;
    /// Gets the areas of the handles and of the menu in each frame.
    Handler<Bounds> on_paint;

    /// Gives each window the menu for the text that is selected in it.
    static void init();

    Elements into_elements(Context& context) const;
};

/// Those of a text field; usually none.
Elements touch_selection_elements(const Entity<base::input::InputBaseState>& input, Context& context);

}  // namespace quorbin::tamsi
