/*
 * Builds the card of one notification and animates it in or out. `render` lays the icon, the text
 * column, an optional action and the close button into a toast, then hands that to an animation
 * which drives offset, opacity and shadow together. The click handlers, the action, the custom
 * content and the close button are all given the same `dismiss_`. `leaving_` is set at
 * construction and picks both direction and duration.
 */
#include "tamsi/component/notification/notification_surface.h"

#include "platform/element/animation.h"
#include "platform/ui.h"
#include "tamsi/base/overlay/toast.h"
#include "tamsi/component/window/layer_parts.h"

namespace quorbin::tamsi {
namespace {

constexpr float slide_distance = 96;
constexpr ElementId hover_group = "notification";

Icon icon_of(NotificationKind kind) {
    const ThemeColor& colors = theme().colors;
    switch (kind) {
    case NotificationKind::Info: return Icon(IconName::Info).text_color(colors.info_background);
    case NotificationKind::Success: return Icon(IconName::CircleCheck).text_color(colors.success_background);
    case NotificationKind::Warning:
        return Icon(IconName::TriangleAlert).text_color(colors.warning_background);
    case NotificationKind::Error: break;
    }
    return Icon(IconName::CircleX).text_color(colors.danger_background);
}

/// How far below its place a notification begins.
float hidden_offset(Anchor anchor) {
    // A box 192 high around the origin has its top edge at -96 and its bottom edge at 96, so a
    // notification anchored at the top starts above its place and one at the bottom starts below
    // it.
    return Bounds::centered_at({}, {0, 2 * slide_distance}).corner(anchor).y;
}

}  // namespace

Element NotificationSurface::render(Context& context) {
    auto toast = base::Toast("notification")
                     .group(hover_group)
                     .occlude()
                     .relative()
                     .flex_row_dir()
                     .items_center()
                     .gap(0.75_rem)
                     .w_full()
                     .px(1_rem)
                     .py(0.875_rem)
                     .border()
                     .border_color(theme().colors.border)
                     .bg(theme().tokens.popover_background.background)
                     .rounded(theme().radius_lg)
                     .refine_style(notification_.style())
                     .child(icon())
                     .child(text(context));
    if (notification_.action_)
        toast.child(notification_.action_(dismiss_, context).me(0.875_rem));
    toast.child(close_button());

    if (notification_.on_click_) {
        // Dismissal comes first, then the notification's own handler. Both are captured by copy,
        // so the closure holds no pointer to this surface.
        toast.on_click([dismiss = dismiss_, on_click = notification_.on_click_](const ClickEvent& click,
                                                                                Context& context) {
            dismiss(context);
            on_click(click, context);
        });
    }
    toast.on_aux_click([dismiss = dismiss_](const ClickEvent& click, Context& context) {
        if (click.button == MouseButton::Middle)
            dismiss(context);
    });

    auto slide = [leaving = leaving_, offset = hidden_offset(notification_.anchor())](base::Toast& box,
                                                                                      float progress) {
        // Leaving runs the same motion backwards: at a progress of 0.25 `shown` is 0.75, and an
        // offset of -96 gives a top of -24. Cubing makes the shadow fade faster than the box, here
        // to an alpha of about 0.042.
        const float shown = leaving ? 1 - progress : progress;
        const Hsla shade = colors::black.alpha(0.1f * shown * shown * shown);
        box.opacity(shown)
            .top(offset * (1 - shown))
            .shadow({{shade, {0, 10}, 7.5f, -3}, {shade, {0, 4}, 3, -4}});
    };
    const auto animation = Animation(leaving_ ? exit_duration : enter_duration)
                               .with_easing(base::cubic_bezier(0.25f, 0.1f, 0.25f, 1));
    // `leaving_` is part of the id, so the exit is an animation of its own rather than a
    // continuation of the entry.
    return with_animation(std::move(toast), {"slide-down", leaving_}, animation, slide);
}

Element NotificationSurface::icon() const {
    auto icon = notification_.kind_ ? icon_of(*notification_.kind_) : notification_.icon_;
    if (!icon)
        return {};
    // The height equals that of a text line, and `self_start` keeps the icon level with the first
    // line when the column is taller.
    return h_flex().flex_none().self_start().h(1.25_rem).child(std::move(icon));
}

Element NotificationSurface::text(Context& context) const {
    auto line = [](const SharedString& text) { return div().text_sm().line_height(1.25_rem).child(text); };
    Div column = v_flex().flex_1().overflow_hidden();
    if (!notification_.title_.empty())
        column.child(line(notification_.title_).font_weight(FontWeight::Semibold));
    if (!notification_.message_.empty())
        column.child(line(notification_.message_));
    if (notification_.content_)
        column.child(notification_.content_(dismiss_, context));
    return column;
}

Element NotificationSurface::close_button() const {
    auto close = [dismiss = dismiss_](Context& context) {
        // Keeps the click from reaching the toast, whose own handler would dismiss again and run
        // `on_click_`.
        context.stop_propagation();
        dismiss(context);
    };
    return div()
        .id("close-box")
        .absolute()
        .top(0.25_rem)
        .inset_e(0.25_rem)
        .invisible()
        .group_hover(hover_group, Style().visible())
        .child(layer_close_button().xsmall().on_click(close));
}

}  // namespace quorbin::tamsi
