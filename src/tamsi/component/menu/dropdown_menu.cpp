/*
 * Joins buttons to popup menus. DropdownMenu wraps its button in a popover whose content is a
 * menu, built at the first draw after opening and kept in keyed state while the popover shows it.
 * DropdownButton sets a main button beside a caret, which is itself the button of a DropdownMenu,
 * and merges the look of both halves before it draws them.
 */
#include "tamsi/component/menu/dropdown_menu.h"

#include "platform/window/accessibility.h"
#include "tamsi/component/menu/popover.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {
namespace {

/// Lives as long as the popover's content is drawn, so that each opening gets a new menu.
struct OpenMenu {
    Entity<PopupMenu> menu;
    Subscription dismissal;
};

}  // namespace

Element DropdownMenu::render(Context& context) {
    // Derived from the button's id, so two such buttons in the same scope need different ids. It
    // keys both the popover and its OpenMenu.
    const ElementId id{"dropdown-menu", button_.interactivity().id};
    const FocusHandle trigger = button_.focus_handle(context);
    auto content = [id, trigger, builder = builder_](base::PopoverState& popover, Context& context) {
        auto& open = context.keyed_state<OpenMenu>(id);
        // The content is drawn again and again while open. Building, subscribing and focusing
        // happen on the first draw alone; otherwise each redraw would replace the menu and pull
        // the focus back to it.
        if (!open.menu) {
            open.menu = builder.build(context);
            open.menu.update([&](PopupMenu& menu) {
                menu.set_trigger_focus(trigger);
                // A menu whose builder named an action context is not given the popover's previous
                // focus.
                if (!menu.options.action_context)
                    menu.set_previous_focus(popover.previous_focus());
            });
            open.dismissal =
                popover.subscribe_in<DismissEvent>(context, open.menu, &base::PopoverState::dismiss);
            context.focus(open.menu->focus_handle());
        }
        return Element(open.menu);
    };
    // The menu itself hears presses outside it, and knows where its submenus are.
    return Popover(id)
        .anchor(anchor_)
        .appearance(false)
        .dismiss_on_outside_press(false)
        .on_open_change(on_open_change_)
        .trigger(std::move(button_).track_focus(trigger))
        .content(content);
}

Element DropdownButton::render(Context& context) {
    constexpr ElementId group = "dropdown-button";
    // Read before take_look, so that the caret's outline follows what was set on this element and
    // not what comes from the main button.
    const bool caret_outlined = outline_;
    if (button_) {
        take_look(button_->look_like(*this));
        // A size set here wins over the main button's, and Medium serves if neither half decides.
        // A small main button thus gets a small caret.
        size_ = size_.value_or(button_->control_size());
        selected_ |= button_->is_selected();
    }
    auto joined = [&](Button half) {
        if (variant() == ButtonVariant::Subtle)
            half.hover_group(group);
        // Unlike the selection, a disabled main button does not carry over: its caret stays
        // usable. Disabling the whole disables both halves.
        const bool disabled = disabled_ || half.is_disabled();
        return std::move(half)
            .with_size(size_.value_or(ControlSize::Medium))
            .selected(selected_)
            .disabled(disabled);
    };

    Div row = div().id(id_).group(group).flex_row_dir().items_center().refine_style(style());
    if (button_)
        row.child(joined(std::move(*button_)).rounded_corners({.top_end = false, .bottom_end = false}));
    if (menu_) {
        // Outlives the frame, so that the caret can report whether it is expanded. The handler
        // below keeps it up to date.
        bool& open = context.keyed_state<bool>(id_);
        auto caret = joined(Button("popup"))
                         .look_like(*this)
                         .outline(caret_outlined)
                         .dropdown_caret()
                         .aria_expanded(open)
                         .accessibility_label(caret_label_.empty()
                                                  ? SharedString(translate("DropdownButton.more_options"))
                                                  : caret_label_)
                         .rounded_corners({.top_start = false, .bottom_start = false})
                         .bordered_sides({.start = false});
        row.child(DropdownMenu(std::move(caret), *menu_, anchor_).on_open_change([&open](bool is_open) {
            open = is_open;
        }));
    }
    return row;
}

}  // namespace quorbin::tamsi
