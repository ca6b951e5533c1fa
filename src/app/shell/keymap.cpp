#include "app/shell/keymap.h"

#include "app/preferences/preferences_dialog.h"
#include "app/shell/actions.h"
#include "platform/window/app.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/actions.h"

namespace quorbin::application::keymap {

namespace input = tamsi::base::input;

void install() {
    register_actions<OpenProject, NewProject, ShowProjects, ClearRecent, OpenRecent, Quit, CloseFile,
                     ShowShortcuts, About, Minimize, Zoom, CloseWindow, BringAllToFront, ShowNotices,
                     ToggleTheme, ShowLogs, OpenMenuBar, preferences::OpenPreferences>();
    app().bind_keys({
        {"cmd-shift-n", NewProject{}},
        {"cmd-o", OpenProject{}},
        {"cmd-shift-p", ShowProjects{}},
        {"cmd-w", CloseFile{}},
        {"cmd-shift-w", CloseWindow{}},
        {"cmd-shift-v", input::Paste{}, "Input"},
        {"alt-cmd-f", input::Replace{}, "Input"},
        {"f12", input::GoToDefinition{}, "Input"},
        {"cmd-shift-d", ToggleTheme{}},
        {"cmd-,", preferences::OpenPreferences{}},
        {"cmd-q", Quit{}},
        {"cmd-m", Minimize{}},
        {"cmd-shift-/", ShowShortcuts{}},
        {"f10", OpenMenuBar{}},
        {"enter", tamsi::base::Confirm{}, "Tree"},
    });
}

}  // namespace quorbin::application::keymap
