/*
 * Draws the rows of a list of choices and serves the list from one flat vector of texts, where
 * only the row of an index counts. A search just stores the query, which rows drawn afterwards can
 * use to mark their matches. Confirming and cancelling are passed on to the handlers in a deferred
 * call.
 */
#include "tamsi/component/list/searchable_list.h"

#include "platform/window/context.h"
#include "tamsi/component/controls/label.h"
#include "tamsi/component/input/field_style.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi::lists {

Element SearchableListItemElement::render(Context&) {
    const ThemeColor& colors = theme().colors;
    // Taken out here and applied after the defaults, the caller's style overrides them, but the
    // colours for a selected or disabled row are set later still and win over it.
    const Style own = std::exchange(style(), {});
    Elements label = std::exchange(child_list(), {});
    base_.h_flex()
        .relative()
        .rounded(theme().radius)
        .text_color(colors.foreground)
        .px(size_.pick(5_px, 1_px, 5_px, 7_px, 9_px))
        .py(size_.pick(0.25_rem, 0.25_rem, 0.125_rem, 0.25_rem, 0.5_rem))
        .text_size(field_text_size(size_))
        .gap_x(0.25_rem)
        .justify_between()
        .refine_style(own);
    if (selected_)
        base_.bg(theme().tokens.accent_background.background).text_color(colors.accent_foreground);
    else if (!disabled_)
        base_.hover(Style().bg(colors.accent_background.opacity(0.7f)).text_color(colors.accent_foreground));
    if (disabled_)
        base_.cursor(CursorStyle::NotAllowed).text_color(colors.muted_foreground);

    Div mark = div().flex_none().child(std::move(check_icon_).xsmall());
    if (!checked_)
        mark.invisible();
    // The label may shrink below the width of its text, so a long text is cut off instead of
    // pushing the mark out.
    return std::move(base_)
        .child(quorbin::h_flex().flex_1().min_w(0_px).overflow_hidden().children(std::move(label)))
        .child(std::move(mark));
}

Element SearchableListAdapter::render_item(IndexPath index, bool selected, Context&) {
    // With `chosen` at 2 in {"A", "B", "A"}, rows 0 and 2 are checked, since texts are compared
    // and not positions. `chosen` has to lie within `items`.
    const SharedString& title = items[index.row];
    return SearchableListItemElement(index.row)
        .with_size(size)
        .selected(selected)
        .checked(chosen && items[*chosen] == title)
        .child(div().min_w(0_px).truncate().child(highlight_query ? Element(highlight_matches(title, query_))
                                                                  : Element(title)));
}

Element SearchableListAdapter::render_empty(Context& context) {
    if (empty_view)
        return empty_view(context);
    return h_flex()
        .justify_center()
        .py(1.5_rem)
        .text_color(theme().colors.muted_foreground.opacity(0.6f))
        .child(Icon(IconName::Inbox).size(28_px));
}

Task<> SearchableListAdapter::perform_search(std::string_view query, Context&) {
    // Copied, as the view need not outlive this call. With nothing to fetch or filter, the task is
    // done at once.
    query_ = query;
    return Task<>::ready();
}

void SearchableListAdapter::confirm(IndexPath index, bool, Context& context) {
    context.defer([handler = on_confirm, index](Context& context) { handler(index.row, context); });
}

void SearchableListAdapter::cancel(Context& context) {
    context.defer(on_cancel);
}

}  // namespace quorbin::tamsi::lists
