#pragma once

#include "platform/element/click_event.h"
#include "platform/element/scroll_handle.h"
#include "platform/window/context.h"
#include "tamsi/component/controls/icon.h"

namespace quorbin {
class Div;
}

namespace quorbin::tamsi {

class MenuItemElement;
class PopupMenu;

/// Fills a new menu: `[](PopupMenu& menu) { menu.item(...).separator().item(...); }`, with or without the
/// context.
class MenuBuilder {
public:
    MenuBuilder() = default;
    template <typename F>
        requires(std::invocable<F&, PopupMenu&, Context&> || std::invocable<F&, PopupMenu&>) &&
                (!std::same_as<F, MenuBuilder>)
    MenuBuilder(F fill)
        : fill_([fill = std::move(fill)](PopupMenu& menu, Context& context) mutable {
              detail::call_with_some(fill, context, menu);
          }) {}

    /// An empty menu if there is no function.
    Entity<PopupMenu> build(Context& context) const;

private:
    std::function<void(PopupMenu&, Context&)> fill_;
};

/// One entry of a menu. If it has both a handler and an action, the action only gives the key hint.
class PopupMenuItem : public Fluent {
public:
    explicit PopupMenuItem(SharedString label) : label_(std::move(label)) {}
    /// A row whose content `render` makes. The label is for screen readers.
    static PopupMenuItem element(std::function<Element(Context&)> render, SharedString label = {});

    QUORBIN_BUILDER(icon, (std::optional<Icon> icon), self.icon_ = std::move(icon))
    /// Also makes it known to screen readers as something that can be checked.
    QUORBIN_BUILDER(checked, (bool checked), self.checked_ = checked)
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    QUORBIN_BUILDER(danger, (bool danger = true), self.danger_ = danger)
    /// Marks it as leading out of the program.
    QUORBIN_BUILDER(link, (), self.is_link_ = true)
    QUORBIN_BUILDER(on_click, (Handler<ClickEvent> handler), self.handler_ = std::move(handler))
    QUORBIN_BUILDER(action, (AnyAction action), self.action_ = std::move(action))

private:
    friend class PopupMenu;

    enum class Kind : std::uint8_t { Item, ElementItem, Submenu, Label, Separator };

    PopupMenuItem(Kind kind, SharedString label) : kind_(kind), label_(std::move(label)) {}

    bool is_actionable() const { return kind_ != Kind::Label && kind_ != Kind::Separator; }
    bool is_selectable() const { return is_actionable() && !disabled_; }
    bool is_checked() const { return checked_.value_or(false); }

    Kind kind_ = Kind::Item;
    SharedString label_;
    std::optional<Icon> icon_;
    std::optional<bool> checked_;
    bool disabled_ = false;
    bool danger_ = false;
    bool is_link_ = false;
    Handler<ClickEvent> handler_;
    AnyAction action_;
    std::function<Element(Context&)> render_;
    Entity<PopupMenu> submenu_;
};

struct PopupMenuOptions {
    Length min_width = 8_rem;
    Length max_width = 31.25_rem;
    /// Of a menu that scrolls. By default no more than half the window.
    std::optional<float> max_height;
    ControlSize size;
    /// A long menu scrolls anyway.
    bool scrollable = false;
    /// A long menu first shows its checked item at the top. A menu of commands, whose checks only mark the
    /// present state, opens at its first item instead.
    bool open_at_checked = true;
    /// Check marks go at the end of a row, not into the icon column.
    bool check_at_end = false;
    bool show_link_icons = true;
    SharedString accessibility_label;
    /// Gets the focus before an item's action is dispatched. A submenu takes its parent's.
    FocusHandle action_context;
};

/// A menu. Whoever opens it shows it, focuses it, and drops it when it emits `DismissEvent`.
class PopupMenu : public View {
public:
    /// Binds the keys of menus and of the menu bar.
    static void init();

    PopupMenuOptions options;

    PopupMenu& item(PopupMenuItem item);
    /// A heading that cannot be chosen.
    PopupMenu& label(SharedString text);
    /// Does nothing at the start, or after another.
    PopupMenu& separator();
    PopupMenu& submenu(PopupMenuItem heading, const MenuBuilder& builder, Context& context);

    bool empty() const { return items_.empty(); }
    std::optional<std::size_t> selected_index() const { return selected_; }
    const FocusHandle& focus_handle() const { return focus_; }
    const FocusHandle& previous_focus() const { return previous_focus_; }

    // These two reach the submenus that are there by then.
    /// Stands for the element that opened the menu, whose key bindings the hints show.
    void set_trigger_focus(const FocusHandle& handle);
    /// Gets the focus back.
    void set_previous_focus(const FocusHandle& handle);

    /// Highlights the first row that can be chosen, and takes the focus.
    void enter(Context& context);
    /// Closes this menu and those it lies in.
    void dismiss(Context& context);

    Element render(Context& context) override;

private:
    enum class Side { Left, Right };

    // popup_menu.cpp
    void activate(const ClickEvent& click, Context& context);
    FocusHandle resolved_action_context() const;
    /// The submenu of the highlighted row, which is the one that shows.
    Entity<PopupMenu> open_submenu() const;
    void select(std::optional<std::size_t> index);
    void step(int direction);
    void move_sideways(Side side, Context& context);
    void hover_row(std::size_t index, bool hovered, Context& context);
    void pressed_outside(const MouseDownEvent& press, Context& context);
    void record_bounds(Bounds bounds);

    // popup_menu_render.cpp
    bool scrolls() const;
    Div item_list(Context& context);
    MenuItemElement render_item(std::size_t index, bool icon_column, Context& context);
    Element row_content(const PopupMenuItem& item, Context& context) const;
    Element render_icon(const PopupMenuItem& item) const;
    Element render_key_binding(const AnyAction& action, const Context& context) const;

    std::vector<PopupMenuItem> items_;
    std::optional<std::size_t> selected_;
    FocusHandle focus_ = FocusHandle::create();
    FocusHandle previous_focus_;
    FocusHandle trigger_focus_;
    WeakEntity<PopupMenu> parent_;
    ScrollHandle scroll_;
    Bounds bounds_;
    /// Of its parent, as a submenu was last placed.
    Side side_ = Side::Right;
    bool has_been_shown_ = false;
};

}  // namespace quorbin::tamsi
