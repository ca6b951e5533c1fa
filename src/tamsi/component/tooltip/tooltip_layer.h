#pragma once

#include "tamsi/base/overlay/root.h"
#include "tamsi/base/overlay/tooltip.h"

namespace quorbin::tamsi {

/// A control with a tooltip, as it was last drawn.
struct TooltipTrigger {
    GlobalElementId id;
    /// Expires once the control is no longer drawn.
    std::weak_ptr<const void> alive;
    Bounds bounds;
};

/// A window's tooltip, and which trigger it belongs to. Any press hides it, and so does the end of its
/// trigger.
class TooltipLayer final : public base::RootPlugin {
public:
    explicit TooltipLayer(Context& context);

    /// Empty for a window without a `Root`. Updating it through the weak handle then does nothing.
    static WeakEntity<TooltipLayer> of(const Context& context);

    /// Gives `trigger` the tooltip, unless the pointer has not left it since it was pressed.
    void enter(const TooltipTrigger& trigger, base::TooltipRequest request);
    /// Does nothing if another trigger has taken the tooltip over.
    void leave(const TooltipTrigger& trigger);
    void press(const TooltipTrigger& trigger);
    /// At once, whoever has it.
    void hide();

    Element render(Context& context) override;

private:
    void dismiss_removed_tooltip();
    void listen_for_presses(Context& context);

    Entity<base::TooltipOverlay> overlay_;
    std::optional<TooltipTrigger> owner_;
    std::optional<Bounds> pressed_;
};

}  // namespace quorbin::tamsi
