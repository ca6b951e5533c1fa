/*
 * Ties a control's pointer events to the tooltip layer of its window. One ManagedTooltip is shared
 * by the prepaint, hover and press listeners: prepaint records the trigger, and the other two hand
 * it to the layer, so they rely on prepaint having run first. What must outlast a frame, the token
 * and the last bounds, lies in the control's keyed state instead.
 */
#include "tamsi/component/tooltip/managed_tooltip.h"

#include "platform/ui.h"
#include "tamsi/component/tooltip/tooltip_layer.h"

namespace quorbin::tamsi {
namespace {

struct TooltipLifetime {
    // Triggers hold this weakly, so it expires with the keyed state, which tells the layer that
    // the control is gone.
    std::shared_ptr<const void> token = std::make_shared<char>();
    std::optional<Bounds> last_bounds;
};

/// What the listeners of one control share for a frame.
struct ManagedTooltip {
    ComponentTooltip tooltip;
    TooltipTrigger trigger;

    void prepaint(Bounds bounds, Context& context) {
        auto& lifetime = context.keyed_state<TooltipLifetime>("managed-tooltip-trigger");
        const auto last = std::exchange(lifetime.last_bounds, bounds);
        const Point pointer = context.mouse_position();
        // A control that moves from under the pointer, or to it, as in scrolling, would leave its
        // tooltip at the old place. The first frame has no last bounds and hides nothing.
        if (last && *last != bounds && (last->contains(pointer) || bounds.contains(pointer)))
            context.defer([](Context& context) { TooltipLayer::of(context).update(&TooltipLayer::hide); });
        trigger = {context.element_id(), lifetime.token, bounds};
    }

    void hover(bool hovered, Context& context) const {
        if (hovered)
            TooltipLayer::of(context).update(&TooltipLayer::enter, trigger, request());
        else
            TooltipLayer::of(context).update(&TooltipLayer::leave, trigger);
    }

    base::TooltipRequest request() const {
        TooltipBuilder build = tooltip.builder;
        // The view is made once, here; each call of the builder returns that same view.
        if (!build)
            build = [view = Tooltip(tooltip.text).action(tooltip.action).build()](Context&) { return view; };
        return {.delay = tooltip.delay, .build = std::move(build), .side = tooltip.placement};
    }
};

}  // namespace

void ComponentTooltip::apply(Interactivity& control) const {
    if (!builder && text.empty())
        return;
    // Copies the tooltip, as the listeners outlive this call.
    auto managed = std::make_shared<ManagedTooltip>(*this);
    control.on_prepaint([managed](Bounds bounds, Context& context) { managed->prepaint(bounds, context); });
    control.on_hover([managed](bool hovered, Context& context) { managed->hover(hovered, context); });
    control.listen(PointerScope::OverFirst, MouseButton::Left,
                   Handler<MouseDownEvent>([managed](Context& context) {
                       TooltipLayer::of(context).update(&TooltipLayer::press, managed->trigger);
                   }));
}

}  // namespace quorbin::tamsi
