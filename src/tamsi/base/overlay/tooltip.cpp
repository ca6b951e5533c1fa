/*
 * Keeps at most one tooltip and a single timer, which holds either a pending show or a pending
 * hide. A new request replaces whatever was waiting, so moving back onto a trigger in time keeps
 * the tooltip up.
 */
#include "tamsi/base/overlay/tooltip.h"

#include "platform/element/deferred.h"
#include "platform/ui.h"
#include "platform/window/accessibility.h"
#include "tamsi/base/overlay/priorities.h"

namespace quorbin::tamsi::base {

void TooltipOverlay::request_show(TooltipRequest request) {
    timer_.cancel();
    const Duration delay = request.delay.value_or(global<TooltipDefaults>().show_delay);
    if (current_ || delay == Duration::zero())
        show(std::move(request));
    else
        timer_ = after(delay, callback([this, request] { show(request); }));
}

void TooltipOverlay::request_hide() {
    // With nothing shown, an empty task takes the place of a pending show.
    timer_ =
        current_ ? after(global<TooltipDefaults>().hide_delay, callback(&TooltipOverlay::hide)) : Task<>();
}

void TooltipOverlay::show(TooltipRequest request) {
    // Must run before the request is replaced, as it reads the bounds of the outgoing trigger.
    transition_ = {current_ ? std::optional(current_->bounds) : std::nullopt, request.bounds,
                   transition_.shown_count + 1};
    current_ = std::move(request);
    notify();
}

// Also drops a show that is still waiting, but redraws only if a tooltip was up.
void TooltipOverlay::hide() {
    timer_.cancel();
    if (std::exchange(current_, std::nullopt))
        notify();
}

Element TooltipOverlay::render(Context& context) {
    if (!current_)
        return {};
    context.claim_tooltip();
    AnyView view = current_->build(context);
    Element content = render_with_ ? render_with_(view, transition_, context) : div().child(view);
    Positioner positioner(RectangleAnchor{current_->bounds, current_->side, PositionerAlign::Center});
    return deferred(std::move(positioner).gap(current_->gap).child(std::move(content)), tooltip_priority);
}

Element Tooltip::render(Context&) {
    return std::move(base_).role(Role::Tooltip);
}

}  // namespace quorbin::tamsi::base
