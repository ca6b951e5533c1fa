#pragma once

#include "platform/element/div.h"
#include "tamsi/component/menu/popup_menu.h"

#include <source_location>

namespace quorbin::tamsi {

QUORBIN_DOCUMENTED_ACTION(menu, ShowContextMenu,
                          "Open the context menu of the focused element, as a right click on it\n"
                          "would. Bound to Shift+F10, the keyboard's way to a context menu on\n"
                          "Windows and Linux, and in macOS's accessibility keyboard navigation.");

/// A way to open the menu of a `ContextMenu` from elsewhere. Copies are the same.
class ContextMenuTrigger {
public:
    /// Opens it at the box's bottom corner. False if the box has not been painted.
    bool open_from_keyboard(Context& context) const;

private:
    friend class ContextMenu;
    struct Painted;

    std::shared_ptr<std::shared_ptr<const Painted>> slot_ =
        std::make_shared<std::shared_ptr<const Painted>>();
};

/// A box with a menu for the right button, a long press and Shift+F10. Of nested ones the innermost opens
/// whose builder adds something.
class ContextMenu final : public ElementNode {
public:
    /// A box without an id is known by the place of the call.
    ContextMenu(Div box, MenuBuilder builder, std::source_location where = std::source_location::current());

    static void init();

    const ContextMenuTrigger& trigger() const { return trigger_; }

    ElementId element_id() const override { return id_; }
    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    friend class ContextMenuTrigger;
    struct State;

    ElementId id_;
    Div box_;
    MenuBuilder builder_;
    ContextMenuTrigger trigger_;
    Entity<State> state_;
    Element content_;
    Hitbox hitbox_;
};

}  // namespace quorbin::tamsi
