/*
 * Checks colour parsing, gradient parsing, mixing and the derivation of theme tokens as plain
 * functions, without a window. Texts are turned into colours first, and the token tests then feed
 * such texts through derive_tokens() with the light theme as fallback. Failures are compared by
 * their exact message.
 */
#include "tamsi/component/theme/color_text.h"
#include "tamsi/component/theme/derive_tokens.h"
#include "tamsi/component/theme/oklab.h"
#include "testing/results.h"

#include <gmock/gmock.h>

namespace quorbin::tamsi {
namespace {

using test::must;

std::uint32_t packed(std::string_view text) {
    return must(try_parse_color(text)).to_rgba().packed();
}

TEST(ColorText, ReadsHexadecimalColoursAndPaletteShades) {
    // Results are packed as red, green, blue, alpha. An opacity of 50 becomes 0.5 * 255, rounded
    // to 0x80, and 20 becomes 51, or 0x33. The odd forms still parse: an unknown shade gives the
    // plain colour, an unreadable opacity counts as full, and a negative one as zero.
    const std::pair<std::string_view, std::uint32_t> cases[] = {
        {"#abcd", 0xaabbccdd},       {"blue", 0x3b82f6ff},         {"Blue-600/50", 0x2563eb80},
        {"blue-450", 0x3b82f6ff},    {"blue-500-600", 0x3b82f6ff}, {"white-700/20", 0xffffff33},
        {"red-500/abc", 0xef4444ff}, {"red/-20", 0xef444400},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(packed(text), expected) << text;
    EXPECT_EQ(test::error_of(try_parse_color("slate-500")), "Invalid color name");
    EXPECT_EQ(test::error_of(try_parse_color("-500")), "Empty color name");
    EXPECT_EQ(test::error_of(try_parse_color("red/100.5")), "Invalid color opacity");
}

TEST(ColorText, ReadsGradients) {
    EXPECT_EQ(must(parse_linear_gradient("linear-gradient(to top left, #000 20%, #fff 80%)")),
              linear_gradient(315, {colors::black, 0.2f}, {colors::white, 0.8f}));
    // The angle is brought into one turn, -450 + 720 = 270. Missing positions default to the ends,
    // and 120% is cut to 1.
    EXPECT_EQ(must(parse_linear_gradient("LINEAR-GRADIENT( -450deg , black, white 120%)")),
              linear_gradient(270, {colors::black, 0}, {colors::white, 1}));

    const std::pair<std::string_view, std::string_view> mistakes[] = {
        {"foo", "Unsupported background value"},
        {"linear-gradient(to top bottom, #000, #fff)", "Unsupported linear-gradient direction: top bottom"},
        {"linear-gradient(0.5turn, #000, #fff)", "Unsupported linear-gradient angle: 0.5turn"},
        {"linear-gradient(rgb(0,0,0), #fff)", "Invalid color name"},
        {"linear-gradient(90deg, , #fff)", "Expected color in linear-gradient color stop"},
    };
    for (auto [text, message] : mistakes)
        EXPECT_EQ(test::error_of(try_parse_theme_token(text)), message);
}

TEST(Oklab, MixesByEyeAndByAlpha) {
    // Halfway in Oklab is a lightness of 0.5, which cubed gives 0.125 linear light and about
    // 0.3886 after sRGB encoding, darker than the plain average.
    EXPECT_NEAR(mix_oklab(colors::white, colors::black, 0.5f).l, 0.3886, 1e-3);
    // A fully transparent colour adds no hue: the mix stays pure red and only its alpha is halved.
    EXPECT_EQ(mix_oklab(colors::red, colors::blue.alpha(0), 0.5f).to_rgba().packed(), 0xff000080);
}

TEST(DeriveTokens, ThirteenColoursGiveAllTheOthers) {
    for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        const ThemeTokens tokens = derive_tokens({}, mode, ThemeColor::light());
        for (auto [key, name] : color_keys())
            EXPECT_GT(tokens[key].color.a, 0) << name;
        EXPECT_EQ(tokens.button_background == tokens.background, mode == ThemeMode::Light);
        EXPECT_EQ(tokens.status_bar_border.color, ThemeColor::light().border);
    }
}

TEST(DeriveTokens, PassesGradientsOnAndKeepsRowsTranslucent) {
    ThemeConfigColors texts;
    // The background accepts a gradient and passes it on to the tab background, while border falls
    // back to the light theme's colour. The unreadable primary background falls back too, and link
    // follows it.
    texts.background = texts.border = "linear-gradient(#fff, #000)";
    texts.primary_background = "nothing";
    texts.list_active_background = "#ff0000";
    const ThemeTokens tokens = derive_tokens(texts, ThemeMode::Light, ThemeColor::light());

    EXPECT_TRUE(tokens.tab_background.background.is_gradient());
    EXPECT_EQ(tokens.button_background, colors::white);
    EXPECT_EQ(tokens.border, ThemeColor::light().border);
    EXPECT_EQ(tokens.link, ThemeColor::light().primary_background);
    // The opaque red is thinned to 0.2 for list rows and carried over to table rows, so content
    // beneath still shows.
    EXPECT_EQ(tokens.list_active_background, colors::red.alpha(0.2f));
    EXPECT_EQ(tokens.table_active_background, colors::red.alpha(0.2f));
    EXPECT_EQ(tokens.selection_background.color.a, 0.3f);

    // An alpha of 0x80 is 128 / 255, about 0.502, and is kept as given instead of being lowered to
    // the default 0.3.
    texts.selection_background = "#ff000080";
    EXPECT_GT(derive_tokens(texts, ThemeMode::Light, ThemeColor::light()).selection_background.color.a, 0.5f);
}

}  // namespace
}  // namespace quorbin::tamsi
