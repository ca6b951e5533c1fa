/*
 * Pins down how theme files are parsed, how a capture finds its style, and how a loaded theme
 * reaches the global state. The parsing tests work on values alone. The others go through
 * `ThemeRegistry::init` and `Theme::change`, then read `theme()` and `base::Theme::global()`,
 * which outlive a single test.
 */
#include "os/system.h"
#include "platform/text/text_system.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "tamsi/base/theme.h"
#include "tamsi/base/theme_tokens.h"
#include "tamsi/component/theme/default_fonts.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/theme/theme_registry.h"
#include "testing/results.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi {
namespace {

using test::must;
using testing::HasSubstr;

// Makes a set of one theme from bare JSON members. In the format string `{{` stands for a literal
// brace, so `"radius": 6` becomes `{"themes": [{"radius": 6}]}`.
Result<ThemeSet> parse_theme(std::string_view members) {
    return ThemeSet::parse(fmt::format(R"({{"themes": [{{{}}}]}})", members));
}

SharedThemeConfig config(std::string_view members) {
    return std::make_shared<ThemeConfig>(must(parse_theme(members)).themes.at(0));
}

TEST(ThemeFile, OneMistakeRefusesIt) {
    // Each case pairs the members of one theme with a part of the error expected for them. A key
    // given twice is refused even where its first value is null, as `ring` and `hint` show.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("radius": 6.0)", "radius"},
        {R"("mode": "Dark")", "unknown variant `Dark`, expected one of `light`, `dark`"},
        {R"("name": "a", "name": "b")", "duplicate field `name`"},
        {R"("colors": {"ring": null, "ring": "red"})", "duplicate field `ring`"},
        {R"("highlight": {"syntax": {}, "hint": null, "hint": null})", "duplicate field `hint`"},
        {R"("colors": null)", "struct ThemeConfigColors"},
        {R"("colors": [])", "invalid length 0, expected struct ThemeConfigColors with 141 elements"},
        {R"("colors": {"ring": 5})", "a string"},
        {R"("highlight": {})", "missing field `syntax`"},
        {R"("highlight": {"syntax": {}, "error": "red-500"})", "field `error`"},
        {R"("highlight": {"syntax": {"title": {"font_weight": 650}}})", "invalid value: 650"},
    };
    for (auto [members, message] : cases)
        EXPECT_THAT(test::error_of(parse_theme(members)), HasSubstr(message));
}

TEST(ThemeFile, RecordsMayBeArraysAndUnknownKeysAreSkipped) {
    // The first theme is an array, its values taken by position, with the mode written as an
    // object of one key. The second is an object whose unknown key comes twice, which is no
    // duplicate field.
    auto set = must(ThemeSet::parse(
        R"(["Set", null, null, [[false, "Night", {"dark": null}, 14], {"other": [1], "other": 2}]])"));
    ASSERT_EQ(set.themes.size(), 2);
    EXPECT_EQ(set.themes[0].mode, ThemeMode::Dark);
    EXPECT_EQ(set.themes[0].font_size, 14);
}

TEST(ThemeFile, ACaptureFallsBackToItsFirstSegment) {
    auto syntax =
        config(
            R"("highlight": {"syntax": {"string": ["#f00", "italic", 700], "string.special": {"color": "#00f"},
        "comment": {"color": "#f00"}, "comment.doc": {}}})")
            ->highlight->syntax;
    // There is no entry for the whole name, so the style is that of `string`, red, bold and
    // italic. The nearer `string.special`, which is blue, is passed over.
    EXPECT_EQ(syntax.style("string.special.symbol"),
              HighlightStyle(colors::red, FontWeight::Bold, FontStyle::Italic));
    // An entry of its own wins even when empty, so the red of `comment` does not show through.
    EXPECT_EQ(syntax.style("comment.doc"), HighlightStyle());
    EXPECT_EQ(syntax.style("text.code.span"), std::nullopt);
}

using TheCodeFont = test::UiTest;

// Before any other test applies a theme, so that it sees the first lookup.
TEST_F(TheCodeFont, OfLinuxIsTheSystemsMonospaceAndNothingIsMissing) {
    if (os::is_macos)
        GTEST_SKIP() << "Menlo is a font there";
    std::vector<std::string> warned;
    log::set_sink([&](const log::Record& record) {
        if (record.level <= log::Level::Warn)
            warned.emplace_back(record.message);
    });
    // The sink refers to `warned`, so it must be gone before that vector is. Being declared later,
    // this guard runs first, also when the test ends early.
    const ScopeExit restore([] { log::set_sink({}); });
    ThemeRegistry::init();
    Theme::change(ThemeMode::Light);
    EXPECT_EQ(theme().mono_font_family, text_system().resolve_family("monospace"));
    // A family that is asked for by name comes back unchanged.
    EXPECT_EQ(resolve_default_mono_font("Fira Code"), FontFamily("Fira Code"));
    EXPECT_THAT(warned, testing::IsEmpty());
}

class Theming : public test::UiTest {
protected:
    // Runs before each test of the fixture, as GoogleTest constructs a new one for each, and so
    // drops what the test before it edited.
    Theming() {
        ThemeRegistry::init();
        Theme::change(ThemeMode::Light);
    }
};

TEST_F(Theming, ColoursAndTokensFollowEachOtherUntilTheModeIsAppliedAgain) {
    const Background gradient = linear_gradient(0, {colors::red, 0}, {colors::blue, 1});
    // One edit changes a colour and another value's token, to show that each side is carried over
    // to the other.
    Theme::edit([&](Theme& edited) {
        edited.colors.ring = colors::green;
        edited.tokens.scrollbar_thumb_background = gradient;
    });
    EXPECT_EQ(theme().tokens.ring, colors::green);
    // A colour cannot hold a gradient, so it takes red, the stop at 0, while the base theme below
    // gets the whole gradient.
    EXPECT_EQ(theme().colors.scrollbar_thumb_background, colors::red);
    EXPECT_EQ(base::Theme::global().scrollbar_thumb.background, gradient);

    // Applying the mode anew throws both edits away, even though the mode was light already.
    Theme::change(ThemeMode::Light);
    EXPECT_EQ(theme().colors, ThemeColor::light());
}

TEST_F(Theming, AConfigurationKeepsWhatItDoesNotMention) {
    Theme::edit([](Theme& edited) {
        edited.apply_config(config(R"("mode": "dark", "radius": 0, "shadow": false)"));
    });
    EXPECT_TRUE(base::Theme::global().dark);
    // The configuration turned the mode dark but has no `highlight`, so the light highlighting
    // stays.
    EXPECT_EQ(theme().highlight_theme->name, "Default Light");

    // This edit sets nothing but the mode, so the radius and shadows checked below still come from
    // the configuration.
    Theme::edit([](Theme& edited) { edited.mode = ThemeMode::Light; });
    EXPECT_EQ(theme().colors, ThemeColor::light());
    EXPECT_EQ(base::Theme::global().tokens.radius.full, 0);
    EXPECT_TRUE(base::Theme::global().tokens.shadows.md.empty());
}

TEST_F(Theming, TheRegistryKeepsTheFirstOfANameAndReappliesTheMode) {
    // The green ring is there to be lost: the last check finds the light colours again only if
    // loading has reapplied the mode.
    Theme::edit([](Theme& edited) { edited.colors.ring = colors::green; });
    // The second theme is a number, which fails the whole load, so the valid "A" before it is not
    // registered either.
    EXPECT_FALSE(ThemeRegistry::global_mut().load_themes_from_str(R"({"themes": [{"name": "A"}, 5]})"));
    must(ThemeRegistry::global_mut().load_themes_from_str(
        R"({"themes": [{"name": "Default Light"}, {"name": "B"}]})"));
    EXPECT_EQ(ThemeRegistry::global().find("A"), nullptr);
    EXPECT_NE(ThemeRegistry::global().find("B"), nullptr);
    // The same pointer as the default, so the loaded theme of that name did not replace it.
    EXPECT_EQ(ThemeRegistry::global().find("Default Light"), default_theme_config(ThemeMode::Light));
    EXPECT_EQ(theme().colors, ThemeColor::light());
}

TEST_F(Theming, PlaceholderFontsBecomeInstalledOnes) {
    EXPECT_THAT(text_system().all_font_names(),
                testing::IsSupersetOf({theme().font_family.name(), theme().mono_font_family.name()}));
    const Font code{.family = theme().mono_font_family};
    // A narrow and a wide letter advance equally only in a monospace font, so this tells a real
    // code font from a proportional substitute.
    EXPECT_EQ(text_system().advance(code, 13, 'i'), text_system().advance(code, 13, 'W'));
}

}  // namespace
}  // namespace quorbin::tamsi
