/*
 * Copies the editor's code actions when the menu is built and offers them as rows at the caret.
 * Each override uses the row number as a direct index into that copy, whether to draw a title, to
 * measure it or to perform the action. Performing and dismissing are handed on to the editor's own
 * functions, so nothing here changes the list.
 */
#include "tamsi/component/input/overlays/code_action_menu.h"

#include "platform/window/context.h"
#include "tamsi/base/input/features/code_actions.h"
#include "tamsi/component/input/overlays/popovers.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

using namespace base::input;

CodeActionMenu::CodeActionMenu(const Entity<InputBaseState>& editor)
    : CaretMenu(editor), items_(extras_of(*editor).menu_content.code_actions.items) {}

void CodeActionMenu::choose(InputBaseState& editor, std::size_t row) const {
    perform_code_action(editor, items_[row]);
}

void CodeActionMenu::dismiss(InputBaseState& editor) const {
    dismiss_code_action_overlay(editor);
}

std::size_t CodeActionMenu::widest_row() const {
    // Compares titles by their size, not by their drawn width, so the row found is an estimate.
    return last_longest(items_, [](const CodeActionItem& item) { return item.action.title.size(); });
}

Element CodeActionMenu::render_item(base::IndexPath index, bool selected, Context&) {
    Div row = h_flex()
                  .id(index.row)
                  .p(0.25_rem)
                  .text_xs()
                  .line_height(relative(1))
                  .whitespace_nowrap()
                  .rounded(theme().radius / 2)
                  .child(items_[index.row].action.title);
    if (selected)
        return std::move(row)
            .bg(theme().tokens.accent_background.background)
            .text_color(theme().colors.accent_foreground);
    // Only an unselected row gets the hover background, so the selected one keeps its accent
    // colours under the pointer.
    return std::move(row).hover(Style().bg(theme().colors.accent_background.opacity(0.8f)));
}

Div CodeActionMenu::render_panels(const Entity<lists::ListState>& list, float, Context& context) const {
    // A window 250 wide limits the menu to 250, one 1000 wide to 320.
    return div().flex().child(editor_popover("code-action-menu")
                                  .min_w(120_px)
                                  .max_w(std::min(context.viewport_size().width, 320.0f))
                                  .child(lists::List(list).max_h(480_px)));
}

}  // namespace quorbin::tamsi
