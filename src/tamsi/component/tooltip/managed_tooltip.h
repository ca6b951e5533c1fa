#pragma once

#include "platform/element/interactivity.h"
#include "platform/task/clock.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/component/tooltip/tooltip.h"

namespace quorbin::tamsi {

/// A tooltip that is shown beside its control, and passes at once from one such control to the next.
struct ComponentTooltip {
    SharedString text;
    std::optional<ActionHint> action;
    /// Wins over the text.
    TooltipBuilder builder;
    /// Above the control if unset.
    std::optional<base::PositionerSide> placement;
    std::optional<Duration> delay;

    /// Makes `control`, a box with an id, its trigger. Does nothing without a text or a builder.
    void apply(Interactivity& control) const;
};

/// Gives a styled control a managed tooltip, which its `render` applies.
class WithTooltip {
public:
    QUORBIN_BUILDER(tooltip, (SharedString text), self.tooltip_.text = std::move(text))
    QUORBIN_BUILDER(tooltip, (TooltipBuilder build), self.tooltip_.builder = std::move(build))
    /// With the keys that dispatch `action` after the text.
    QUORBIN_BUILDER(tooltip, (SharedString text, AnyAction action, std::string key_context = {}),
                    self.tooltip_.text = std::move(text),
                    self.tooltip_.action = ActionHint(std::move(action), std::move(key_context)))
    QUORBIN_BUILDER(tooltip_placement, (base::PositionerSide side), self.tooltip_.placement = side)
    QUORBIN_BUILDER(tooltip_delay, (Duration delay), self.tooltip_.delay = delay)

protected:
    ComponentTooltip tooltip_;
};

}  // namespace quorbin::tamsi
