/*
 * Checks which theme is in force as the saved preferences, the desktop's appearance and clicks in
 * the preferences dialog change it. A case first calls start_with, which replaces the preferences
 * shared by the whole process and applies them before anything is shown. It then acts through the
 * desktop, the appearance functions or the dialog, and reads the outcome from the global theme()
 * and from Prefs::current().
 */
#include "app/preferences/appearance.h"
#include "app/preferences/bundled_themes.h"
#include "app/preferences/preferences_dialog.h"
#include "platform/paint/contrast.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/theme/theme_registry.h"
#include "ui_testing/component_test.h"

#include <set>

namespace quorbin::application {
namespace {

using tamsi::theme;
using tamsi::ThemeMode;
using namespace std::chrono_literals;

class AppearanceTest : public test::ComponentTest {
protected:
    // Runs before the base class is torn down, so the edits of a case are flushed while its host
    // still exists.
    ~AppearanceTest() override { Prefs::flush(); }

    void start_with(Prefs saved) {
        Prefs::edit([&](Prefs& prefs) { prefs = saved; });
        appearance::apply_saved();
        show_in_root([](Context&) { return div(); });
    }

    void set_desktop(WindowAppearance appearance) {
        desktop().chosen_settings.appearance = appearance;
        // Setting the field only changes what the desktop answers; this callback makes the
        // application look at it again.
        host.callbacks.settings_changed();
        settle();
    }

    void choose(std::string_view shown, std::string_view wanted) {
        click(find_text(shown).value().center());
        // The first click opens the list, and the clock must move on before the wanted item can be
        // found in it.
        advance(200ms);
        click(find_text(wanted).value().center());
    }

    static bool is_readable() {
        const auto& colors = theme().colors;
        // The weakest of the four pairs decides: ratios of 7, 5, 4.4 and 6 give 4.4, which fails.
        return std::min({contrast_ratio(colors.muted_foreground, colors.background),
                         contrast_ratio(colors.muted_foreground, colors.muted_background),
                         contrast_ratio(colors.warning_background, colors.background),
                         contrast_ratio(colors.danger_background, colors.background)}) >= 4.5f;
    }
};

TEST_F(AppearanceTest, StartingParsesOnlyTheSavedThemesAndFollowsTheDesktopOnlyIfAsked) {
    start_with({.appearance = {"No Such Theme", "Solarized Dark", "Hack"}});
    // Far fewer than the 38 names the next case lists, so the remaining themes are not loaded at
    // the start.
    EXPECT_EQ(tamsi::ThemeRegistry::global().themes().size(), 4u);
    EXPECT_EQ(theme().active_config()->name, "Default Light");
    // A dark theme asked for in light mode counts as unknown and gives the default of that mode.
    EXPECT_EQ(appearance::chosen("Ayu Dark", ThemeMode::Light)->name, "Default Light");

    set_desktop(WindowAppearance::Dark);
    EXPECT_EQ(theme().active_config()->name, "Solarized Dark");
    EXPECT_EQ(theme().mono_font_family, FontFamily("Hack"));

    appearance::toggle_mode();
    // The desktop is already dark, so it passes through light to make the second call a real
    // change. A theme still following it would end up dark.
    set_desktop(WindowAppearance::Light);
    set_desktop(WindowAppearance::Dark);
    EXPECT_FALSE(theme().is_dark());
}

TEST_F(AppearanceTest, EveryBundledThemeIsDistinctAndReadable) {
    start_with({});
    std::set<std::uint32_t> backgrounds;
    for (const auto& [mode, count] : {std::pair{ThemeMode::Light, 12u}, {ThemeMode::Dark, 26u}}) {
        const auto names = appearance::theme_names(mode);
        // Listing the names loads themes into the registry, which must leave the colours in force
        // usable.
        EXPECT_TRUE(is_readable()) << "after loading more themes";
        ASSERT_EQ(names.size(), count);
        EXPECT_TRUE(names.front().starts_with("Default"));
        appearance::set_mode(mode == ThemeMode::Dark ? ThemeChoice::Dark : ThemeChoice::Light);
        for (const std::string& name : names) {
            // Both slots get the name, so it is the active theme whichever mode is on.
            appearance::change([&](Appearance& chosen) { chosen.light_theme = chosen.dark_theme = name; });
            EXPECT_EQ(theme().active_config()->name, name);
            EXPECT_TRUE(theme().active_config()->highlight) << name;
            EXPECT_TRUE(is_readable()) << name;
            EXPECT_GE(contrast_ratio(theme().colors.foreground, theme().colors.background), 4.5f) << name;
            // The set spans both modes, so a repeated background fails even between a light and a
            // dark theme. The default of each mode is left out.
            if (name != names.front())
                EXPECT_TRUE(backgrounds.insert(theme().colors.background.to_rgba().packed()).second) << name;
        }
    }
}

TEST_F(AppearanceTest, TheDialogAppliesAndStoresEachChoiceAtOnce) {
    start_with({.view = {.font_size = 31}});
    bool project_is_open = true;
    update([&](Context& context) {
        // While this returns true the dialog leaves the saved size alone; once it returns false,
        // the buttons change the saved size itself.
        preferences::open(context, [&](float, Context&) { return project_is_open; });
    });
    advance(1s);

    choose("Default Light", "Ayu Light");
    EXPECT_EQ(theme().active_config()->name, "Ayu Light");
    choose("System", "Dark");
    EXPECT_EQ(Prefs::current().theme_mode, ThemeChoice::Dark);
    EXPECT_EQ(Prefs::current().appearance, (Appearance{.light_theme = "Ayu Light"}));
    update([](Context&) { appearance::toggle_mode(); });
    EXPECT_TRUE(shows("Light"));

    click(center_of("font-smaller"));
    EXPECT_EQ(Prefs::current().view.font_size, 31);
    project_is_open = false;
    // From 31 the first press gives 32, and the other two stay at that upper limit.
    for (int presses = 0; presses < 3; ++presses)
        click(center_of("font-bigger"));
    EXPECT_TRUE(shows("32 pt"));
    EXPECT_EQ(Prefs::current().view.font_size, 32);
}

}  // namespace
}  // namespace quorbin::application
