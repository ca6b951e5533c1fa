#pragma once

#include "platform/element/div.h"

namespace quorbin::tamsi {

/// A row of a menu or of a completion list.
class MenuItemElement : public WithDiv {
public:
    explicit MenuItemElement(ElementId id) : WithDiv(id) {}

    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    QUORBIN_BUILDER(danger, (bool danger = true), self.danger_ = danger)
    /// It then looks as if it were hovered.
    QUORBIN_BUILDER(selected, (bool selected), self.selected_ = selected)
    /// Not called while it is disabled.
    QUORBIN_BUILDER(on_click, (Handler<ClickEvent> handler), self.on_click_ = std::move(handler))

    Element render(Context& context);

private:
    bool disabled_ = false;
    bool danger_ = false;
    bool selected_ = false;
    Handler<ClickEvent> on_click_;
};

}  // namespace quorbin::tamsi
