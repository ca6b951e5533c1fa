#pragma once

#include "tamsi/base/controls/tree/tree_state.h"
#include "tamsi/component/list/list_item.h"
#include "tamsi/component/menu/popup_menu.h"

namespace quorbin::tamsi {

/// The rows of a `TreeState` as list items, with a scrollbar and context menus.
class Tree : public WithStyle {
public:
    /// Draws the content of a row, with its indentation and its marker. The tree adds the row's state.
    using RowRenderer =
        std::function<ListItem(std::size_t index, const base::TreeEntry&, bool selected, Context&)>;
    using RowMenuBuilder =
        std::function<void(std::size_t index, const base::TreeEntry&, PopupMenu&, Context&)>;

    Tree(Entity<base::TreeState> state, RowRenderer render_row)
        : state_(std::move(state)), render_row_(std::move(render_row)) {}

    /// For a right click on an enabled row, and for Shift+F10 on the selected one.
    QUORBIN_BUILDER(context_menu, (RowMenuBuilder build), self.build_menu_ = std::move(build))
    QUORBIN_BUILDER(aria_label, (SharedString label), self.aria_label_ = std::move(label))
    QUORBIN_BUILDER(bounce, (bool bounce), self.bounce_ = bounce)

    Element render(Context& context);

private:
    Entity<base::TreeState> state_;
    RowRenderer render_row_;
    RowMenuBuilder build_menu_;
    SharedString aria_label_;
    bool bounce_ = true;
};

}  // namespace quorbin::tamsi
