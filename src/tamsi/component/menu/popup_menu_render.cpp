/*
 * Draws a menu from its items and options, and connects keys and pointer to the methods that
 * change its state. render makes the focusable box around item_list, which lays out the rows that
 * render_item builds. A row reports hover and clicks by its index into items_, so that index must
 * match the item drawn. The highlighted row also carries its submenu, which is a view of its own
 * and renders the same way.
 */
#include "platform/element/deferred.h"
#include "platform/ui.h"
#include "platform/window/accessibility.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/base/scroll/scrollbar.h"
#include "tamsi/component/controls/kbd.h"
#include "tamsi/component/menu/menu_item.h"
#include "tamsi/component/menu/popup_menu.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::tamsi {
namespace {

// Separators and labels count too: 20 entries are shown in full, 21 scroll.
constexpr std::size_t most_items_without_scrolling = 20;
constexpr float largest_radius = 8;

Icon marker(IconName name) {
    return Icon(name).xsmall().text_color(theme().colors.muted_foreground);
}

/// Shows `submenu` beside `row`, on the other side if there is no room.
void attach_submenu(MenuItemElement& row, const Entity<PopupMenu>& submenu, float rem) {
    // The row's place is known only at prepaint, so the positioner shares this rectangle and reads
    // it live. It is larger than the row by a quarter and a half rem on alternate edges: 4 and 8
    // if a rem is 16.
    auto anchor = std::make_shared<Bounds>();
    row.on_prepaint(
        [anchor, rem](Bounds bounds) { *anchor = bounds.dilate({rem / 4, rem / 2, rem / 4, rem / 2}); });
    const auto side = is_right_to_left() ? base::PositionerSide::Left : base::PositionerSide::Right;
    base::Positioner positioner(base::RectangleAnchor{.side = side, .live = anchor});
    row.child(deferred(std::move(positioner).child(div().id("submenu").occlude().child(submenu)),
                       base::popup_priority));
}

}  // namespace

bool PopupMenu::scrolls() const {
    return options.scrollable || items_.size() > most_items_without_scrolling;
}

Element PopupMenu::render(Context& context) {
    // The flag is set on the first render whether or not the menu scrolls, so later renders leave
    // the user's scroll position alone.
    if (!std::exchange(has_been_shown_, true) && scrolls() && options.open_at_checked) {
        // Both no match and a match in the first row need no scrolling. With row 12 of 30 checked,
        // the list opens with row 12 at the top.
        if (auto checked = std::ranges::find_if(items_, &PopupMenuItem::is_checked);
            checked > items_.begin() && checked < items_.end())
            scroll_.scroll_to_item(checked - items_.begin(), ScrollStrategy::Top);
    }
    // The key context must be spelled as in init, or the bindings made there do not reach these
    // handlers.
    Div box =
        v_flex()
            .id("popup-menu")
            .role(Role::Menu)
            .aria_label(options.accessibility_label)
            .key_context("PopupMenu")
            .track_focus(focus_)
            .occlude()
            .refine_style(popover_style())
            .on_action<base::SelectUp>(context.listener(this, [this] { step(-1); }))
            .on_action<base::SelectDown>(context.listener(this, [this] { step(1); }))
            .on_action<base::SelectLeft>(
                context.listener(this, [this](Context& context) { move_sideways(Side::Left, context); }))
            .on_action<base::SelectRight>(
                context.listener(this, [this](Context& context) { move_sideways(Side::Right, context); }))
            .on_action<base::Confirm>(
                context.listener(this, [this](Context& context) { activate({}, context); }))
            .on_action<base::Cancel>(context.listener(this, &PopupMenu::dismiss))
            // The keys could not close a menu that Tab had left behind.
            .on_action<base::Tab>(context.listener(this, &PopupMenu::dismiss))
            .on_action<base::TabPrev>(context.listener(this, &PopupMenu::dismiss))
            .on_mouse_down_out(context.listener(this, &PopupMenu::pressed_outside))
            .on_prepaint(context.listener(this, &PopupMenu::record_bounds))
            .child(item_list(context));
    // Sits beside the list and not in it, so that it does not scroll away; the two are tied
    // together by scroll_.
    if (scrolls())
        box.child(base::Scrollbar(scroll_).axis(base::ScrollbarAxis::Vertical));
    return box;
}

Div PopupMenu::item_list(Context& context) {
    Div list =
        v_flex().id("items").p(0.25_rem).gap(0.125_rem).min_w(options.min_width).max_w(options.max_width);
    if (scrolls()) {
        // With a rem of 16 the first limit is 450, and in a window 600 high the second is 300, so
        // 300 holds. A max_height in the options replaces both.
        const float tallest = std::min(28.125f * context.rem_size(), context.viewport_size().height / 2);
        list.max_h(options.max_height.value_or(tallest)).overflow_y_scroll().track_scroll(scroll_);
    }

    // One row with an icon or a leading check gives every row the column, which keeps the labels
    // aligned.
    const bool icon_column = std::ranges::any_of(items_, [&](const PopupMenuItem& item) {
        return item.icon_ || (item.is_checked() && !options.check_at_end);
    });
    const auto actionable = std::ranges::count_if(items_, &PopupMenuItem::is_actionable);
    const bool ends_in_separator = !items_.empty() && items_.back().kind_ == PopupMenuItem::Kind::Separator;
    // The flag counts as 1 when subtracted. It is false for an empty menu, so the unsigned size
    // cannot wrap below zero.
    for (std::size_t index = 0, position = 0; index < items_.size() - ends_in_separator; ++index) {
        const PopupMenuItem& item = items_[index];
        MenuItemElement row = render_item(index, icon_column, context);
        // Positions skip labels and separators but include disabled rows: in label, Open,
        // separator, Save, the last is 2 of 2.
        if (item.is_actionable() && context.accessibility_active()) {
            row.role(Role::MenuItem)
                .aria_label(item.label_)
                .aria_disabled(item.disabled_)
                .aria_position_in_set(++position)
                .aria_size_of_set(actionable);
            // An item set to unchecked is announced as such, while one that was never given a
            // state is not announced as checkable.
            if (item.checked_)
                row.aria_toggled(*item.checked_ ? Toggled::True : Toggled::False);
        }
        list.child(std::move(row));
    }
    return list;
}

MenuItemElement PopupMenu::render_item(std::size_t index, bool icon_column, Context& context) {
    using enum PopupMenuItem::Kind;
    const PopupMenuItem& item = items_[index];
    const bool small = options.size == ControlSize::Small;
    // Labels and separators take part in hover as well, so that the pointer passing over one
    // clears the highlight.
    auto row = MenuItemElement(index)
                   .selected(selected_ == index)
                   .disabled(!item.is_selectable())
                   .danger(item.danger_)
                   .shrink(0)
                   .py(0_px)
                   .text_sm()
                   .on_hover(context.listener(this, [this, index](bool hovered, Context& context) {
                       hover_row(index, hovered, context);
                   }));
    // Returns before a click handler or content is added. The negative side margin cancels the
    // list's padding, so the line runs from edge to edge.
    if (item.kind_ == Separator)
        return std::move(row).p(0_px).my(0.125_rem).mx(-0.25_rem).border_b(2_px).border_color(
            theme().colors.border);

    // A theme radius of 12 is cut to 8, and to 4 in a small menu.
    row.min_h(small ? 1.25_rem : 1.625_rem)
        .rounded(std::min(theme().radius, largest_radius) / (small ? 2 : 1))
        .on_click(context.listener(this,
                                   [this, index](const ClickEvent& click, Context& context) {
                                       context.stop_propagation();
                                       context.prevent_default();
                                       // activate looks only at the selected row, and the keyboard
                                       // may have moved the highlight away from the one under the
                                       // pointer.
                                       select(index);
                                       activate(click, context);
                                   }))
        .child(icon_column ? render_icon(item) : Element())
        .child(row_content(item, context));
    // Matches open_submenu: as only one row is selected, at most one submenu of a menu shows.
    if (item.submenu_ && selected_ == index)
        attach_submenu(row, item.submenu_, context.rem_size());
    return row;
}

Element PopupMenu::row_content(const PopupMenuItem& item, Context& context) const {
    Div content = div().flex_row_dir().items_center().flex_auto().min_w(0_px).gap(0.75_rem);
    // The zero minimum width lets a long label shrink and be truncated instead of pushing the
    // marks and key hints out of the row.
    content.child(item.render_ ? div().flex_auto().child(item.render_(context))
                               : div().flex_auto().min_w(0_px).truncate().text_start().child(item.label_));
    if (item.is_link_ && options.show_link_icons)
        content.child(marker(IconName::ExternalLink));
    if (item.is_checked() && options.check_at_end)
        content.child(Icon(IconName::Check).xsmall());
    if (item.action_)
        content.child(render_key_binding(item.action_, context));
    if (item.submenu_)
        content.child(marker(is_right_to_left() ? IconName::ChevronLeft : IconName::ChevronRight));
    return content;
}

Element PopupMenu::render_icon(const PopupMenuItem& item) const {
    const bool shows_check = item.is_checked() && !options.check_at_end;
    // The item's own icon goes before the check. A row with neither gets a blank one, which holds
    // its place in the column.
    return div().shrink(0).text_xs().child(item.icon_.value_or(shows_check ? Icon(IconName::Check) : Icon()));
}

Element PopupMenu::render_key_binding(const AnyAction& action, const Context& context) const {
    auto hint = [](Kbd keys) { return Element(std::move(keys).bg(colors::transparent_white)); };
    // The first place with a binding for the action wins, from the most specific context to the
    // menu itself. Empty handles are skipped.
    for (const FocusHandle& place : {resolved_action_context(), trigger_focus_, previous_focus_, focus_}) {
        if (auto keys = place ? Kbd::binding_for_action_in(action, place, context) : std::nullopt)
            return hint(*keys);
    }
    // Failing that, the last binding found without any context is shown, or nothing at all.
    const auto anywhere = app().keymap().bindings_for(action, {});
    return anywhere.empty() ? Element() : hint(Kbd(anywhere.back().keystroke));
}

}  // namespace quorbin::tamsi
