#pragma once

#include "tamsi/base/motion/spring.h"
#include "tamsi/base/motion/transition.h"
#include "tamsi/base/scroll/scrollbar_style.h"
#include "tamsi/base/theme_tokens.h"

namespace quorbin::tamsi::base {

struct PlotMotion {
    Transition enter;
    Transition exit;
    Transition appear;
    Spring spring;
};

struct PlotTheme {
    PlotMotion motion;
};

/// How unstyled components look: a global that the styled layer replaces whenever its own theme changes.
struct Theme {
    /// The installed one, or the defaults. Do not keep the reference beyond a render.
    static const Theme& global();

    SemanticThemeTokens tokens;
    bool dark = false;
    PlotTheme plot;

    // A track is hovered when the pointer is beside the thumb, and active when it is on it or drags it.
    ScrollbarTrackStyle scrollbar_track, scrollbar_track_hover, scrollbar_track_active;
    ScrollbarThumbStyle scrollbar_thumb, scrollbar_thumb_hover, scrollbar_thumb_active;
    ScrollbarVisibility scrollbar_show_mode = ScrollbarVisibility::AutoHide;
    /// How long a bar stays after the last activity.
    Duration scrollbar_hide_delay = std::chrono::seconds(2);
    Duration scrollbar_fade_in{};
    Duration scrollbar_fade_out{};
    /// How long a thumb takes to change its thickness.
    Duration scrollbar_thumb_resize{};
    /// Whether a bar that appears also slides in from its outer edge; and whether it does under the pointer.
    bool scrollbar_slide_in = false;
    bool scrollbar_hover_slide_in = false;

    /// The `border` and `ring` colours if unset.
    std::optional<Hsla> resize_handle_color;
    std::optional<Hsla> resize_handle_active_color;

    /// How long the caret blinks after it last moved; for ever if unset.
    std::optional<Duration> cursor_blink_limit;
    Duration cursor_blink_interval = std::chrono::milliseconds(500);
};

}  // namespace quorbin::tamsi::base
