/*
 * Runs a drop-down choice: a trigger that shows the chosen text and a popup that lists the texts.
 * The state shares one adapter with its list; the adapter holds the choice and calls back to
 * `choose` or `close_to_trigger`. Opening and closing go through `set_open`, which resets the
 * popup's side, heights, query and highlight. Each render first hands the current options to the
 * list and the adapter, then builds the trigger and, if open, the popup.
 */
#include "tamsi/component/list/select.h"

#include "platform/window/context.h"
#include "tamsi/base/controls/select.h"
#include "tamsi/component/input/field_style.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {

using lists::ListState;

Element Select::render(Context&) {
    // The style set on the element refines the one in the options. The options then move into the
    // state, so an element is good for one render.
    options_.style.refine(style());
    state_.update([&](SelectState& select) { select.options_ = std::move(options_); });
    return state_;
}

SelectState::SelectState(std::vector<SharedString> items, std::optional<std::size_t> selected,
                         Context& context)
    : choices_(std::make_shared<lists::SearchableListAdapter>(std::move(items))),
      list_(make_entity<ListState>(choices_, context)) {
    choices_->on_confirm = context.listener(this, &SelectState::choose);
    choices_->on_cancel = context.listener(this, &SelectState::close_to_trigger);
    list_.update([](ListState& list) { list.reset_on_cancel = false; });
    // Focus can leave from each of the three, and `on_blur` finds out whether it went to another
    // of them.
    for (const FocusHandle& handle : {list_->focus_handle(), list_->query_focus_handle(), focus_})
        keep(context.on_blur(handle, context.listener(this, &SelectState::on_blur)));
    set_selected_index(selected);
}

std::optional<SharedString> SelectState::selected_value() const {
    return choices_->chosen.transform([&](std::size_t row) { return choices_->items[row]; });
}

void SelectState::set_selected_index(std::optional<std::size_t> row) {
    // An unset optional compares less than any number, so it passes through unset. With 3 items,
    // row 2 is kept and row 3 becomes unset.
    choices_->chosen = row < choices_->items.size() ? row : std::nullopt;
    highlight_choice();
    notify();
}

void SelectState::highlight_choice() {
    list_.update(&ListState::set_selected_index,
                 choices_->chosen.transform([](std::size_t row) { return base::IndexPath{.row = row}; }));
}

void SelectState::set_open(bool open, Context& context) {
    // Repeated calls stop here, so closing emits one `DismissEvent` even if the focus change that
    // follows reports a blur and asks to close again.
    if (open == is_open())
        return;
    open_token_ = open ? base::GlobalState::register_deferred_popover() : nullptr;
    // The side and the shortened height belong to one opening, and so do the heights below that
    // they were worked out from.
    menu_side_ = {};
    list_.update([](ListState& list) { *list.items_height = {}; });
    clear_query_and_restore_cursor(context);
    if (!open)
        emit(DismissEvent{});
    notify();
}

void SelectState::clear_query_and_restore_cursor(Context& context) {
    list_.update([&](ListState& list) {
        if (!list.query().empty())
            list.set_query("", context);
    });
    highlight_choice();
}

void SelectState::choose(std::size_t row, Context& context) {
    const auto& items = choices_->items;
    // The first row with the same text becomes the choice: row 2 of {"A", "B", "A"} is stored as
    // 0. The search cannot come up empty, as `row` itself matches.
    set_selected_index(static_cast<std::size_t>(std::ranges::find(items, items[row]) - items.begin()));
    // Sent before closing, so the value goes out ahead of `DismissEvent`.
    emit(SelectEvent{selected_value()});
    close_to_trigger(context);
}

void SelectState::clean(Context& context) {
    // The button sits inside the trigger, whose own click would otherwise open the list.
    context.stop_propagation();
    set_selected_index(std::nullopt);
    emit(SelectEvent{});
}

void SelectState::toggle_menu(Context& context) {
    context.stop_propagation();
    // Opens first and then moves the focus, so that the blur of the trigger finds the list focused
    // and leaves it open.
    set_open(true, context);
    context.focus(list_->entry_focus_handle());
}

void SelectState::close_to_trigger(Context& context) {
    set_open(false, context);
    context.focus(focus_);
}

void SelectState::on_blur(Context& context) {
    // Moving between the trigger and the list keeps it open. Focus that went elsewhere is not
    // pulled back to the trigger, unlike in `close_to_trigger`.
    if (!list_->is_focused(context) && !focus_.is_focused(context))
        set_open(false, context);
}

std::string SelectState::display_text() const {
    if (const auto value = selected_value())
        return std::string(options_.title_prefix).append(*value);
    return std::string(options_.placeholder ? std::string_view(*options_.placeholder)
                                            : translate("Select.placeholder"));
}

Element SelectState::render(Context& context) {
    list_.update([&](ListState& list) { list.searchable = options_.searchable; });
    choices_->size = options_.size;
    choices_->highlight_query = options_.highlight_query;
    choices_->empty_view = options_.empty_view;

    Div wrapper = div()
                      .relative()
                      .on_prepaint([bounds = bounds_](Bounds now) { *bounds = now; })
                      .child(render_trigger(context));
    if (is_open())
        wrapper.child(render_popup(context));
    return base::Select({"select", entity_id()})
        .open(is_open())
        .disabled(options_.disabled)
        .aria_label(options_.accessible_label)
        .aria_value(display_text())
        .focus_handle(focus_)
        .content_focus_handle(list_->entry_focus_handle())
        .on_open_change(context.listener(this, &SelectState::set_open))
        .size_full()
        .child(std::move(wrapper));
}

Element SelectState::render_trigger(Context& context) {
    const ThemeColor& colors = theme().colors;
    // The border is there from the start, though transparent, so colouring it later does not shift
    // the content.
    Div trigger = h_flex()
                      .id("input")
                      .relative()
                      .justify_between()
                      .border()
                      .border_color(theme().transparent)
                      .refine_style(single_line_field(options_.size));
    if (options_.appearance) {
        const FieldColors field = input_style(options_.disabled);
        trigger.bg(field.background)
            .text_color(field.text)
            .border_color(colors.input_border)
            .rounded(theme().radius);
        if (options_.disabled)
            trigger.opacity(0.5f);
    }
    // Applied after the field look, so the caller's style wins; the focus colour below is set
    // later and wins over both.
    trigger.refine_style(options_.style);
    // While the list is open, a press on the trigger lies outside the popup and closes it through
    // `on_mouse_down_out`.
    if (!is_open() && !options_.disabled)
        trigger.on_click(context.listener(this, &SelectState::toggle_menu));

    Div title = div().id("title").flex_1().min_w(0_px).truncate().child(display_text());
    if (options_.disabled || !choices_->chosen)
        title.text_color(colors.muted_foreground);
    trigger.child(div()
                      .id("inner")
                      .flex_row_dir()
                      .items_center()
                      .w_full()
                      .min_w(0_px)
                      .overflow_hidden()
                      .gap(0.25_rem)
                      .child(std::move(title))
                      .child(render_trigger_end(context)));

    // Opening moves the focus into the list, so being open has to count like focus on the trigger.
    if (options_.appearance && (is_open() || (focus_.is_focused(context) && !options_.disabled))) {
        trigger.border_color(colors.ring);
        if (options_.focus_ring)
            focus_style_in(trigger, context);
    }
    return trigger;
}

Element SelectState::render_trigger_end(Context& context) {
    if (options_.cleanable && choices_->chosen)
        return clear_button()
            .disabled(options_.disabled)
            .on_click(context.listener(this, &SelectState::clean));
    return options_.icon.value_or(caret(options_.size)).text_color(theme().colors.muted_foreground);
}

Element SelectState::render_popup(Context& context) {
    // `record_heights` gives `MenuSide` the height that it shortens; without it `last_height`
    // stays unset and nothing is fitted. Until a fitting, the maximum is `menu_max_h`.
    const lists::ListOptions list_options{
        .paddings = EdgeLengths::all(4_px),
        .size = options_.size,
        .max_height = menu_side_.items_max_h(options_.menu_max_h),
        .search_placeholder = options_.search_placeholder,
        .record_heights = true,
        .keep_first_height = menu_side_.is_above(),
        .overscroll_bounce = options_.overscroll_bounce,
    };
    auto dismiss = [this](Context& context) {
        context.stop_propagation();
        close_to_trigger(context);
    };
    Div content = v_flex()
                      .occlude()
                      .refine_style(popover_style())
                      .w(options_.menu_width.value_or(bounds_->width()))
                      .on_mouse_down_out(context.listener(this, dismiss))
                      .child(lists::List(list_, list_options));
    return menu_side_.menu_popup({"select-popup", entity_id()}, *bounds_, list_->items_height,
                                 std::move(content));
}

}  // namespace quorbin::tamsi
