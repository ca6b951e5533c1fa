/*
 * Fills menus and runs them: highlighting, keys, pointer and closing. The index in selected_
 * steers the rest, since a submenu shows only while its heading is highlighted, so clearing the
 * index also hides what hangs below. Keys, hover and clicks change it through select, and activate
 * then acts on whatever row it names. A heading's item owns its submenu, which refers back to its
 * parent weakly. Along that link the focus returns, the action context is looked up, and dismissal
 * runs outward to the outermost menu.
 */
#include "tamsi/component/menu/popup_menu.h"

#include "platform/window/app.h"
#include "tamsi/base/actions.h"
#include "tamsi/component/window/window_state.h"

namespace quorbin::tamsi {

Entity<PopupMenu> MenuBuilder::build(Context& context) const {
    auto menu = make_entity<PopupMenu>();
    if (fill_)
        menu.update(fill_, context);
    return menu;
}

PopupMenuItem PopupMenuItem::element(std::function<Element(Context&)> render, SharedString label) {
    PopupMenuItem item(Kind::ElementItem, std::move(label));
    item.render_ = std::move(render);
    return item;
}

void PopupMenu::init() {
    app().bind_keys({
        {"escape", base::Cancel{}, "AppMenuBar"},
        {"left", base::SelectLeft{}, "AppMenuBar"},
        {"right", base::SelectRight{}, "AppMenuBar"},
        {"enter", base::Confirm{}, "PopupMenu"},
        {"escape", base::Cancel{}, "PopupMenu"},
        {"up", base::SelectUp{}, "PopupMenu"},
        {"down", base::SelectDown{}, "PopupMenu"},
        {"left", base::SelectLeft{}, "PopupMenu"},
        {"right", base::SelectRight{}, "PopupMenu"},
    });
}

PopupMenu& PopupMenu::item(PopupMenuItem item) {
    items_.push_back(std::move(item));
    return *this;
}

PopupMenu& PopupMenu::label(SharedString text) {
    return item({PopupMenuItem::Kind::Label, std::move(text)});
}

PopupMenu& PopupMenu::separator() {
    // A separator at the end is accepted, as more items may follow; item_list leaves it out when
    // drawing.
    if (items_.empty() || items_.back().kind_ == PopupMenuItem::Kind::Separator)
        return *this;
    return item({PopupMenuItem::Kind::Separator, {}});
}

PopupMenu& PopupMenu::submenu(PopupMenuItem heading, const MenuBuilder& builder, Context& context) {
    heading.kind_ = PopupMenuItem::Kind::Submenu;
    heading.submenu_ = builder.build(context);
    heading.submenu_.update([&](PopupMenu& child) {
        // Weak, because this menu already owns the child through its item, and strong links both
        // ways would keep both alive.
        child.parent_ = weak_from(this);
        if (child.options.accessibility_label.empty())
            child.options.accessibility_label = heading.label_;
    });
    return item(std::move(heading));
}

void PopupMenu::set_trigger_focus(const FocusHandle& handle) {
    trigger_focus_ = handle;
    for (const PopupMenuItem& item : items_)
        item.submenu_.weak().update(&PopupMenu::set_trigger_focus, handle);
}

void PopupMenu::set_previous_focus(const FocusHandle& handle) {
    previous_focus_ = handle;
    for (const PopupMenuItem& item : items_)
        item.submenu_.weak().update(&PopupMenu::set_previous_focus, handle);
}

FocusHandle PopupMenu::resolved_action_context() const {
    // Climbs until a menu has a context of its own or has no parent, so the result can be an empty
    // handle.
    return options.action_context || !parent_ ? options.action_context
                                              : parent_.upgrade()->resolved_action_context();
}

void PopupMenu::activate(const ClickEvent& click, Context& context) {
    // Enter may come with nothing highlighted, and a click selects its row without asking whether
    // it can be chosen.
    if (!selected_ || !items_[*selected_].is_selectable())
        return;
    const PopupMenuItem& item = items_[*selected_];
    if (item.submenu_)
        return item.submenu_.update(&PopupMenu::enter, context);

    if (item.handler_) {
        item.handler_(click, context);
    } else if (item.action_) {
        // The focus has to move before the dispatch, so that the action starts from there and not
        // from the menu.
        if (const FocusHandle target = resolved_action_context())
            context.focus(target);
        context.dispatch_action(item.action_);
    }
    dismiss(context);
}

void PopupMenu::dismiss(Context& context) {
    select(std::nullopt);
    emit(DismissEvent{});
    const FocusHandle& restore = previous_focus_ ? previous_focus_ : options.action_context;
    // Focus that a handler or an action has meanwhile put outside this menu is left where it is.
    if (restore && (!context.focused() || focus_.contains_focused(context)))
        context.focus(restore);
    // An item may have opened a dialog, which would give the focus back to a menu that is gone by then.
    WindowState::find(context).weak().update(&WindowState::redirect_focus_return, focus_, restore);
    parent_.update(&PopupMenu::dismiss, context);
}

Entity<PopupMenu> PopupMenu::open_submenu() const {
    return selected_ ? items_[*selected_].submenu_ : Entity<PopupMenu>();
}

void PopupMenu::select(std::optional<std::size_t> index) {
    if (std::exchange(selected_, index) != index)
        notify();
}

void PopupMenu::enter(Context& context) {
    select(std::nullopt);
    step(1);
    context.focus(focus_);
}

void PopupMenu::step(int direction) {
    const auto count = std::ssize(items_);
    // With no selection it starts just outside the list: of 4 rows, down goes from -1 to 0, and up
    // from 4 to 3.
    auto index = selected_ ? static_cast<std::ptrdiff_t>(*selected_) : direction > 0 ? -1 : count;
    for (std::ptrdiff_t tried = 0; tried < count; ++tried) {
        // Adding count keeps the left side from going negative: up from row 0 of 4 gives (0 - 1 +
        // 4) % 4 = 3. An empty menu never gets here, and if no row can be chosen the selection
        // stays as it was.
        index = (index + direction + count) % count;
        if (items_[index].is_selectable()) {
            select(index);
            return scroll_.scroll_to_item(index);
        }
    }
}

void PopupMenu::move_sideways(Side side, Context& context) {
    const auto submenu = open_submenu();
    if (submenu && submenu->side_ == side)
        return submenu.update(&PopupMenu::enter, context);
    if (submenu)
        submenu.update(&PopupMenu::select, std::nullopt);

    // Going back keeps the parent's highlight, so this submenu stays visible without one. Only an
    // outermost menu with no submenu open passes the key on.
    if (const auto parent = parent_.upgrade(); parent && side != side_) {
        select(std::nullopt);
        context.focus(parent->focus_);
    } else if (!parent && !submenu) {
        context.propagate();
    }
}

void PopupMenu::hover_row(std::size_t index, bool hovered, Context& context) {
    if (!hovered) {
        // A submenu stays open so that the pointer can travel into it.
        if (selected_ == index && !open_submenu() && !context.last_input_was_keyboard())
            select(std::nullopt);
        return;
    }
    // Selecting another row hides the open submenu, so focus inside it must be brought back here
    // first.
    if (const auto submenu = open_submenu();
        submenu && selected_ != index && submenu->focus_.contains_focused(context))
        context.focus(focus_);
    select(items_[index].is_selectable() ? std::optional(index) : std::nullopt);
}

void PopupMenu::pressed_outside(const MouseDownEvent& press, Context& context) {
    // The innermost menu that shows decides for the whole chain.
    if (open_submenu())
        return;
    for (auto outer = parent_.upgrade(); outer; outer = outer->parent_.upgrade()) {
        if (outer->bounds_.contains(press.position))
            return;
    }
    dismiss(context);
}

void PopupMenu::record_bounds(Bounds bounds) {
    bounds_ = bounds;
    // Tells move_sideways which key enters and which leaves. With the parent's centre at 200 and
    // this one's at 80 it is Left; equal centres count as Right.
    if (const auto parent = parent_.upgrade())
        side_ = bounds.center().x < parent->bounds_.center().x ? Side::Left : Side::Right;
}

}  // namespace quorbin::tamsi
