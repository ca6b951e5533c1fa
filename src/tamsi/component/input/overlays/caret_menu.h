#pragma once

#include "tamsi/base/input/state.h"
#include "tamsi/component/list/list_state.h"

namespace quorbin::tamsi {

/// The items of a menu at a code editor's caret. They never change: other items make another menu.
class CaretMenu : public lists::ListDelegate, public std::enable_shared_from_this<CaretMenu> {
public:
    explicit CaretMenu(const Entity<base::input::InputBaseState>& editor) : editor_(editor.weak()) {}

    /// The editor is changed once the present update has ended, for it may be the editor's own.
    void confirm(base::IndexPath index, bool secondary, Context& context) final;

private:
    friend class CaretMenuList;

    virtual void choose(base::input::InputBaseState& editor, std::size_t row) const = 0;
    virtual void dismiss(base::input::InputBaseState& editor) const = 0;
    /// The row whose whole width the list takes, as far as the panel lets it.
    virtual std::size_t widest_row() const = 0;
    /// The panel with `list`, which is to start at `x` in the window, and what goes with it.
    virtual Div render_panels(const Entity<lists::ListState>& list, float x, Context& context) const = 0;

    WeakEntity<base::input::InputBaseState> editor_;
};

/// Shows a `CaretMenu` under the caret, or above it, with the first row selected. The editor keeps the focus.
class CaretMenuList {
public:
    CaretMenuList(std::shared_ptr<CaretMenu> menu, Context& context);

    /// Returns whether it took a key of the editor. That closes the menu itself after Enter and Escape.
    bool handle_action(const AnyAction& action, Context& context) const;
    Element render(Context& context) const;

private:
    std::shared_ptr<CaretMenu> menu_;
    Entity<lists::ListState> list_;
};

/// The index of the last of `items` for which `length` is greatest.
template <typename Item, typename Length>
std::size_t last_longest(const std::vector<Item>& items, Length length) {
    std::size_t longest = 0;
    for (std::size_t index = 1; index < items.size(); ++index) {
        if (length(items[index]) >= length(items[longest]))
            longest = index;
    }
    return longest;
}

}  // namespace quorbin::tamsi
