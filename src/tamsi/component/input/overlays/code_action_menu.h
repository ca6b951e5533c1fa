/*
 * Declares a caret menu over a list of code actions that stays fixed for the life of the object.
 */
#pragma once

#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/component/input/overlays/caret_menu.h"

namespace quorbin::tamsi {

/// The code actions that an editor holds, by their titles.
class CodeActionMenu final : public CaretMenu {
public:
    explicit CodeActionMenu(const Entity<base::input::InputBaseState>& editor);

    // The argument is ignored: whatever is asked for, the answer is the full count.
    std::size_t item_count(std::size_t) const override { return items_.size(); }
    Element render_item(base::IndexPath index, bool selected, Context& context) override;
    SharedString accessible_label(base::IndexPath index) const override {
        return items_[index.row].action.title;
    }

private:
    void choose(base::input::InputBaseState& editor, std::size_t row) const override;
    void dismiss(base::input::InputBaseState& editor) const override;
    std::size_t widest_row() const override;
    Div render_panels(const Entity<lists::ListState>& list, float x, Context& context) const override;

    // Filled by the constructor and not changed afterwards, so that a row number keeps its
    // meaning. New items need a new menu.
    std::vector<base::input::CodeActionItem> items_;
};

}  // namespace quorbin::tamsi
