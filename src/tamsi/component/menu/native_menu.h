#pragma once

#include "platform/input/action.h"
#include "tamsi/component/controls/icon.h"

#include <vector>

namespace quorbin::tamsi {

class PopupMenu;

/// A context menu that belongs to no element. Its items only dispatch actions, from where the focus was
/// before it opened.
class NativeMenu {
public:
    struct Item {
        SharedString title;
        AnyAction action;
        bool disabled = false;
        bool checked = false;
        std::optional<Icon> icon;
    };

    /// Gives each window the layer that shows these menus.
    static void init();

    NativeMenu& menu(SharedString title, AnyAction action) {
        return menu_with({std::move(title), std::move(action)});
    }
    NativeMenu& menu_with(Item item);
    NativeMenu& submenu(SharedString title, NativeMenu items);
    NativeMenu& separator();

    bool empty() const { return entries_.empty(); }

    /// Opens it when the update ends, unless it is empty. The window must have a `Root`.
    void show(Point position, Context& context) const;

private:
    struct Entry {
        /// None for a separator.
        std::optional<Item> item;
        std::shared_ptr<const NativeMenu> submenu;
    };

    void fill(PopupMenu& popup, Context& context) const;

    std::vector<Entry> entries_;
};

}  // namespace quorbin::tamsi
