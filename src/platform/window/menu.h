#pragma once

#include "platform/input/action.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Menus as data. An item has no behaviour: choosing it dispatches its action, just as a key would.

namespace quorbin {

/// The standard editing commands, which the system's own text fields and panels answer too.
enum class EditingRole : std::uint8_t { Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuItem;

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
    bool disabled = false;
};

struct MenuItem {
    enum class Kind : std::uint8_t {
        Action,
        Separator,
        Submenu,
        Services,  ///< A submenu that the system fills. It is left out where there is no such thing.
    };

    Kind kind = Kind::Action;
    std::string label;
    AnyAction action;
    std::optional<EditingRole> role;
    bool checked = false;
    /// An item is also greyed while nothing handles its action.
    bool disabled = false;
    std::vector<MenuItem> items;  ///< Of a submenu.

    static MenuItem of(std::string label, AnyAction action, std::optional<EditingRole> role = {}) {
        return {.label = std::move(label), .action = std::move(action), .role = role};
    }
    static MenuItem separator() { return {.kind = Kind::Separator}; }
    static MenuItem submenu(Menu menu) {
        return {.kind = Kind::Submenu,
                .label = std::move(menu.title),
                .disabled = menu.disabled,
                .items = std::move(menu.items)};
    }
    static MenuItem services(std::string label) {
        return {.kind = Kind::Services, .label = std::move(label)};
    }
};

/// The application's menus, as a global. The view that draws the bar observes it.
struct MenuBar {
    std::vector<Menu> menus;
};

}  // namespace quorbin
