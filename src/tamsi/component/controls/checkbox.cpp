/*
 * Draws a checkbox as a box with a mark beside a column of label and children, and leaves the
 * clicking and the state to `base::Checkbox`. `render` first turns the owner's flags into the
 * state, which `indicator` and `mark` then read. It ends by handing the finished children, style
 * and handlers to the base class, so all changes have to come before that call.
 */
#include "tamsi/component/controls/checkbox.h"

#include "platform/ui.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::tamsi {

using enum base::CheckboxState;

Element Checkbox::render(Context& context) {
    state(indeterminate_ ? Indeterminate : checked_ ? Checked : Unchecked);
    // A label set by the caller stays; otherwise screen readers get the visible text.
    if (accessibility_label_.empty())
        accessibility_label_ = label_.get_text();

    Style own = Style().flex_row_dir().items_start().gap(0.5_rem).text_color(
        disabled_ ? theme().colors.muted_foreground : theme().colors.foreground);
    // A custom size sets no text size, so the text keeps the one it inherits.
    if (size_.step() != ControlSize::Custom)
        own.text_size(size_.pick(0_px, 0.75_rem, 0.875_rem, 0.875_rem, 1_rem));
    style() = own.refine_style(style());

    // Takes the caller's children out before the box is added. Otherwise they would stand before
    // the box rather than under the label.
    Elements below_label = std::exchange(child_list(), {});
    const bool has_text = !label_.empty() || !below_label.empty();
    child(indicator(has_text, context));
    if (has_text)
        child(text(std::move(below_label)));

    on_mouse_down(MouseButton::Left, [](Context& context) { context.prevent_default(); });
    if (on_click_) {
        // Keeps a copy of the handler, since it runs after this render. The handler gets true only
        // for Checked.
        on_change([on_click = on_click_](base::CheckboxState next, const ClickEvent&, Context& context) {
            context.prevent_default();
            on_click(next == Checked, context);
        });
    }
    if (focus_ring_ && is_focus_visible(focus_handle(context), context))
        focus_style_in(*this, context);
    tooltip_.apply(interactivity());
    return base::Checkbox::render(context);
}

Element Checkbox::indicator(bool has_text, Context& context) {
    const Theme& look = theme();
    const float side = size_.pick(1.0f, 0.75f, 0.875f, 1.0f, 1.125f) * context.rem_size();
    // The height of the first line of the label: the text sizes in `render` times the line height
    // of 1.25 in `text`. All three must change together. The top margin centres the box on that
    // line: at 16 pixels to the rem, factors of 1 and 1.09375 give a box of 16, a line of 17.5 and
    // a margin of 0.75. A box taller than the line gets no margin.
    const float first_line = size_.pick(1.25f, 0.9375f, 1.09375f, 1.09375f, 1.25f) * context.rem_size();
    const Style marked =
        Style().bg(look.tokens.primary_background.background).border_color(look.colors.primary_background);
    const Hsla faded = look.colors.primary_background.opacity(0.5f);
    // The corner radius stops at 4, so that a theme with large radii does not turn the box into a
    // disc. When disabled, an unchecked box fades only its border, a marked one its fill as well.
    return base::CheckboxIndicator()
        .state(state_)
        .disabled(disabled_)
        .size(side)
        .shrink(0)
        .mt(has_text ? std::max(first_line - side, 0.0f) / 2 : 0)
        .border()
        .rounded(std::min(look.radius, 4.0f))
        .bg(input_background())
        .border_color(look.colors.muted_foreground)
        .checked_style(marked)
        .indeterminate_style(marked)
        .disabled_style(state_ == Unchecked ? Style().border_color(look.colors.muted_foreground.opacity(0.5f))
                                            : Style().bg(faded).border_color(faded))
        .child(mark(context));
}

Element Checkbox::mark(Context& context) {
    // An unchecked box keeps its last mark while that fades out.
    auto& icon =
        context.keyed_state<IconName>({interactivity().id, "mark-icon"}, [] { return IconName::Check; });
    if (state_ != Unchecked)
        icon = state_ == Checked ? IconName::Check : IconName::Minus;
    // Has to run in every render, unchecked ones included, because the spring moves towards 0
    // there to fade the mark out.
    const float strength =
        base::spring({interactivity().id, "mark"}, theme().motion.spring, state_ != Unchecked, context);
    // The fade has ended, so no icon is added at all.
    if (strength <= 0)
        return {};
    return Icon(icon)
        .absolute()
        .top(1_px)
        .left(1_px)
        .size(size_.pick(0.75_rem, 0.5_rem, 0.625_rem, 0.75_rem, 0.875_rem))
        .text_color(theme().colors.primary_foreground.opacity(disabled_ ? 0.5f : 1))
        .opacity(strength);
}

Element Checkbox::text(Elements children) const {
    Div column =
        quorbin::v_flex().flex_1().overflow_hidden().line_height(quorbin::relative(1.25f)).gap(0.25_rem);
    if (!label_.empty())
        column.child(div()
                         .size_full()
                         .text_color(disabled_ ? theme().colors.muted_foreground : theme().colors.foreground)
                         .child(base::text::Text(label_)));
    return std::move(column).children(std::move(children));
}

}  // namespace quorbin::tamsi
