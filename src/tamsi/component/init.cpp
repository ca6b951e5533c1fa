/*
 * Brings the component library up in one pass: theme first, then the base layer and editing
 * languages, then the key bindings, menus, notifications, window plugins and inputs. The helpers
 * above the entry point hold the setup of parts that have no init function called here. Each
 * binding names a key, an action and a context such as "Diff", so the same key can mean different
 * things in different components.
 */
#include "tamsi/component/init.h"

#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/init.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/panel_registry.h"
#include "tamsi/component/highlighter/editing_languages.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/input/touch_selection.h"
#include "tamsi/component/list/list_state.h"
#include "tamsi/component/menu/context_menu.h"
#include "tamsi/component/menu/native_menu.h"
#include "tamsi/component/notification/system_notifications.h"
#include "tamsi/component/panel_actions.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/theme/theme_registry.h"
#include "tamsi/component/tooltip/tooltip_layer.h"
#include "tamsi/component/window/window_state.h"

namespace quorbin::tamsi {
namespace {

void init_diff_view() {
    using namespace diff_view;
    register_actions<ScrollUp, ScrollDown, ScrollLeft, ScrollRight, PageUp, PageDown, First, Last, ExtendUp,
                     ExtendDown>();
    // Copy and SelectAll are the text input's own actions bound again for this context, which is
    // why the registration above lists only the diff view's actions.
    app().bind_keys({
        {"up", ScrollUp{}, "Diff"},
        {"down", ScrollDown{}, "Diff"},
        {"left", ScrollLeft{}, "Diff"},
        {"right", ScrollRight{}, "Diff"},
        {"pageup", PageUp{}, "Diff"},
        {"pagedown", PageDown{}, "Diff"},
        {"home", First{}, "Diff"},
        {"end", Last{}, "Diff"},
        {"shift-up", ExtendUp{}, "Diff"},
        {"shift-down", ExtendDown{}, "Diff"},
        {"cmd-c", base::input::Copy{}, "Diff"},
        {"cmd-a", base::input::SelectAll{}, "Diff"},
    });
}

void init_dock() {
    register_actions<dock::ToggleZoom, dock::ClosePanel>();
    // The returned reference is dropped: the call is made for its effect on the global alone.
    global_mut<base::PanelRegistry>();
}

void bind_pickers() {
    // Escape and enter appear for both the date picker and the command list, and only the context
    // string tells them apart. Delete and backspace share one action in the date picker, so either
    // key does the same there.
    app().bind_keys({
        {"enter", base::Confirm{}, "DatePicker"},
        {"escape", base::Cancel{}, "DatePicker"},
        {"delete", base::input::Delete{}, "DatePicker"},
        {"backspace", base::input::Delete{}, "DatePicker"},
        {"escape", base::Cancel{}, "Command"},
        {"enter", base::Confirm{}, "Command"},
        {"up", base::SelectUp{}, "Command"},
        {"down", base::SelectDown{}, "Command"},
        {"left", base::SelectLeft{}, "Carousel"},
        {"right", base::SelectRight{}, "Carousel"},
        {"up", base::SelectUp{}, "Carousel"},
        {"down", base::SelectDown{}, "Carousel"},
        {"home", base::SelectFirst{}, "Carousel"},
        {"end", base::SelectLast{}, "Carousel"},
    });
}

}  // namespace

void init() {
    // Lives until the function returns, so every step below runs inside this one scope.
    UpdateScope update;
    ThemeRegistry::init();
    // The registry is set up just before a theme is chosen, and the scrollbar mode is set after
    // the choice.
    Theme::change(ThemeMode::Light);
    // No Linux desktop says that it hides scrollbars; they come when the pointer does.
    Theme::set_scrollbar_mode(base::ScrollbarVisibility::RevealOnHover);
    base::init();
    highlighter::init_editing_languages();

    // The order matters: of two bindings that are equally deep, the later is tried first.
    init_diff_view();
    init_dock();
    bind_pickers();
    ContextMenu::init();
    PopupMenu::init();
    SystemNotificationRegistry::init();
    base::Root::register_plugin<WindowState>();
    base::Root::register_plugin<TooltipLayer>();
    NativeMenu::init();
    lists::ListState::init();
    Input::init();
    TouchSelectionOverlay::init();
}

}  // namespace quorbin::tamsi
