#pragma once

#include "tamsi/base/controls/tree/tree_state.h"

namespace quorbin::tamsi::base {

/// Draws the rows of a `TreeState` that are in view, and works it with the pointer and the keys. All rows are
/// as high as the first.
class Tree : public WithStyle {
public:
    using RowRenderer = std::function<Element(std::size_t index, const TreeEntry&, TreeEntryState, Context&)>;

    static void init();

    explicit Tree(Entity<TreeState> state) : state_(std::move(state)) {}

    /// Draws the content of a row. It runs after the `render` that made the tree has returned.
    QUORBIN_BUILDER(item, (RowRenderer render_item), self.render_item_ = std::move(render_item))
    QUORBIN_BUILDER(list_style, (const StyleFields& style), self.list_style_ = style)
    QUORBIN_BUILDER(aria_label, (SharedString label), self.aria_label_ = std::move(label))

    Element render(Context& context);

private:
    Entity<TreeState> state_;
    RowRenderer render_item_;
    StyleFields list_style_;
    SharedString aria_label_;
};

}  // namespace quorbin::tamsi::base
