/*
 * Turns the options and state of a list and the items of its delegate into elements. List::render
 * hands its options to the lasting ListState, whose own render first measures the rows and then
 * builds the key actions, the search row and the scrolling area. The virtual list calls back into
 * render_rows for the positions it needs, and render_row wraps each of the delegate's elements
 * with selection, accessibility and clicks. prepare_rows has to run first, because the other steps
 * read the rows_ it prepares.
 */
#include "tamsi/base/input/state.h"
#include "tamsi/base/scroll/scroll_bounce.h"
#include "tamsi/base/scroll/scrollbar.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/list/list_state.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi::lists {

Element List::render(Context&) {
    LayoutStyle& layout = style().layout;
    // Padding and maximum height belong to the area of the rows. They are taken out of the style
    // so that refine_style below does not apply them to the outer box as well.
    options_.paddings.refine(std::exchange(layout.padding, {}));
    if (layout.max_size.height)
        options_.max_height = std::exchange(layout.max_size.height, {});
    state_.update([&](ListState& list) {
        // A popup that was shortened to fit must still show the selection.
        if (list.options.max_height != options_.max_height)
            list.scroll_to_selected_item();
        // This empties options_, so the comparison of the heights has to come before it.
        list.options = std::move(options_);
    });
    return div().id("list").size_full().refine_style(style()).child(state_);
}

Element ListState::render(Context& context) {
    prepare_rows(context);
    Div root = v_flex()
                   .id("list-state")
                   .key_context("List")
                   .role(Role::List)
                   .track_focus(focus_)
                   .size_full()
                   .relative()
                   .overflow_hidden()
                   .on_action<base::Cancel>(context.listener(this, &ListState::on_action_cancel))
                   .on_action<base::Confirm>(context.listener(this, &ListState::on_action_confirm))
                   .on_action<base::SelectDown>(context.listener(this, &ListState::on_action_select_next))
                   .on_action<base::SelectUp>(context.listener(this, &ListState::on_action_select_prev));
    if (searchable)
        root.child(render_query_row());
    // Only while a row is marked by a right click does a press outside the list need to clear the
    // mark.
    if (right_clicked_index_) {
        root.on_mouse_down_out(context.listener(this, [this] {
            right_clicked_index_.reset();
            notify();
        }));
    }
    return std::move(root).child(render_items(context));
}

void ListState::prepare_rows(Context& context) {
    std::vector<std::size_t> section_lengths;
    std::optional<IndexPath> sample;
    for (std::size_t section = 0; section < delegate_->section_count(); ++section) {
        section_lengths.push_back(delegate_->item_count(section));
        if (!sample && section_lengths.back() > 0)
            sample = IndexPath{section};
    }
    // An existing measure_index takes precedence over the first item found. With section lengths 0
    // and 3 and no valid measure_index, the first item of section 1 is measured; without items the
    // size stays zero.
    if (has_item(measure_index))
        sample = measure_index;
    const AvailableSize room =
        measure_whole_item ? AvailableSize::max_content() : AvailableSize::min_content();
    // No delegate draws section headers or footers, so those rows take no room.
    const MeasuredSizes sizes{
        .item = sample ? render_row(*sample, context).layout_as_root(room, context) : Size{},
    };
    rows_.prepare_if_needed(std::move(section_lengths), sizes);

    // Runs after the rows are prepared, since the position depends on the current sections. The
    // request is cleared even if its item is gone, so it is not tried again in later frames.
    if (const auto wanted = std::exchange(deferred_scroll_, {})) {
        if (const auto position = rows_.position_of(*wanted))
            scroll_handle_.scroll_to_item(*position);
    }
}

Element ListState::render_query_row() {
    // Compared first, so that rendering does not update the input each time.
    if (options.search_placeholder && *options.search_placeholder != query_input_->settings.placeholder)
        query_input_.update(&base::input::InputBaseState::set_placeholder, *options.search_placeholder);
    return div()
        .px(options.size.step() == ControlSize::Small ? 0.375_rem : 0.5_rem)
        .border_b()
        .border_color(theme().colors.border)
        .child(Input(query_input_)
                   .with_size(options.size)
                   .prefix(Icon(IconName::Search).text_color(theme().colors.muted_foreground))
                   .p(0_px)
                   .framed(false)
                   .clearable());
}

Element ListState::render_items(Context& context) {
    Div area = v_flex().grow().relative().size_full().overflow_hidden();
    if (options.record_heights) {
        // The callback runs after this function has returned, hence the copied handle to the
        // shared heights; what it records is there for the next render. The first positive height
        // is kept for good: after 0, 240 and 180, first_height is 240 and last_height is 180.
        area.on_prepaint([heights = items_height](Bounds bounds) {
            heights->last_height = bounds.height();
            if (!heights->first_height && bounds.height() > 0)
                heights->first_height = bounds.height();
        });
    }
    if (options.max_height)
        area.max_h(*options.max_height);
    // Keeps the area from shrinking when a search leaves fewer items than were shown at first.
    if (options.keep_first_height && items_height->first_height)
        area.min_h(*items_height->first_height);

    // Counts items alone, so sections that are all empty still get the delegate's empty view.
    if (rows_.total_items() == 0) {
        area.child(delegate_->render_empty(context));
    } else {
        auto rows = base::virtual_list(this, "virtual-list", rows_.entry_sizes(), &ListState::render_rows)
                        .paddings(options.paddings)
                        .track_scroll(scroll_handle_)
                        // The row measured for the sizes of the rows also gives the list its width.
                        .sample_size(rows_.measured_sizes().item)
                        .sizing(options.max_height ? base::VirtualListSizing::Content
                                                   : base::VirtualListSizing::Style);
        // Without a maximum height the rows fill the area. With one they are sized by their
        // content, so a short list stays short.
        if (!options.max_height)
            rows.size_full();
        area.child(base::ScrollBounce("list-scroll-bounce", scroll_handle_, std::move(rows))
                       .bounce(options.overscroll_bounce));
    }
    if (options.scrollbar_visible)
        area.child(base::Scrollbar(scroll_handle_).axis(base::ScrollbarAxis::Vertical).use_layout_bounds());
    return area;
}

Elements ListState::render_rows(Range positions, Context& context) {
    Elements rows;
    for (std::size_t position = positions.start; position < positions.end; ++position) {
        // Headers, footers and rows past the end are empty, so that each position keeps its size.
        const auto index = rows_.index_at(position);
        // The delegate may have lost items since rows_ was prepared, so the index is checked again
        // before an item is rendered.
        rows.push_back(index && has_item(*index) ? render_row(*index, context) : div());
    }
    return rows;
}

Element ListState::render_row(IndexPath index, Context& context) {
    const bool selected =
        selected_index_ && selected_index_->section == index.section && selected_index_->row == index.row;
    Div row = div()
                  .id({"list-item", to_string(index)})
                  .w_full()
                  .relative()
                  .overflow_hidden()
                  .child(delegate_->render_item(index, selected, context));
    // The sample row is rendered while rows_ is still being prepared, so its position may be
    // unknown. The fallback counts from one within the section: row 0 becomes 1.
    if (context.accessibility_active()) {
        row.role(Role::ListItem)
            .aria_position_in_set(rows_.item_position_of(index).value_or(index.row + 1))
            .aria_size_of_set(rows_.total_items())
            .aria_selected(selected)
            .aria_label(delegate_->accessible_label(index));
    }
    if (!selectable)
        return row;
    // The selection is set before confirming, because on_action_confirm reads it. It is set
    // directly, without the scroll request of set_selected_index, as a clicked row is already in
    // view. A click made by keyboard is never secondary.
    auto choose = [this, index](const ClickEvent& click, Context& context) {
        right_clicked_index_.reset();
        selected_index_ = index;
        on_action_confirm({.secondary = !click.is_keyboard() && click.modifiers.secondary()}, context);
    };
    // A right click marks the row without selecting or confirming it.
    auto mark = [this, index] {
        right_clicked_index_ = index;
        notify();
    };
    return std::move(row)
        .on_click(context.listener(this, choose))
        .on_mouse_down(MouseButton::Right, context.listener(this, mark));
}

}  // namespace quorbin::tamsi::lists
