/*
 * Keeps a menu as a plain list of entries and turns it into a PopupMenu when it is shown. Showing
 * is deferred, then handed to a plugin of the window's root, which holds one menu at a time and
 * draws it until it is dismissed. NativeMenu::init has to register that plugin first.
 */
#include "tamsi/component/menu/native_menu.h"

#include "tamsi/base/overlay/root.h"
#include "tamsi/component/menu/floating_menu.h"

namespace quorbin::tamsi {
namespace {

/// This desktop has no menus of its own to pop up, so ours are drawn.
class FallbackMenuOverlay : public base::RootPlugin {
public:
    explicit FallbackMenuOverlay(Context&) {}

    void open(Entity<PopupMenu> menu, Point position, Context& context) {
        // If the focus is in the menu being replaced, its previous focus is taken over. With an
        // editor focused, menu A remembers the editor, and a menu B opened from within A remembers
        // it too, not A, which is about to go.
        const bool replaces = menu_ && menu_->focus_handle().contains_focused(context);
        const FocusHandle previous = replaces ? menu_->previous_focus() : context.focused();
        // Set before focus_opened_menu, which compares the two. As they are equal here, a text
        // field that had the focus keeps its selection look wherever the menu opens.
        menu.update([&](PopupMenu& self) {
            self.options.action_context = previous;
            self.set_previous_focus(previous);
        });
        menu_ = std::move(menu);
        position_ = position;
        dismissal_ = subscribe<DismissEvent>(menu_, [this] {
            menu_ = {};
            notify();
        });
        focus_opened_menu(menu_, position, context);
        notify();
    }

    bool has_open_layers() const override { return static_cast<bool>(menu_); }
    Element render(Context& context) override {
        return menu_ ? floating_menu(menu_, position_, context) : Element();
    }

private:
    Entity<PopupMenu> menu_;
    Point position_;
    Subscription dismissal_;
};

}  // namespace

void NativeMenu::init() {
    base::Root::register_plugin<FallbackMenuOverlay>();
}

NativeMenu& NativeMenu::menu_with(Item item) {
    entries_.push_back({std::move(item)});
    return *this;
}

NativeMenu& NativeMenu::submenu(SharedString title, NativeMenu items) {
    // The items move into a shared constant, so copies of this menu, such as the one show makes,
    // share their submenus.
    entries_.push_back({Item{std::move(title)}, std::make_shared<NativeMenu>(std::move(items))});
    return *this;
}

NativeMenu& NativeMenu::separator() {
    entries_.emplace_back();
    return *this;
}

// Calls itself for submenus, so they may nest to any depth. The order of the entries becomes the
// order of the rows.
void NativeMenu::fill(PopupMenu& popup, Context& context) const {
    for (const auto& [item, submenu] : entries_) {
        if (!item) {
            popup.separator();
            continue;
        }
        auto row = PopupMenuItem(item->title).action(item->action).disabled(item->disabled).icon(item->icon);
        if (item->checked)
            row.checked(true);
        if (submenu)
            popup.submenu(std::move(row), [&](PopupMenu& inner) { submenu->fill(inner, context); }, context);
        else
            popup.item(std::move(row));
    }
}

void NativeMenu::show(Point position, Context& context) const {
    // Works on a copy, as the caller's menu may be gone when the deferred call runs.
    context.defer([self = *this, position](Context& context) {
        const auto root = base::Root::of(context);
        auto menu = MenuBuilder([&](PopupMenu& popup) { self.fill(popup, context); }).build(context);
        if (root && !menu->empty())
            root->plugin<FallbackMenuOverlay>().weak().update(&FallbackMenuOverlay::open, menu, position,
                                                              context);
    });
}

}  // namespace quorbin::tamsi
