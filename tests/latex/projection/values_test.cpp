/*
 * Checks, by tables of input and expected text, how colour expressions, colour models and
 * quantities with units are read. Input that cannot be read gives an empty optional, which the
 * tests turn into "none" so that refusals sit in the same tables as results.
 */
#include "latex/projection/color.h"
#include "latex/projection/quantity.h"

#include <gtest/gtest.h>

namespace quorbin::latex::projection {
namespace {

std::string hex(const std::optional<Rgb>& rgb) {
    if (!rgb)
        return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", rgb->red, rgb->green, rgb->blue);
    return text;
}

// A percentage weighs the colour before it against the one after it, or against white when none
// follows. `red!30!blue` gives red 0.3 × 255 = 76.5, shown as 4d, and blue 178.5, shown as b3; a
// further `!50` mixes that half with white, giving a680d9. Names are case-sensitive, as `red` and
// `Red` differ.
TEST(Colors, ExpressionsMixNamedColoursByPercentages) {
    color::UserColors user;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"red", "ff0000"},
        {"Red", "ed1b23"},
        {"blue!50", "8080ff"},
        {"red!0", "ffffff"},
        {"red!100!blue", "ff0000"},
        {" red ! 30 ", "ffb3b3"},
        {"red!30!blue", "4d00b3"},
        {"red!30!blue!50", "a680d9"},
        {"red!150", "none"},
        {"red!x", "none"},
        {"Crimson", "none"},
        {"red!30!Crimson", "none"},
        {"", "none"},
        {"red!30!", "none"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(hex(color::parse(expression, user)), expected) << expression;
    // A user's colour takes precedence over the built-in one of the same name.
    user["red"] = {0x80, 0, 0};
    EXPECT_EQ(hex(color::parse("red", user)), "800000");
}

// Case tells two models apart: `rgb` takes fractions from 0 to 1, so 0.5 becomes 127.5 and shows
// as 80, while `RGB` takes whole numbers and refuses 12.5. Blanks around the model and its values
// are ignored.
TEST(Colors, ModelsConvertTheirValues) {
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"rgb", "1,0.5,0", "ff8000"},  {"RGB", "255,128,0", "ff8000"},     {"RGB", "12.5,0,0", "none"},
        {"rgb", "1,0", "none"},        {"rgb", "1.5,0,0", "none"},         {"gray", "0.5", "808080"},
        {"cmyk", "0,1,1,0", "ff0000"}, {"HTML", "FF8000", "ff8000"},       {"HTML", "#FF8000", "none"},
        {"hsb", "0,1,1", "none"},      {" rgb ", " 0 , 0 , 1 ", "0000ff"},
    };
    for (const auto& [model, spec, expected] : cases)
        EXPECT_EQ(hex(color::in_model(model, spec)), expected) << model << " " << spec;
}

// One group is a unit alone, two are a number and its unit. `\per` moves just the next unit below
// the slash, and several there gain brackets, as in m/(s K). An exponent needs digits before its
// `e`, so `e5` stays as written. A prefix or power without a unit is refused.
TEST(Quantities, UnitsAndNumbersAreShownCompactly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"{\\kilo\\gram\\metre\\per\\second\\squared}", "kg m/s²"},
        {"{\\metre\\per\\second\\per\\kelvin}", "m/(s K)"},
        {"{\\per\\second}", "1/s"},
        {"{\\square\\metre}", "m²"},
        {"{\\metre\\squared}", "m²"},
        {"{\\metre\\tothe{-3}}", "m⁻³"},
        {"{\\squared}", "none"},
        {"{\\kilo}", "none"},
        {"{\\kilogram}", "none"},
        {"{\\micro\\metre}", "µm"},
        {"{\\ohm}", "Ω"},
        {"{m^2}", "m²"},
        {"{s^-1}", "s⁻¹"},
        {"{m^{2}}", "none"},
        {"{3.2e5}{\\metre}", "3.2×10⁵ m"},
        {"{1e+5}{\\second}", "1×10⁵ s"},
        {"{1E-3}{\\second}", "1×10⁻³ s"},
        {"{e5}{\\metre}", "e5 m"},
        {"{1.5e}{\\metre}", "1.5e m"},
        {"{2 \\pm 0.1}{\\metre}", "2 ± 0.1 m"},
        {"{$x$}{\\metre}", "none"},
        {"{90}{\\degree}", "90°"},
        {"{20}{\\celsius}", "20 °C"},
        {"{5}{\\arcminute}", "5′"},
        {"{50}{\\percent}", "50 %"},
        {"{1}{2}{3}", "none"},
        {"{1}{\\metre} x", "none"},
        {"{1}{\\metre", "none"},
        {"", "none"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(quantity::shown(arguments).value_or("none"), expected) << arguments;
    // A character with no raised form here, such as the x, is kept as it is.
    EXPECT_EQ(quantity::power("2x"), "²x");
}

}  // namespace
}  // namespace quorbin::latex::projection
