#pragma once

#include "platform/element/div.h"
#include "tamsi/component/controls/icon.h"

#include <map>

namespace quorbin::tamsi {

/// A row of a list or a tree, in the look of its state.
class ListItem : public WithDiv {
public:
    explicit ListItem(ElementId id) : WithDiv(id) {}

    QUORBIN_BUILDER(selected, (bool selected), self.selected_ = selected)
    /// A second mark, as for the row whose menu is open.
    QUORBIN_BUILDER(outlined, (bool outlined), self.outlined_ = outlined)
    /// Shows only with a `check_icon`, for which room is kept either way.
    QUORBIN_BUILDER(checked, (bool checked), self.checked_ = checked)
    QUORBIN_BUILDER(check_icon, (Icon icon), self.check_icon_ = std::move(icon))
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    /// Like a disabled row, but to screen readers it is just not an entry.
    QUORBIN_BUILDER(inert, (bool inert = true), self.inert_ = inert)
    QUORBIN_BUILDER(suffix, (Element element), self.suffix_ = std::move(element))

    // A disabled or inert row calls none of these.
    QUORBIN_BUILDER(on_click, (Handler<ClickEvent> handler), self.on_click_ = std::move(handler))
    QUORBIN_BUILDER(on_mouse_move, (Handler<MouseMoveEvent> handler),
                    self.on_mouse_move_ = std::move(handler))
    QUORBIN_BUILDER(on_mouse_down, (MouseButton button, Handler<MouseDownEvent> handler),
                    self.on_mouse_down_[button] = std::move(handler))

    Element render(Context& context);

private:
    void add_listeners();
    Element content(Elements children);

    std::optional<Icon> check_icon_;
    Element suffix_;
    Handler<ClickEvent> on_click_;
    Handler<MouseMoveEvent> on_mouse_move_;
    std::map<MouseButton, Handler<MouseDownEvent>> on_mouse_down_;
    bool selected_ = false;
    bool outlined_ = false;
    bool checked_ = false;
    bool disabled_ = false;
    bool inert_ = false;
};

}  // namespace quorbin::tamsi
