/*
 * Lists the engines that can be chosen and keeps the shown choice in a global, which stays absent
 * until the first `set_current`.
 */
#include "app/common/engine_choices.h"

#include "core/toolchain/hints.h"
#include "platform/entity/global.h"

namespace quorbin::application::engine_menu {

using core::TeXEngine;

namespace {

/// Made by the first `set_current`.
struct Current {
    std::optional<TeXEngine> engine;
};

}  // namespace

std::vector<EngineChoice> engine_choices() {
    std::vector<EngineChoice> choices{{std::nullopt, "Automatic"}};
    for (TeXEngine engine : TeXEngine::all) {
        // Looked up at each call, so the list follows what is installed.
        if (engine.locate())
            choices.push_back({engine, core::hints::display_name(engine)});
    }
    return choices;
}

std::optional<TeXEngine> current() {
    const Current* shown = try_global<Current>();
    return shown ? shown->engine : std::nullopt;
}

bool set_current(std::optional<TeXEngine> engine) {
    // The first call finds no record and returns true, even for none.
    if (const Current* shown = try_global<Current>(); shown && shown->engine == engine)
        return false;
    set_global(Current{engine});
    return true;
}

}  // namespace quorbin::application::engine_menu
