/*
 * Builds the popovers that explain a range of text, and the menu surface and markdown view that
 * other overlays share. Hover and diagnostic popovers differ in text and look but go through one
 * function, which finds the range on screen, fits the surface to the room around it and places it
 * there. Closing works through the editor's state: a press outside, or the pointer leaving both
 * text and popover, clears what the popover was drawn from.
 */
#include "tamsi/component/input/overlays/popovers.h"

#include "platform/element/canvas.h"
#include "platform/element/deferred.h"
#include "platform/window/context.h"
#include "tamsi/base/input/features/hover.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/pointer.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/scroll/scrollable.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/text/text_view.h"
#include "tamsi/component/theme/diagnostic_styles.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

using namespace base::input;

namespace {

void open_web_link(const SharedString& url, const ClickEvent& click, Context& context) {
    // Any other link, such as a mailto: address or a relative path, is ignored.
    if (const std::string_view text = url; text.starts_with("https://") || text.starts_with("http://"))
        base::text::handle_link_click({}, url, click, context);
}

void close_popovers(InputBaseState& editor, const FocusHandle& popover, Context& context) {
    // The editor takes the focus back only from the popover itself, so closing does not steal it
    // from another field. Both kinds of state are cleared, whichever popover asked.
    if (popover.contains_focused(context))
        editor.focus();
    clear_hover_state(editor);
    clear_hovered_diagnostic(editor);
}

/// With the shortcut modifier the press may be on a link, which must outlast it.
void close_on_press(InputBaseState& editor, const FocusHandle& popover, const MouseDownEvent& press,
                    Context& context) {
    // With Alt held as well, the press takes the ordinary path, which also returns the focus and
    // clears the diagnostic.
    if (press.modifiers.secondary() && !press.modifiers.alt)
        dismiss_hover_popover(editor);
    else
        close_popovers(editor, popover, context);
}

/// Covers the popover, and watches for the pointer to leave it and `anchor`.
Element leave_watcher(WeakEntity<InputBaseState> editor, FocusHandle popover, Bounds anchor) {
    // The canvas paints nothing. It is there to learn the popover's box once that is laid out, and
    // to register handlers that know it.
    return canvas([=](Bounds box, Context& context) {
               // One rectangle around both, so the strip between them counts as inside. With text
               // that ends at y 120 and a popover that starts at 128, a pointer at 124 between
               // them closes nothing.
               const Bounds area = box.united(anchor);
               context.on_mouse_event<MouseMoveEvent>([=](const MouseMoveEvent& move, DispatchPhase phase,
                                                          Context& context) {
                   // A drag may leave the area, so that selecting the popover's text does not
                   // close it halfway.
                   if (phase == DispatchPhase::Capture && !move.dragging() && !area.contains(move.position))
                       editor.update(close_popovers, popover, context);
               });
               // The pointer also leaves for a window laid over this one; one that lies over the popover
               // keeps it.
               context.on_mouse_event<MouseExitEvent>(
                   [=](const MouseExitEvent& exit, DispatchPhase phase, Context& context) {
                       // An exit at a point within both the window and the area is ignored;
                       // failing either test closes the popover.
                       const Bounds window({}, context.viewport_size());
                       if (phase == DispatchPhase::Capture &&
                           (!window.contains(exit.position) || !area.contains(exit.position)))
                           editor.update(close_popovers, popover, context);
                   });
           })
        .absolute()
        .inset(0_px);
}

Element popover(ElementId id, const Entity<InputBaseState>& editor, Range range, SharedString markdown,
                const Style& look, Context& context) {
    const auto anchor = laid_out_bounds(*editor, range);
    if (!anchor)
        return {};
    const float rem = context.rem_size();
    const float margin = rem / 2;
    const Size window = context.viewport_size();
    // The larger of the spaces above and below the text, and never negative. With a rem of 16, a
    // window 600 high and text from y 200 to 220, there is 192 above and 372 below, so the room is
    // 372 and the height is capped at 320.
    const float room = std::max({anchor->top() - margin, window.height - anchor->bottom() - margin, 0.0f});
    const float max_height = std::min(room, 20 * rem);

    // Its text may take the focus without closing it, and the editor gets that back afterwards.
    const FocusHandle focus = context.keyed_state<FocusHandle>(id, FocusHandle::create);
    auto lend_focus = [focus](InputBaseState& state) { set_selection_focus(state, focus); };

    // The order of the styles counts: `look` comes after the common popover style and so can
    // override its colours and border. The width leaves a margin on both sides, up to 32 rem: with
    // a rem of 16, a window 400 wide gives 384, and a wide one 512.
    Div surface =
        v_flex()
            .id("hover-popover-content")
            .relative()
            .font_family(theme().font_family)
            .text_sm()
            .refine_style(popover_style())
            .w(std::clamp(window.width - 2 * margin, 0.0f, 32 * rem))
            .max_h(max_height)
            .refine_style(look)
            .occlude()
            .track_focus(focus)
            .capture_any_mouse_down(context.listener(editor, lend_focus))
            .on_mouse_down_out([editor, focus](const MouseDownEvent& press, Context& context) {
                editor.update(close_on_press, focus, press, context);
            })
            .child(Scrollable(div())
                       .max_h(max_height)
                       .child(div()
                                  .id("hover-popover-body")
                                  .p(0.5_rem)
                                  .child(render_markdown("message", std::move(markdown), look.text.color))))
            .child(leave_watcher(editor.weak(), focus, *anchor));
    return div().id(id).child(
        deferred(base::Positioner(base::RectangleAnchor{*anchor}).margin(margin).child(std::move(surface)),
                 base::popup_priority));
}

}  // namespace

Element render_markdown(ElementId id, SharedString text, std::optional<Hsla> text_color) {
    const TextViewStyle style{
        .code_block = Style().bg(theme().colors.background).text_xs(),
        .heading_font_size =
            [](int level, float size) {
                // Levels 1 to 3 keep the given size. From 14, level 4 gives 12.6 and deeper levels
                // 11.2.
                return size * (level <= 3 ? 1 : level == 4 ? 0.9f : 0.8f);
            },
        .block_gap = 0.5f,
        .text_color = text_color,
    };
    return style.applied_to(base::text::TextView::markdown(id, std::move(text)))
        .selectable(true)
        .code_block_actions([](const auto&, Context&) { return Element(); })
        .on_link_click(open_web_link);
}

Div editor_popover(ElementId id) {
    // Text size and padding are defaults that a caller can replace by later calls, as the
    // completion menu does with its text size.
    return div().id(id).occlude().refine_style(popover_style()).text_xs().p(0.25_rem);
}

Element hover_popover(const Entity<InputBaseState>& editor, const HoverPopoverState& hover,
                      Context& context) {
    // The empty style leaves the common popover look as it is.
    return popover("hover-popover", editor, hover.range, hover.hover.contents.value, {}, context);
}

Element diagnostic_popover(const Entity<InputBaseState>& editor, const DiagnosticEntry& entry,
                           Context& context) {
    const DiagnosticSeverity severity = entry.diagnostic.severity;
    // The text colour is used twice: on the surface, and again for the markdown inside it, which
    // `popover` passes on from this style.
    const Style look = Style()
                           .bg(diagnostic_background(severity))
                           .text_color(diagnostic_foreground(severity))
                           .border()
                           .border_color(diagnostic_border(severity))
                           .py(0.125_rem)
                           .px(0.25_rem);
    return popover("diagnostic-popover", editor, entry.range, entry.diagnostic.message, look, context);
}

}  // namespace quorbin::tamsi
