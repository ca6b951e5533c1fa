/*
 * Draws a `TreeState` as a uniform list and routes input back into it. `render` hands the list a
 * builder, which calls `row` for just the range it is asked for; clicks and key actions go through
 * listeners on the state, which changes its rows and selection. The tree itself keeps nothing
 * between renders, so whatever must last belongs in the state.
 */
#include "tamsi/base/controls/tree/tree.h"

#include "platform/ui.h"
#include "tamsi/base/actions.h"

namespace quorbin::tamsi::base {
namespace {

Element row(const Entity<TreeState>& state, std::size_t index, const Tree::RowRenderer& render_item,
            Context& context) {
    // A copy, because the renderer below gets a context and could change the state; a reference
    // into its entries might then dangle.
    const TreeEntry entry = state->entries()[index];
    const TreeEntryState entry_state{state->selected_index() == index, state->context_menu_index() == index};
    Div box = div()
                  .id(index)
                  .role(Role::TreeItem)
                  .aria_label(entry.item.label())
                  .aria_selected(entry_state.selected);
    if (entry.item.has_children())
        box.aria_expanded(entry.item.is_expanded());
    if (render_item)
        box.child(render_item(index, entry, entry_state, context));
    // A disabled row leaves before the handlers are attached, so it can be neither clicked nor
    // marked for a context menu.
    if (entry.item.is_disabled())
        return box;

    return std::move(box)
        .on_click(context.listener(state,
                                   [index](TreeState& tree) {
                                       tree.set_selected_index(index);
                                       tree.set_context_menu_index(std::nullopt);
                                       // Does nothing for a leaf, which is then just selected. It
                                       // does not notify, but the two setters above do.
                                       tree.toggle_expand(index);
                                   }))
        .on_mouse_down(MouseButton::Right, context.listener(state, [index](TreeState& tree) {
            tree.set_context_menu_index(index);
        }));
}

}  // namespace

void Tree::init() {
    app().bind_keys({
        {"up", SelectUp{}, "Tree"},
        {"down", SelectDown{}, "Tree"},
        {"left", SelectLeft{}, "Tree"},
        {"right", SelectRight{}, "Tree"},
    });
}

Element Tree::render(Context& context) {
    const auto on = [&](auto change) { return context.listener(state_, change); };
    // The builder runs after `render` has returned, so it owns its handle to the state and the
    // renderer instead of pointing into the Tree.
    auto build_rows = [state = state_, render_item = std::move(render_item_)](Range range, Context& context) {
        Elements rows;
        // The rows may have become fewer since the list was given its count. With 15 entries left,
        // a range of 10 to 20 yields rows 10 to 14.
        for (std::size_t index = range.start; index < std::min(range.end, state->entries().size()); ++index)
            rows.push_back(row(state, index, render_item, context));
        return rows;
    };
    return div()
        .id({"tree", state_.id()})
        .role(Role::Tree)
        .aria_label(aria_label_)
        .key_context("Tree")
        .track_focus(state_->focus_handle())
        .when(state_->context_menu_index().has_value(),
              [&](Div& box) {
                  // Attached only while a row is marked; a press outside the tree then clears the
                  // mark.
                  box.on_mouse_down_out(
                      on([](TreeState& tree) { tree.set_context_menu_index(std::nullopt); }));
              })
        .on_action<Confirm>(on(&TreeState::on_action_confirm))
        .on_action<SelectLeft>(on(&TreeState::on_action_left))
        .on_action<SelectRight>(on(&TreeState::on_action_right))
        .on_action<SelectUp>(on(&TreeState::on_action_up))
        .on_action<SelectDown>(on(&TreeState::on_action_down))
        .child(uniform_list("entries", state_->entries().size(), std::move(build_rows))
                   .track_scroll(state_->scroll_handle())
                   .refine_style(list_style_))
        .refine_style(style());
}

}  // namespace quorbin::tamsi::base
