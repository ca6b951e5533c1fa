/*
 * Dresses a base tree with context menus, a scrollbar and a bounce. Each render makes one `Rows`
 * object that the row callback and the keyboard action share: drawing the selected row stores its
 * menu trigger there, and `ShowContextMenu` opens it. The bounce and the scrollbar both work on
 * the scroll handle of the tree's state.
 */
#include "tamsi/component/list/tree.h"

#include "platform/window/context.h"
#include "tamsi/base/controls/tree/tree.h"
#include "tamsi/base/scroll/scroll_bounce.h"
#include "tamsi/component/menu/context_menu.h"
#include "tamsi/component/scroll/scrollable.h"

namespace quorbin::tamsi {

namespace {

/// What the rows of one frame share.
struct Rows {
    WeakEntity<base::TreeState> state;
    Tree::RowRenderer render_row;
    Tree::RowMenuBuilder build_menu;
    /// That of the selected row, if it is in view.
    std::optional<ContextMenuTrigger> selected_menu;

    Element render(std::size_t index, const base::TreeEntry& entry, base::TreeEntryState row,
                   Context& context) {
        // These are set after the caller's renderer has run, so the state of the tree decides
        // whether the row is disabled, selected or outlined.
        Div box = div().child(render_row(index, entry, row.selected, context)
                                  .disabled(entry.item.is_disabled())
                                  .selected(row.selected)
                                  .outlined(row.context_menu_target));
        ContextMenu with_menu(std::move(box), row_menu(index, entry.item.id()));
        if (row.selected)
            selected_menu = with_menu.trigger();
        return with_menu;
    }

    /// The items may have been replaced by the time it opens.
    MenuBuilder row_menu(std::size_t index, SharedString id) const {
        // The named captures are copies. With `[=]` alone the members would be reached through
        // `this`, and the builder would depend on the `Rows` object staying alive.
        return [=, state = state, build = build_menu](PopupMenu& menu, Context& context) {
            const auto tree = state.upgrade();
            if (!build || !tree || index >= tree->entries().size())
                return;
            const base::TreeEntry entry = tree->entries()[index];
            // If row 4 now holds another item, the ids differ and nothing is built; with only 3
            // rows left, the check above has already returned.
            if (entry.item.id() == id && !entry.item.is_disabled())
                build(index, entry, menu, context);
        };
    }
};

}  // namespace

Element Tree::render(Context&) {
    // Made anew for each render, so `selected_menu` stays empty when the selected row is out of
    // view.
    const auto rows = std::make_shared<Rows>();
    rows->state = state_.weak();
    rows->render_row = std::move(render_row_);
    rows->build_menu = std::move(build_menu_);

    auto open_selected_menu = [rows](Context& context) {
        // Without a selected row in view, or when its menu does not open, the action goes on to
        // the elements around the tree.
        if (!rows->selected_menu || !rows->selected_menu->open_from_keyboard(context))
            context.propagate();
    };
    // The list scrolls only inside a height of its own: unbounded, it grows as high as all its rows.
    auto tree = base::Tree(state_)
                    .size_full()
                    .aria_label(aria_label_)
                    .list_style(Style().grow().size_full())
                    .item(std::bind_front(&Rows::render, rows));
    return div()
        .id({"tree", state_.id()})
        .size_full()
        .relative()
        .on_action<ShowContextMenu>(open_selected_menu)
        .child(base::ScrollBounce("tree-scroll-bounce", state_->scroll_handle(), std::move(tree))
                   .bounce(bounce_))
        .refine_style(style())
        .child(scrollbar_layer(state_->scroll_handle()));
}

}  // namespace quorbin::tamsi
