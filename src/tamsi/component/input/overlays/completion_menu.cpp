/*
 * Turns an editor's completion state into a caret menu with a panel of documentation. The
 * constructor takes what drawing needs from the editor, and the drawing methods work from that,
 * while choosing a row reads the caret afresh. Ranges from the highlighter pass through a filter
 * before they style a label. Whether the two panels stand side by side or one above the other
 * depends on the room to the right of the menu.
 */
#include "tamsi/component/input/overlays/completion_menu.h"

#include "platform/window/context.h"
#include "support/utf8.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/component/controls/label.h"
#include "tamsi/component/input/overlays/popovers.h"
#include "tamsi/component/menu/menu_item.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

using namespace base::input;

CompletionMenu::CompletionMenu(const Entity<InputBaseState>& editor) : CaretMenu(editor) {
    const EditorExtras& extras = extras_of(*editor);
    items_ = extras.menu_content.completions.items;
    query_ = extras.menu_content.query;
    // Without a recorded trigger, the caret at the time of building counts as the start of the
    // word.
    anchor_ = extras.menu_content.trigger_offset.value_or(editor->cursor());
    highlight_ = extras.lsp.completion_highlighter;
    width_ = extras.lsp.completion_menu_width;
}

// The minimum keeps the range in order if the caret has moved in front of the anchor. With the
// anchor at 10, a caret at 14 replaces {10, 14}, and one at 7 gives the empty range {7, 7}.
void CompletionMenu::choose(InputBaseState& editor, std::size_t row) const {
    // Up to where the caret is now: typing may have gone on while newer items are awaited.
    insert_completion(editor, items_[row], {std::min(anchor_, editor.cursor()), editor.cursor()});
}

void CompletionMenu::dismiss(InputBaseState& editor) const {
    dismiss_completion_overlay(editor);
}

std::size_t CompletionMenu::widest_row() const {
    // Label and detail share one row, so their sizes are added. A missing detail counts as 0.
    return last_longest(items_, [](const lsp::CompletionItem& item) {
        return item.label.size() + (item.detail ? item.detail->size() : 0);
    });
}

Element CompletionMenu::render_item(base::IndexPath index, bool selected, Context&) {
    const lsp::CompletionItem& item = items_[index.row];
    std::vector<Highlight> matches;
    for (const Range range : retained_highlight_ranges(item.label, highlight_(query_, item)))
        matches.push_back({range, {.color = theme().colors.list_highlight_foreground}});

    // The label stays whole; a detail longer than the room left beside it, such as a citation's title and
    // authors, ends in an ellipsis instead of at the menu's edge.
    Div content = h_flex().w_full().gap(0.75_rem).justify_between().whitespace_nowrap().child(
        div().flex_none().child(StyledText(item.label).with_highlights(std::move(matches))));
    if (item.detail)
        content.child(Label(*item.detail).text_color(theme().colors.muted_foreground).min_w(0_px).truncate());
    if (item.deprecated)
        content.line_through({.thickness = 1});
    return MenuItemElement(index.row)
        .selected(selected)
        .text_sm()
        .px(0.5_rem)
        .py(0_px)
        .h(1.625_rem)
        .mb(0.125_rem)
        .rounded(theme().radius)
        .child(std::move(content));
}

Div CompletionMenu::render_panels(const Entity<lists::ListState>& list, float x, Context& context) const {
    constexpr float gap = 4;
    const float window_width = context.viewport_size().width;
    // Each panel is reckoned as one `width_` and one gap. With `width_` 300 and x 500 the two
    // reach to 1108, so they are stacked in a window 1000 wide and side by side in one 1200 wide.
    const bool stacked = x + 2 * (width_ + gap) > window_width;
    // A long name keeps a short detail beside it whole, such as a label's number; only a longer one, such as
    // a citation's title, is cut. The room of the documentation beside it stays.
    constexpr float widest_share = 1.5f;
    float widest = widest_share * width_;
    // One documented item anywhere in the list is enough to narrow the menu, so its limit does not
    // jump as the selection moves. With `width_` 300, x 500 and a window 1200 wide, 392 is left,
    // and the limit falls from 450 to 392.
    if (!stacked &&
        std::ranges::any_of(items_, [](const auto& item) { return item.documentation.has_value(); }))
        widest = std::max(width_, std::min(widest, window_width - x - width_ - 2 * gap));
    Div panels = (stacked ? v_flex() : h_flex())
                     .items_start()
                     .gap(gap)
                     .child(editor_popover("completion-menu")
                                .text_sm()
                                .pb(0.125_rem)
                                .min_w(120_px)
                                .max_w(std::min(window_width, widest))
                                .child(lists::List(list).max_h(240_px)));

    const auto selected = list->selected_index();
    if (!selected || !items_[selected->row].documentation)
        return panels;
    std::string_view text = items_[selected->row].documentation->value;
    // Stacked, only the first line is shown. Text without a line break stays whole, because substr
    // cuts the npos that find returns down to the text's length.
    if (stacked)
        text = text.substr(0, text.find('\n'));
    return std::move(panels).child(editor_popover("completion-documentation")
                                       .text_sm()
                                       .w(width_)
                                       .px(0.5_rem)
                                       .child(render_markdown("doc", SharedString(text))));
}

std::vector<Range> retained_highlight_ranges(std::string_view label, std::vector<Range> ranges) {
    // This must come before the joining, where a range that runs past the label would stretch a
    // good neighbour. The comparisons stand first, so the boundary tests only get offsets within
    // the label.
    std::erase_if(ranges, [&](Range range) {
        return range.start >= range.end || range.end > label.size() ||
               !utf8::is_boundary(label, range.start) || !utf8::is_boundary(label, range.end);
    });
    std::ranges::sort(ranges, {}, &Range::start);
    std::vector<Range> joined;
    for (const Range range : ranges) {
        // Sorting by start makes it enough to look at the last joined range. The maximum matters
        // when one range lies inside another: {1, 6}, {2, 4} and {6, 8} become {1, 8}.
        if (!joined.empty() && range.start <= joined.back().end)
            joined.back().end = std::max(joined.back().end, range.end);
        else
            joined.push_back(range);
    }
    return joined;
}

}  // namespace quorbin::tamsi
