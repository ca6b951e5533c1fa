/*
 * Builds the submenu of engines, each item carrying its engine in a SetEngine action, and rebuilds
 * the menu bar when the choice changes.
 */
#include "app/shell/engine_menu.h"

#include "app/shell/menus.h"

namespace quorbin::application::engine_menu {

using core::TeXEngine;

Menu menu(std::optional<TeXEngine> current) {
    Menu compiler{"Compiler"};
    for (const EngineChoice& choice : engine_choices()) {
        MenuItem item = MenuItem::of(std::string(choice.label), SetEngine{choice.engine});
        item.checked = choice.engine == current;
        compiler.items.push_back(std::move(item));
    }
    return compiler;
}

void show(std::optional<TeXEngine> engine) {
    // The choice must be stored first, because install() reads it back through current().
    if (set_current(engine))
        menus::install();
}

}  // namespace quorbin::application::engine_menu
