#pragma once

#include "app/preferences/prefs.h"
#include "platform/window/menu.h"

namespace quorbin::application::menus {

/// Builds the menu bar anew, as after a change of the recent projects.
void install();

/// Makes the "Auto Compile" item ticked or not, building the bar anew only if that changes what it shows.
void show_auto_compile(bool on);

/// Projects of the same name are told apart by their parent folders.
Menu open_recent(std::span<const RecentProject> recent);

}  // namespace quorbin::application::menus
