/*
 * Turns the stored preferences into the live theme and keeps the two in step. apply_saved has to
 * run first: it records the theme's own monospace family, which effective_font and font_names
 * read, then installs the observers and applies what is stored. Later choices are written to Prefs
 * and then reach the theme through apply or Theme::change. The theme observer leads to
 * keep_contrast, which passes the faint colours through readable.
 */
#include "app/preferences/appearance.h"

#include "app/preferences/bundled_themes.h"
#include "platform/entity/global.h"
#include "platform/paint/contrast.h"
#include "platform/text/text_system.h"
#include "platform/window/app.h"
#include "platform/window/context.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::appearance {

using tamsi::Theme;
using tamsi::ThemeMode;

namespace {

/// The menu bar, the header and a panel's toolbar above the content, and some room below them.
constexpr Length notification_top = 8_rem;

constexpr std::string_view editor_fonts[] = {"Menlo",
                                             "Monaco",
                                             "SF Mono",
                                             "Courier New",
                                             "Andale Mono",
                                             "JetBrains Mono",
                                             "JetBrainsMono Nerd Font",
                                             "Fira Code",
                                             "Source Code Pro",
                                             "IBM Plex Mono",
                                             "Hack",
                                             "Cascadia Code",
                                             "Roboto Mono",
                                             "Iosevka",
                                             "DejaVu Sans Mono",
                                             "Consolas"};

/// The monospace family that the theme had before any preference was applied.
struct DefaultFont {
    // Kept apart because apply overwrites the family in the theme, after which the original could
    // no longer be read there.
    std::string family;
};

// A global, so that both subscriptions last beyond apply_saved, which creates them.
struct Observers {
    Subscription new_windows;
    Subscription theme;
};

ThemeMode mode_for(ThemeChoice choice) {
    // System is resolved against the desktop at the moment of the call, so a later change of the
    // desktop needs a new call, which follow_desktop makes.
    const bool dark = choice == ThemeChoice::System
                          ? app().desktop().settings().appearance == WindowAppearance::Dark
                          : choice == ThemeChoice::Dark;
    return dark ? ThemeMode::Dark : ThemeMode::Light;
}

void ensure_contrast(Theme& theme) {
    const Towards direction = theme.is_dark() ? Towards::Lighter : Towards::Darker;
    tamsi::ThemeColor& colors = theme.colors;
    colors.muted_foreground =
        readable(colors.muted_foreground, {colors.background, colors.muted_background}, direction);
    // Here the warning and danger fills take the part of the text, measured against the page's
    // background.
    colors.warning_background = readable(colors.warning_background, {colors.background}, direction);
    colors.danger_background = readable(colors.danger_background, {colors.background}, direction);
}

/// Loading more themes applies the present one afresh, which undoes the repair.
void keep_contrast() {
    // The repair is tried on a copy, and the theme is edited only if a colour differs. This runs
    // on changes of the theme, so an edit at each call could set it off again; a second repair
    // changes nothing, which ends the chain.
    Theme repaired = tamsi::theme();
    ensure_contrast(repaired);
    if (repaired.colors != tamsi::theme().colors)
        Theme::edit(ensure_contrast);
}

void apply(const Appearance& appearance, ThemeChoice choice) {
    UpdateScope update;
    const auto light = chosen(appearance.light_theme, ThemeMode::Light);
    const auto dark = chosen(appearance.dark_theme, ThemeMode::Dark);
    Theme::edit([&](Theme& theme) {
        theme.light_theme = light;
        theme.dark_theme = dark;
    });
    // Both themes are in place before the mode is switched, and the font is written last, over
    // whatever the switch leaves.
    Theme::change(mode_for(choice));
    Theme::edit(
        [&](Theme& theme) { theme.mono_font_family = FontFamily(effective_font(appearance.font_family)); });
}

void follow_desktop() {
    const ThemeMode mode = mode_for(ThemeChoice::System);
    // Several windows may report the same change; once the mode matches, the rest do nothing. A
    // stored Light or Dark outranks the desktop.
    if (mode != tamsi::theme().mode && Prefs::current().theme_mode == ThemeChoice::System)
        Theme::change(mode);
}

void watch_window(const Entity<tamsi::base::Root>& root) {
    // A root whose window is gone is passed over. The root holds the subscription for its own
    // window.
    if (Context* window = root->window().get())
        root.update(&Model::keep, window->observe_appearance(follow_desktop));
}

}  // namespace

void apply_saved() {
    // Notifications come in at the top right below the menu bar, the header and a panel's own toolbar, so
    // that they cover none of their tools.
    Theme::edit(
        [](Theme& theme) { theme.notification.margins.top = notification_top.to_pixels(theme.font_size); });
    // Must come before apply: read afterwards, the user's chosen font would pass for the default.
    set_global(DefaultFont{std::string(tamsi::theme().mono_font_family.name())});
    set_global(Observers{observe_new<tamsi::base::Root>(watch_window), observe_global<Theme>(keep_contrast)});
    const Prefs prefs = Prefs::current();
    apply(prefs.appearance, prefs.theme_mode);
}

void change(FunctionRef<void(Appearance&)> edit) {
    // Applies the preferences that the edit hands back; without a result the theme stays as it is.
    if (const auto prefs = Prefs::edit([&](Prefs& stored) { edit(stored.appearance); }))
        apply(prefs->appearance, prefs->theme_mode);
}

void set_mode(ThemeChoice choice) {
    Prefs::edit([&](Prefs& prefs) { prefs.theme_mode = choice; });
    Theme::change(mode_for(choice));
}

void toggle_mode() {
    // Goes by what is shown, not by what is stored: with System on a dark desktop this stores
    // Light, and the theme stops following the desktop.
    set_mode(tamsi::theme().is_dark() ? ThemeChoice::Light : ThemeChoice::Dark);
}

std::string effective_font(const std::optional<std::string>& family) {
    // The argument of value_or is evaluated even when a family is given, so the DefaultFont global
    // must exist in either case.
    return family.value_or(global<DefaultFont>().family);
}

std::vector<std::string> font_names() {
    const std::vector<std::string> installed = text_system().all_font_names();
    // The default is listed without a check that it is installed, and the loop skips it so that it
    // does not appear twice.
    std::vector<std::string> names{effective_font(std::nullopt)};
    for (const std::string_view family : editor_fonts) {
        if (family != names.front() && std::ranges::find(installed, family) != installed.end())
            names.emplace_back(family);
    }
    return names;
}

Hsla readable(Hsla color, std::initializer_list<Hsla> backgrounds, Towards direction) {
    constexpr float least_contrast = 4.5f;
    const float step = direction == Towards::Darker ? -0.01f : 0.01f;
    auto is_too_close = [&](Hsla background) { return contrast_ratio(color, background) < least_contrast; };
    // Each pass tests the colour as moved so far, and one background that is too close is enough
    // to go on. Going lighter from 0.995, the next step would be 1.005, so the colour is returned
    // as it is, even if the contrast is still too low.
    while (std::ranges::any_of(backgrounds, is_too_close) && color.l + step >= 0 && color.l + step <= 1)
        color.l += step;
    return color;
}

}  // namespace quorbin::application::appearance
