#include "tamsi/component/controls/switch.h"

#include "platform/ui.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

/// The track's border and padding together.
constexpr float rim = 2;

}  // namespace

float Switch::track_height() const {
    return size_.pick<float>(20, 16, 16, 20, 24);
}

Element Switch::render(Context& context) {
    const Style given = std::exchange(style(), Style().flex().items_start().gap(0.5_rem));
    if (label_after_track_ == is_right_to_left())
        flex_row_reverse();
    disabled_style(Style().text_color(theme().colors.muted_foreground).cursor(CursorStyle::NotAllowed));
    child(track(context));
    if (!label_.empty())
        child(div()
                  .min_w(0_px)
                  .line_height(track_height())
                  .text_size(size_.pick(0.875_rem, 0.75_rem, 0.875_rem, 0.875_rem, 1_rem))
                  .child(base::text::Text(label_)));

    if (accessibility_label_.empty())
        accessibility_label_ = label_.get_text();
    if (on_click_)
        on_change([on_click = on_click_](bool next, const ClickEvent&, Context& context) {
            on_click(next, context);
        });
    tooltip_.apply(interactivity());
    return div().refine_style(given).child(base::Switch::render(context));
}

Element Switch::track(Context& context) {
    const Theme& look = theme();
    const float width = size_.pick<float>(36, 28, 28, 36, 44);
    const float height = track_height();
    const float radius = look.radius < 4 ? look.radius : height;
    const Background on = color_ ? *color_ : look.tokens.primary_background.background;
    const Background off = look.tokens.switch_background.background;

    base::Spring slide = look.motion.spring_bouncy;
    slide.enabled = !disabled_;
    const float offset =
        base::spring({interactivity().id, "thumb"}, slide, checked_ ? width - height : 0, context);
    auto track = base::SwitchTrack({interactivity().id, "track"})
                     .checked(checked_)
                     .disabled(disabled_)
                     .w(width)
                     .h(height)
                     .shrink(0)
                     .flex_row_dir()
                     .items_center()
                     .border()
                     .border_color(look.transparent)
                     .p(1_px)
                     .rounded(radius)
                     .bg(off)
                     .checked_style(Style().bg(on))
                     .disabled_style(Style().bg((checked_ ? on : off).opacity(0.5f)))
                     .child(base::SwitchThumb(checked_)
                                .id("thumb")
                                .size(height - 2 * rim)
                                .rounded(radius)
                                .inset_s(offset)
                                .bg(look.tokens.switch_thumb_background.background));
    if (focus_ring_ && is_focus_visible(focus_handle(context), context))
        focus_style_in(track, context);
    return track;
}

}  // namespace quorbin::tamsi
