/*
 * Draws the menu bar from the global MenuBar and opens its menus as popups, one at a time.
 * Pressing a title, moving the pointer to another title while a menu is open, and the left and
 * right keys all lead to open(), which fills a new popup, remembers which title it belongs to and
 * gives it the focus. The popup's dismissal leads to close(). The focus from before the first menu
 * is handed from popup to popup, because items are enabled and dispatched by it.
 */
#include "app/shell/menu_bar_view.h"

#include "platform/element/anchored.h"
#include "platform/element/deferred.h"
#include "platform/element/div.h"
#include "platform/entity/global.h"
#include "platform/window/menu.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application {

using namespace tamsi;

namespace {

/// The bar itself and the margins around an open menu, in rem.
constexpr float room_above_menu = 3;

// Calls itself for submenus with the same focus, so that nested items are judged from the same
// place as those at the top. An action is greyed out if its item says so or if nothing at that
// focus can handle it.
void fill(PopupMenu& popup, const std::vector<MenuItem>& items, const FocusHandle& focus, Context& context) {
    for (const MenuItem& item : items) {
        auto row = PopupMenuItem(item.label).disabled(item.disabled);
        if (item.checked)
            row.checked(true);
        if (item.kind == MenuItem::Kind::Separator)
            popup.separator();
        else if (item.kind == MenuItem::Kind::Submenu)
            popup.submenu(
                std::move(row), [&](PopupMenu& inner) { fill(inner, item.items, focus, context); }, context);
        else if (item.kind == MenuItem::Kind::Action)
            popup.item(row.action(item.action)
                           .disabled(item.disabled || !context.is_action_available(item.action, focus)));
    }
}

}  // namespace

// Redraws the bar when the global is replaced, as menus::install() does.
MenuBarView::MenuBarView() {
    keep(observe_global<MenuBar>(callback(&Model::notify)));
}

void MenuBarView::open(std::size_t index, Context& context) {
    // While a menu is open, the focus lies in its popup. Going from File to Edit must therefore
    // take the focus that the File popup remembers, or Copy would be judged from within a menu.
    const FocusHandle previous = popup_ ? popup_->previous_focus() : context.focused();
    // The height limit follows the window: at 800 px with a rem of 16 px, a menu may be 800 - 48 =
    // 752 px high. In a window lower than 48 px it is 0, not negative.
    const MenuBuilder builder = [&](PopupMenu& popup) {
        fill(popup, global<MenuBar>().menus[index].items, previous, context);
        // A menu of the bar may reach down to the window's foot, as the desktop's own menus do.
        popup.options.max_height =
            std::max(context.viewport_size().height - room_above_menu * context.rem_size(), 0.0f);
        popup.options.action_context = previous;
        popup.set_previous_focus(previous);
    };
    // The popup, its index and its subscription change together: render_title() puts popup_ under
    // the title at open_index_, whichever that is.
    popup_ = builder.build(context);
    open_index_ = index;
    dismissal_ = subscribe<DismissEvent>(popup_, &MenuBarView::close);
    context.focus(popup_->focus_handle());
    notify();
}

void MenuBarView::open_from_keyboard(std::size_t index, Context& context) {
    open(index, context);
    // Comes after open(), which makes the popup that is entered here.
    popup_.update(&PopupMenu::enter, context);
}

void MenuBarView::close() {
    popup_ = {};
    open_index_.reset();
    notify();
}

void MenuBarView::step(int by, Context& context) {
    const std::size_t count = global<MenuBar>().menus.size();
    // Wraps round at both ends. Adding count first keeps a step of -1 from going below zero: with
    // 8 menus, from index 0 it gives (0 + 8 - 1) % 8 = 7. Without an open menu, nothing happens.
    if (open_index_)
        open_from_keyboard((*open_index_ + count + static_cast<std::size_t>(by)) % count, context);
}

Element MenuBarView::render(Context& context) {
    // In a right-to-left layout the next menu stands to the left, so the left key steps by +1
    // there and the right key by -1.
    const int towards_right = is_right_to_left() ? -1 : 1;
    Div bar = div()
                  .id("menu-bar")
                  .key_context("AppMenuBar")
                  .role(Role::MenuBar)
                  .flex_row_dir()
                  .flex_none()
                  .h(menu_bar_height)
                  .p(2_px)
                  .text_sm()
                  .bg(theme().tokens.title_bar_background.background)
                  .border_b()
                  .border_color(theme().colors.title_bar_border)
                  .on_action<base::SelectLeft>(
                      context.listener(this, [=, this](Context& context) { step(-towards_right, context); }))
                  .on_action<base::SelectRight>(
                      context.listener(this, [=, this](Context& context) { step(towards_right, context); }));
    for (std::size_t index = 0; const Menu& menu : global<MenuBar>().menus)
        bar.child(render_title(index++, menu.title, context));
    return bar;
}

Element MenuBarView::render_title(std::size_t index, const std::string& title, Context& context) {
    // The press handler copies this value as it was when drawn. Even if the popup has closed by
    // the time the handler runs, the same press does not open it again.
    const bool is_open = open_index_ == index;
    // A press on the title of the open menu lies outside that, and so closes it.
    auto press = [=, this](Context& context) {
        context.prevent_default();
        if (!is_open)
            open(index, context);
    };
    // Moving over the titles opens nothing until a menu is open. The test of the index keeps each
    // small movement over the open title from building its popup anew.
    auto follow_pointer = [=, this](Context& context) {
        if (open_index_ && open_index_ != index)
            open(index, context);
    };
    const Style lit = Style().bg(theme().colors.foreground.alpha(0.08f));
    Div box = div()
                  .id(index)
                  .relative()
                  .role(Role::MenuItem)
                  .aria_label(title)
                  .aria_expanded(is_open)
                  .px(0.5_rem)
                  .py(2_px)
                  .rounded(theme().radius)
                  .hover(lit)
                  .on_mouse_down(MouseButton::Left, context.listener(this, press))
                  .on_accessibility_action(AccessibilityAction::Click, context.listener(this, press))
                  .on_mouse_move(context.listener(this, follow_pointer))
                  .child(title);
    if (!is_open)
        return box;
    // Hangs from the corner where the title starts, so the menu extends to the left in a
    // right-to-left layout.
    auto popup = anchored()
                     .anchor(is_right_to_left() ? Anchor::TopRight : Anchor::TopLeft)
                     .snap_to_window(Edges::all(4))
                     .child(popup_);
    return std::move(box).refine_style(lit).child(
        div()
            .absolute()
            .top(full_length)
            .inset_s(0_px)
            .mt(3_px)
            .child(deferred(std::move(popup), base::popup_priority)));
}

}  // namespace quorbin::application
