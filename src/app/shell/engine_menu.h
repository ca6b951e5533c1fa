#pragma once

#include "app/common/engine_choices.h"
#include "platform/window/menu.h"

#include <optional>

namespace quorbin::application::engine_menu {

/// The "Compiler" submenu, with a tick at `current`.
Menu menu(std::optional<core::TeXEngine> current);

/// Makes the menu bar show `engine` as chosen, building it anew only if that changes what it shows.
void show(std::optional<core::TeXEngine> engine);

}  // namespace quorbin::application::engine_menu
