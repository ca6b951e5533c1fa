/*
 * Translates the styled theme into the tokens and scrollbar, plot and resize handle styles that
 * the base layer reads, and installs them as its global theme. The whole base theme is built anew
 * at each call, so nothing set on the old one survives. It reads plain colours and fills alike, so
 * the two must agree before the call.
 */
#include "tamsi/component/theme/sync_base.h"

#include "platform/entity/global.h"
#include "tamsi/base/theme.h"
#include "tamsi/component/theme/theme.h"

#include <cmath>

namespace quorbin::tamsi {
namespace {

using namespace std::chrono_literals;

constexpr float shadow_alpha = 0.18f;

// Starts fast and settles slowly: at half time, 1 - 0.5^4 = 0.9375 of the way is done.
float plot_appear_easing(float t) {
    return 1 - std::pow(1 - t, 4.0f);
}

// Enter, exit and spring follow the theme's fast duration, so changing that token changes all
// three. The first appearance of a plot has a fixed length and curve of its own.
base::PlotMotion plot_motion(const MotionTokens& motion) {
    return {
        .enter = {.duration = motion.duration_fast, .easing = motion.enter_curve},
        .exit = {.duration = motion.duration_fast, .easing = motion.exit_curve},
        .appear = {.duration = 1s, .easing = base::Easing::custom(plot_appear_easing)},
        .spring = {.period = motion.duration_fast, .epsilon = 0.1f},
    };
}

// Takes the plain colours, not the fills, so a gradient reaches these tokens only as the one
// colour that stands for it.
base::ColorTokens color_tokens(const ThemeColor& colors) {
    return {
        .background = colors.background,
        .foreground = colors.foreground,
        .popover = colors.popover_background,
        .popover_foreground = colors.popover_foreground,
        .primary = colors.primary_background,
        .primary_foreground = colors.primary_foreground,
        .secondary = colors.secondary_background,
        .secondary_foreground = colors.secondary_foreground,
        .muted = colors.muted_background,
        .muted_foreground = colors.muted_foreground,
        .accent = colors.accent_background,
        .accent_foreground = colors.accent_foreground,
        .danger = colors.danger_background,
        .danger_foreground = colors.danger_foreground,
        .border = colors.border,
        .input = colors.input_border,
        .ring = colors.ring,
        .selection = colors.selection_background,
    };
}

}  // namespace

base::TypographyTokens Theme::typography_tokens() const {
    base::TypographyTokens typography{.ui_font_family = font_family, .mono_font_family = mono_font_family};
    // The sizes are assigned afterwards so that the other settings inside `base` and `code` keep
    // their defaults.
    typography.base.size = font_size;
    typography.code.size = mono_font_size;
    return typography;
}

// With the default radii of 6 and 8 this gives 3, 6, 8 and 12. The large one is the theme's own
// and does not follow `radius`, so the steps rise only while it lies between `radius` and twice
// that.
base::SemanticThemeTokens Theme::semantic_tokens() const {
    base::SemanticThemeTokens semantic{
        .typography = typography_tokens(),
        .colors = color_tokens(colors),
        .radius = {.sm = radius / 2, .md = radius, .lg = radius_lg, .xl = radius * 2},
    };
    // A theme with square corners also squares what would otherwise be fully rounded.
    if (radius == 0)
        semantic.radius.full = 0;
    if (shadow)
        semantic.shadows = base::ShadowTokens::elevations(transparent.alpha(shadow_alpha));
    return semantic;
}

void sync_base(const Theme& theme) {
    const base::ScrollbarTrackStyle track{.background = theme.colors.scrollbar_background};
    // Passes on the fill's background rather than its plain colour, so a gradient thumb stays a
    // gradient.
    auto thumb = [&](const ThemeToken& fill) {
        return base::ScrollbarThumbStyle{.radius = theme.radius, .background = fill.background};
    };
    // The track looks the same at rest and under the pointer, and gains a border only while
    // active. An active thumb keeps its hover fill.
    set_global(base::Theme{
        .tokens = theme.semantic_tokens(),
        .dark = theme.is_dark(),
        .plot = {plot_motion(theme.motion)},
        .scrollbar_track = track,
        .scrollbar_track_hover = track,
        .scrollbar_track_active = {.background = track.background, .border = theme.colors.border},
        .scrollbar_thumb = thumb(theme.tokens.scrollbar_thumb_background),
        .scrollbar_thumb_hover = thumb(theme.tokens.scrollbar_thumb_hover_background),
        .scrollbar_thumb_active = thumb(theme.tokens.scrollbar_thumb_hover_background),
        .scrollbar_show_mode = theme.scrollbar_visibility,
        .scrollbar_fade_in = 300ms,
        .scrollbar_fade_out = 500ms,
        .scrollbar_thumb_resize = 300ms,
        .scrollbar_hover_slide_in = theme.scrollbar_visibility == base::ScrollbarVisibility::RevealOnHover,
        .resize_handle_color = theme.colors.border,
        .resize_handle_active_color = theme.colors.drag_border,
    });
}

}  // namespace quorbin::tamsi
