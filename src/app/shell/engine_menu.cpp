#include "app/shell/engine_menu.h"

#include "app/shell/menus.h"
#include "core/toolchain/hints.h"
#include "platform/entity/global.h"

namespace quorbin::application::engine_menu {

using core::TeXEngine;

namespace {

/// Made by the first `show`.
struct Current {
    std::optional<TeXEngine> engine;
};

}  // namespace

std::vector<EngineChoice> engine_choices() {
    std::vector<EngineChoice> choices{{std::nullopt, "Automatic"}};
    for (TeXEngine engine : TeXEngine::all) {
        if (engine.locate())
            choices.push_back({engine, core::hints::display_name(engine)});
    }
    return choices;
}

Menu menu(std::optional<TeXEngine> current) {
    Menu compiler{"Compiler"};
    for (const EngineChoice& choice : engine_choices()) {
        MenuItem item = MenuItem::of(std::string(choice.label), SetEngine{choice.engine});
        item.checked = choice.engine == current;
        compiler.items.push_back(std::move(item));
    }
    return compiler;
}

std::optional<TeXEngine> current() {
    const Current* shown = try_global<Current>();
    return shown ? shown->engine : std::nullopt;
}

void show(std::optional<TeXEngine> engine) {
    if (const Current* shown = try_global<Current>(); shown && shown->engine == engine)
        return;
    set_global(Current{engine});
    menus::install();
}

}  // namespace quorbin::application::engine_menu
