/*
 * Finds the link under the pointer and gives it a cursor, a hover colour, a tooltip and clicks.
 * Paint records the hovered link in the host, and prepaint_tooltip reads that record in a later
 * frame, so a tooltip comes at least one frame after the hover. Listeners capture a copy of the
 * whole object, because they run after the frame's painting is done.
 */
#include "tamsi/base/text/inline/inline_links.h"

#include "platform/element/tooltip_trigger.h"
#include "platform/window/context.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/model/style.h"

namespace quorbin::tamsi::base::text {

const Ranged<LinkMark>* InlineLinks::link_for_position(Point position) const {
    const IndexHit hit = text_.index_for_position(position);
    const auto* link =
        std::ranges::find_if(links_, [&](const auto& each) { return each.range.contains(hit.index); });
    // An inexact hit is a point beside the characters, which still yields an index and could
    // otherwise pass for the link's.
    return hit.exact && link != links_.end() ? link : nullptr;
}

const Ranged<LinkMark>* InlineLinks::hovered(const Context& context) const {
    return hitbox_.is_hovered(context) ? link_for_position(context.mouse_position()) : nullptr;
}

void InlineLinks::prepaint_tooltip(InlineHost& host, Context& context) const {
    // Whether something covers the link is only known in paint, so the last one must have seen it hovered.
    auto& record = host.hovered_link_;
    const Point mouse = context.mouse_position();
    // The host has one record for all its texts, and the bounds tell whose it is. A text that has
    // moved since no longer matches, and shows no tooltip until paint records it anew.
    if (!host.link_tooltip || !record || record->text_bounds != hitbox_.bounds ||
        context.last_input_was_keyboard() || !hitbox_.content_mask.contains(mouse))
        return;
    const auto* link = link_for_position(mouse);
    if (!link || link->value.url != record->url)
        return;
    // Made once for a record and then reused. Since record_hover resets the record, another link
    // gets a tooltip of its own.
    if (!record->tooltip)
        record->tooltip = host.link_tooltip(link->value, context);
    draw_tooltip(record->tooltip, mouse, context);
}

void InlineLinks::record_hover(InlineHost& host, const Ranged<LinkMark>* link, Context& context) const {
    auto& record = host.hovered_link_;
    const bool is_ours = record && record->text_bounds == hitbox_.bounds;
    // Nothing to do if the same link is already recorded, or if none is hovered here and the
    // record is empty or another text's, which this one must not clear.
    if (link ? is_ours && record->url == link->value.url : !is_ours)
        return;
    record.reset();
    if (link)
        record = {hitbox_.bounds, link->value.url};
    // The tooltip is drawn in prepaint, which is over for this frame, so it takes another to show
    // or remove it.
    context.request_animation_frame();
}

std::optional<Ranged<Hsla>> InlineLinks::paint_hover(InlineHost* host, Context& context) const {
    const auto* link = hovered(context);
    if (link)
        context.set_cursor_style(CursorStyle::PointingHand, hitbox_);
    if (host && host->link_tooltip)
        record_hover(*host, link, context);

    // Compares addresses, which relies on the copied list pointing at the same ranges as `link`.
    const auto follow = [links = *this, link, redraw = context.redraw_token()](Context& context) {
        if (links.hovered(context) != link)
            redraw.notify();
    };
    // Painted with no link hovered, it only has news once the pointer is over its text.
    if (link) {
        // Heard everywhere, since the pointer leaves a link by moving to where the hitbox may not
        // reach.
        context.on_mouse_event<MouseMoveEvent>(follow);
        context.on_mouse_event<MouseExitEvent>(follow);
    } else {
        context.on_mouse_event_over<MouseMoveEvent>(hitbox_, follow);
        context.on_mouse_event_over<MouseExitEvent>(hitbox_, follow);
    }

    if (!link || !host)
        return std::nullopt;
    const TextViewStyle& style = host->style();
    // Also guards the dereference below: without a hover colour both sides are equal and this
    // returns.
    if (style.link_hover_color.value_or(style.link_color) == style.link_color)
        return std::nullopt;
    return Ranged<Hsla>{link->range, *style.link_hover_color};
}

void InlineLinks::listen_for_clicks(std::shared_ptr<InlineHost> host, LinkClickHandler handler,
                                    Context& context) const {
    context.on_mouse_event_over<MouseUpEvent>(
        hitbox_, [links = *this, host = std::move(host), handler = std::move(handler)](
                     const MouseUpEvent& event, DispatchPhase phase, Context& context) {
            if (const auto* link = phase == DispatchPhase::Bubble ? links.hovered(context) : nullptr)
                follow_link(link->value, event, links.hitbox_.bounds, host.get(), handler, context);
        });
}

void follow_link(const LinkMark& link, const MouseUpEvent& release, Bounds bounds, InlineHost* host,
                 const LinkClickHandler& handler, Context& context) {
    if (host && host->has_selection())
        return;
    TextSelection::end(context);
    context.stop_propagation();
    // Other buttons skip the reveal and go straight to the handler.
    if (host && release.button == MouseButton::Left && host->reveal_link_target(link.url))
        return;
    handle_link_click(handler, link.url,
                      {ClickEvent::Source::Mouse, release.button, release.position, release.position,
                       release.modifiers, release.click_count, bounds},
                      context);
}

}  // namespace quorbin::tamsi::base::text
