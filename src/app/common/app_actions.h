#pragma once

#include "os/path.h"
#include "platform/input/action.h"

// The application's own commands, which the menus, the keys and the windows share.
namespace quorbin::application {

QUORBIN_ACTION(quorbin, OpenProject);
QUORBIN_ACTION(quorbin, NewProject);
QUORBIN_ACTION(quorbin, ShowProjects);
QUORBIN_ACTION(quorbin, ClearRecent);

struct OpenRecent {
    static constexpr std::string_view name = "quorbin::OpenRecent";
    static constexpr std::string_view documentation =
        "File > Open Recent > a project. The path rides in the action because the native menu\nholds "
        "actions, not closures.";

    Path folder;

    bool operator==(const OpenRecent&) const = default;
};

QUORBIN_ACTION(quorbin_lifecycle, Quit);
QUORBIN_ACTION(quorbin_lifecycle, CloseFile);
QUORBIN_ACTION(quorbin_lifecycle, ShowShortcuts);

QUORBIN_ACTION(quorbin_app, About);
QUORBIN_ACTION(quorbin_app, Minimize);
QUORBIN_ACTION(quorbin_app, Zoom);
QUORBIN_ACTION(quorbin_app, CloseWindow);
QUORBIN_ACTION(quorbin_app, BringAllToFront);
QUORBIN_ACTION(quorbin_app, ShowNotices);

QUORBIN_ACTION(quorbin_view, ToggleTheme);
QUORBIN_ACTION(quorbin_applog, ShowLogs);

/// The keyboard's way into the menu bar. Its name puts it among our own shortcuts in the table.
QUORBIN_ACTION(quorbin_menu, OpenMenuBar);

}  // namespace quorbin::application
