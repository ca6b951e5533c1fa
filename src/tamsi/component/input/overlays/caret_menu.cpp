/*
 * Shows a menu at an editor's caret and works it from the editor's keys. `CaretMenuList` passes
 * the keys to a list whose delegate is the `CaretMenu`, so Enter comes back as `confirm`, which
 * applies the choice later. Both hold on to the editor weakly and do nothing once it is gone.
 */
#include "tamsi/component/input/overlays/caret_menu.h"

#include "platform/element/deferred.h"
#include "platform/window/context.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/base/overlay/priorities.h"

namespace quorbin::tamsi {

using namespace base::input;
using lists::ListState;

void CaretMenu::confirm(base::IndexPath index, bool, Context& context) {
    // The captured pointer keeps the menu alive until this runs, even if its list is dropped
    // before. It requires that the menu is owned by a `shared_ptr`. Dismissing comes first, so
    // `choose` works on an editor whose menu is already closed.
    context.defer([menu = shared_from_this(), index] {
        menu->editor_.update([&](InputBaseState& editor) {
            menu->dismiss(editor);
            menu->choose(editor, index.row);
        });
    });
}

CaretMenuList::CaretMenuList(std::shared_ptr<CaretMenu> menu, Context& context)
    : menu_(std::move(menu)), list_(make_entity<ListState>(menu_, context)) {
    list_.update([&](ListState& list) {
        list.measure_index = {.row = menu_->widest_row()};
        list.measure_whole_item = true;
        list.set_selected_index(base::IndexPath{});
    });
}

bool CaretMenuList::handle_action(const AnyAction& action, Context& context) const {
    if (Enter::is_primary(action))
        list_.update(&ListState::on_action_confirm, base::Confirm{}, context);
    else if (action.is<MoveUp>())
        list_.update(&ListState::on_action_select_prev);
    else if (action.is<MoveDown>())
        list_.update(&ListState::on_action_select_next);
    else
        return action.is<Escape>();
    // Reached by Enter and the arrows. Escape is reported as taken without any change here, since
    // closing is up to the caller.
    return true;
}

Element CaretMenuList::render(Context& context) const {
    constexpr float gap = 4;
    const auto editor = menu_->editor_.upgrade();
    if (!editor)
        return {};
    // Before the editor has been laid out, or without bounds for the active caret, there is no
    // place to put the menu.
    const auto& layout = editor->display().last_layout;
    if (!layout || !layout->active_caret_bounds)
        return {};
    const Bounds caret = *layout->active_caret_bounds;
    // The anchor spans the whole line, not just the caret, so the menu does not cover the text.
    // With a caret at x 100, centred on y 50, and lines of 20, it starts at (96, 40) with no width
    // and a height of 20.
    const Bounds line{{caret.left() - gap, caret.center().y - layout->line_height / 2},
                      {0, layout->line_height}};

    // Presses inside leave the focus in the editor, and a press outside dismisses the menu.
    Div panels = menu_->render_panels(list_, line.left(), context)
                     .capture_any_mouse_down([](Context& context) { context.prevent_default(); })
                     .on_mouse_down_out(context.listener(
                         editor, [menu = menu_](InputBaseState& state) { menu->dismiss(state); }));
    return deferred(base::Positioner(base::RectangleAnchor{line, base::PositionerSide::Bottom})
                        .gap(gap)
                        .margin(0)
                        .child(std::move(panels)),
                    base::popup_priority);
}

}  // namespace quorbin::tamsi
