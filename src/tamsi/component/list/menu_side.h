#pragma once

#include "platform/element/div.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/component/list/list_state.h"

#include <optional>

namespace quorbin::tamsi::lists {

/// Places a list beside what opened it. It keeps the list on the side it first took, and shortens one that
/// would cover the trigger. Make a new one for each opening.
class MenuSide {
public:
    bool is_above() const { return state_->side == base::PositionerSide::Top; }
    Length items_max_h(Length usual) const { return state_->max_h ? Length(*state_->max_h) : usual; }

    /// Floats `content`, which holds the list that reports to `heights`.
    Element menu_popup(ElementId id, Bounds trigger, std::shared_ptr<ItemsHeight> heights, Div content) const;

private:
    struct State {
        void fit(std::optional<Bounds> popup, Bounds trigger, ItemsHeight& heights, Context& context);

        std::optional<base::PositionerSide> side;
        std::optional<float> max_h;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorbin::tamsi::lists
