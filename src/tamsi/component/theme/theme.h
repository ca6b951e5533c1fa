#pragma once

#include "platform/layout/geometry.h"
#include "support/function_ref.h"
#include "tamsi/base/motion/easing.h"
#include "tamsi/base/motion/spring.h"
#include "tamsi/base/scroll/scrollbar_style.h"
#include "tamsi/base/theme_tokens.h"
#include "tamsi/component/theme/theme_color.h"
#include "tamsi/component/theme/theme_mode.h"

#include <memory>

namespace quorbin::tamsi {

struct HighlightTheme;
struct ThemeConfig;

struct MotionTokens {
    Duration duration_fast = std::chrono::milliseconds(120);
    Duration duration_normal = std::chrono::milliseconds(180);
    base::Spring spring{.period = std::chrono::milliseconds(180)};
    base::Spring spring_bouncy{.period = std::chrono::milliseconds(280), .damping = 0.85f, .epsilon = 0.1f};
    base::Easing enter_curve = base::CubicBezier(0.16f, 1, 0.3f, 1);
    base::Easing exit_curve = base::CubicBezier(0.4f, 0, 1, 1);
    base::Easing move_curve = base::CubicBezier(0.2f, 0, 0, 1);
    /// How far a dialog travels as it enters, in rems.
    float dialog_offset = 0.25f;
};

enum class NotificationDelivery : std::uint8_t { InWindow, System, Both };

/// For notifications that do not say otherwise.
struct NotificationDefaults {
    Edges margins{50, 16, 16, 16};
    std::size_t max_visible = 10;
    float width = 382;
    /// Mirrored where the layout runs from right to left.
    Anchor anchor = Anchor::TopRight;
    NotificationDelivery delivery = NotificationDelivery::InWindow;
};

/// How every styled component looks: a global, read through `theme()`. Lengths are in pixels.
struct Theme {
    /// Switches to `mode` and applies its configuration, even if that is the mode already. The first call
    /// installs the theme.
    static void change(ThemeMode mode);
    /// Makes any other change. Colours and tokens follow each other, the base layer is told, and all windows
    /// are redrawn.
    static void edit(FunctionRef<void(Theme&)> change);
    static void set_scrollbar_mode(base::ScrollbarVisibility visibility);

    /// Makes `config` the one of its mode, and that the mode. Colours are all derived anew; fonts, radii and
    /// highlighting stay as they are where it is silent.
    void apply_config(std::shared_ptr<const ThemeConfig> config);

    bool is_dark() const { return mode == ThemeMode::Dark; }
    const std::shared_ptr<const ThemeConfig>& active_config() const {
        return is_dark() ? dark_theme : light_theme;
    }
    /// What the base layer draws with.
    base::SemanticThemeTokens semantic_tokens() const;
    base::TypographyTokens typography_tokens() const;

    ThemeColor colors;
    ThemeTokens tokens;
    ThemeMode mode = ThemeMode::Light;
    std::shared_ptr<const ThemeConfig> light_theme;
    std::shared_ptr<const ThemeConfig> dark_theme;
    std::shared_ptr<const HighlightTheme> highlight_theme;

    FontFamily font_family;
    float font_size = 16;
    FontFamily mono_font_family = base::TypographyTokens().mono_font_family;
    float mono_font_size = 13;

    /// Of controls, of large surfaces, and of the window.
    float radius = 6;
    float radius_lg = 8;
    float window_radius = 0;
    bool shadow = true;
    Hsla transparent;

    MotionTokens motion;
    base::ScrollbarVisibility scrollbar_visibility = base::ScrollbarVisibility::AutoHide;
    bool focus_ring = true;
    bool list_item_active_fill = true;
    /// How far below the window's top a sheet begins.
    float sheet_top_offset = 34;
    NotificationDefaults notification;
};

/// Needs `Theme::change` to have been called.
const Theme& theme();

}  // namespace quorbin::tamsi
