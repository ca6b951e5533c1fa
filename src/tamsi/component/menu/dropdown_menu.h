#pragma once

#include "tamsi/component/controls/button.h"
#include "tamsi/component/menu/popup_menu.h"

namespace quorbin::tamsi {

/// A button that opens a menu, which is built anew each time.
class DropdownMenu {
public:
    /// `anchor` is the corner of the menu that touches the button.
    DropdownMenu(Button button, MenuBuilder builder, Anchor anchor = Anchor::TopLeft)
        : button_(std::move(button)), builder_(std::move(builder)), anchor_(anchor) {}

    QUORBIN_BUILDER(on_open_change, (Handler<bool> handler), self.on_open_change_ = std::move(handler))

    Element render(Context& context);

private:
    Button button_;
    MenuBuilder builder_;
    Anchor anchor_;
    Handler<bool> on_open_change_;
};

/// A button joined to a narrow one that opens a menu. What it is told about their look holds for both.
class DropdownButton : public WithStyle, public WithButtonVariant {
public:
    explicit DropdownButton(ElementId id) : id_(id) {}

    QUORBIN_BUILDER(button, (Button button), self.button_ = std::move(button))
    QUORBIN_BUILDER(dropdown_menu, (MenuBuilder builder), self.menu_ = std::move(builder))
    QUORBIN_BUILDER(anchor, (Anchor anchor), self.anchor_ = anchor)
    /// What screen readers call the narrow button.
    QUORBIN_BUILDER(caret_label, (SharedString label), self.caret_label_ = std::move(label))
    QUORBIN_BUILDER(with_size, (ControlSize size), self.size_ = size)
    QUORBIN_BUILDER(selected, (bool selected = true), self.selected_ = selected)
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)

    Element render(Context& context);

private:
    ElementId id_;
    std::optional<Button> button_;
    std::optional<MenuBuilder> menu_;
    Anchor anchor_ = Anchor::TopRight;
    SharedString caret_label_;
    std::optional<ControlSize> size_;
    bool selected_ = false;
    bool disabled_ = false;
};

}  // namespace quorbin::tamsi
