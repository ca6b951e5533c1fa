/*
 * Holds the global theme and carries each change through to everything that depends on it.
 * `change` and `edit` both end in `edit_theme`, which compares the theme with a copy from before,
 * settles colours and tokens, applies a configuration if one is due, and only then informs the
 * base layer, text views and windows. Writing to the global directly skips all of that.
 */
#include "tamsi/component/theme/theme.h"

#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "tamsi/component/text/text_view.h"
#include "tamsi/component/theme/default_fonts.h"
#include "tamsi/component/theme/derive_tokens.h"
#include "tamsi/component/theme/sync_base.h"
#include "tamsi/component/theme/theme_config.h"

namespace quorbin::tamsi {
namespace {

/// Whether to apply the mode's configuration although the mode stays the same.
enum class Reapply { No, Yes };

// On a switch from light to dark, the dark configuration is applied if it is still the same object
// as before the change. If the change put in another one, applying it again would wipe out edits
// made after it.
bool needs_config(const Theme& now, const Theme& before, Reapply reapply) {
    if (now.mode == before.mode)
        return reapply == Reapply::Yes;
    // Whoever changes both the mode and its configuration has applied that themselves.
    return now.active_config() == (now.is_dark() ? before.dark_theme : before.light_theme);
}

void edit_theme(FunctionRef<void(Theme&)> change, Reapply reapply) {
    update_global<Theme>([&](Theme& theme) {
        const Theme before = theme;
        change(theme);
        theme.tokens.reconcile(theme.colors, before.colors, before.tokens);
        if (needs_config(theme, before, reapply))
            theme.apply_config(theme.active_config());
        // Comes after the configuration, which may have set new font names, and before the steps
        // below, which pass the theme on.
        theme.font_family = resolve_default_font(theme.font_family);
        theme.mono_font_family = resolve_default_mono_font(theme.mono_font_family);
        sync_base(theme);
        install_text_view_defaults(theme);
        app().refresh_windows();
    });
}

}  // namespace

const Theme& theme() {
    VERIFY(has_global<Theme>());
    return global<Theme>();
}

void Theme::change(ThemeMode mode) {
    UpdateScope update;
    if (!has_global<Theme>()) {
        // The new theme has no colours yet and is in light mode. `Reapply::Yes` below makes sure
        // that a first call for light mode fills them in as well.
        set_global(Theme{
            .light_theme = default_theme_config(ThemeMode::Light),
            .dark_theme = default_theme_config(ThemeMode::Dark),
            .highlight_theme = HighlightTheme::default_light(),
        });
    }
    edit_theme([&](Theme& theme) { theme.mode = mode; }, Reapply::Yes);
}

void Theme::edit(FunctionRef<void(Theme&)> change) {
    VERIFY(has_global<Theme>());
    edit_theme(change, Reapply::No);
}

void Theme::set_scrollbar_mode(base::ScrollbarVisibility visibility) {
    edit([&](Theme& theme) { theme.scrollbar_visibility = visibility; });
}

// `config` must not be null. The mode is set first because `is_dark` then picks both the slot to
// store it in and the colours to build on.
void Theme::apply_config(SharedThemeConfig config) {
    mode = config->mode;
    (is_dark() ? dark_theme : light_theme) = config;
    if (config->highlight)
        highlight_theme = std::make_shared<HighlightTheme>(config->name, mode, *config->highlight);

    // An absent setting keeps the current value, even one that came from the previous theme: after
    // a radius of 4, a configuration without a radius stays at 4.
    auto take = []<typename Field>(Field& field, const auto& setting) {
        if (setting)
            field = static_cast<Field>(*setting);
    };
    take(font_size, config->font_size);
    take(font_family, config->font_family);
    take(mono_font_family, config->mono_font_family);
    take(mono_font_size, config->mono_font_size);
    take(radius, config->radius);
    take(radius_lg, config->radius_lg);
    take(window_radius, config->window_radius);
    take(shadow, config->shadow);

    tokens = derive_tokens(config->colors, mode, is_dark() ? ThemeColor::dark() : ThemeColor::light());
    // Read back from the finished tokens, so that both agree.
    colors = tokens.colors();
}

}  // namespace quorbin::tamsi
