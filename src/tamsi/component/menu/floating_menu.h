#pragma once

#include "tamsi/component/menu/popup_menu.h"

namespace quorbin::tamsi {

/// Shows `menu` above the window with its corner at `position`. Nothing beneath it scrolls meanwhile.
Element floating_menu(const Entity<PopupMenu>& menu, Point position, const Context& context);

/// Focuses a menu that opens at `position`, and hides the tooltip. A text field that had the focus, if the
/// menu is about it, keeps drawing its selection as focused.
void focus_opened_menu(const Entity<PopupMenu>& menu, Point position, Context& context);

}  // namespace quorbin::tamsi
