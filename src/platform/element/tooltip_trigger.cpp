#include "platform/element/tooltip_trigger.h"

#include "platform/element/anchored.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "platform/window/window.h"

#include <limits>

namespace quorbin {

namespace {

constexpr auto rest_time = std::chrono::milliseconds(500);
/// Keeps the tooltip from under the pointer, where it would take the hover from its own trigger.
constexpr Point pointer_clearance{1, 1};

}  // namespace

void draw_tooltip(const AnyView& view, Point pointer, Context& context) {
    if (context.is_tooltip_claimed() || !view)
        return;
    // The text of a tooltip is not cut short, bold or centred just because that of its trigger is.
    Div plain =
        div().whitespace_normal().text_left().font_weight(FontWeight::Normal).not_italic().child(view);
    plain.style().text.text_overflow = TextOverflow::Clip;
    Element tooltip = anchored().position(pointer).offset(pointer_clearance).child(std::move(plain));
    tooltip.layout_as_root(AvailableSize::max_content(), context);
    context.defer_draw(std::move(tooltip), {}, std::numeric_limits<int>::max());
    // The frame shows one tooltip, the first to claim it: a copy of this one would claim nothing, and another
    // trigger drawn afresh could show its own beside it.
    ++Window::of(context).unrepeatable_draws;
}

void TooltipTrigger::prepaint(Context& context) const {
    draw_tooltip(view_, position_, context);
}

void TooltipTrigger::paint(const Hitbox& hitbox, const TooltipBuilder& build, Context& context) {
    redraw_ = context.redraw_token();
    if (!hitbox.is_hovered(context))
        hide();

    // They follow the hitbox and the pointer, wherever the trigger was drawn.
    context.on_placeless_mouse_event<MouseMoveEvent>(
        [this, hitbox, build](const MouseMoveEvent& event, DispatchPhase phase, Context& context) {
            if (!hitbox.is_hovered(context) || event.pressed_button || context.active_drag()) {
                hide();
            } else if (phase == DispatchPhase::Bubble) {
                // Of nested triggers, the innermost claims the move.
                if (context.default_prevented())
                    return hide();
                context.prevent_default();
                show_soon(build, context);
            }
        });
    context.on_placeless_mouse_event<MouseDownEvent>([this] { hide(); });
    context.on_placeless_mouse_event<MouseExitEvent>([this] { hide(); });
    context.on_placeless_mouse_event<ScrollWheelEvent>([this] { hide(); });
}

void TooltipTrigger::show_soon(const TooltipBuilder& build, Context& context) {
    if (view_ || delay_.is_pending())
        return;
    delay_ = after(rest_time, [this, build, window = context.handle()] {
        window.update([&](Context& context) {
            view_ = build(context);
            position_ = context.mouse_position();
            redraw_.notify();
        });
    });
}

void TooltipTrigger::hide() {
    delay_.cancel();
    if (std::exchange(view_, {}))
        redraw_.notify();
}

}  // namespace quorbin
