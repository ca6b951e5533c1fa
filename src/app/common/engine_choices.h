#pragma once

#include "core/compiler/engine.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::application {

/// The menu's way to choose the open project's engine.
struct SetEngine {
    static constexpr std::string_view name = "quorbin::SetEngine";
    static constexpr std::string_view documentation =
        "Sets the open project's compiler, `None` for Automatic. The engine rides in the action\nbecause the "
        "native menu holds actions, not closures.";

    std::optional<core::TeXEngine> engine;

    bool operator==(const SetEngine&) const = default;
};

}  // namespace quorbin::application

namespace quorbin::application::engine_menu {

struct EngineChoice {
    std::optional<core::TeXEngine> engine;  ///< None for "Automatic".
    std::string_view label;
};

/// "Automatic", then each engine whose program is in PATH now, in a fixed order.
std::vector<EngineChoice> engine_choices();

/// The engine that the menu bar shows as chosen; none before any was shown.
std::optional<core::TeXEngine> current();
/// Records `engine` as the one the menu bar shows. Returns whether that changed what it shows.
bool set_current(std::optional<core::TeXEngine> engine);

}  // namespace quorbin::application::engine_menu
