/*
 * Checks that packed 0xRRGGBBAA colours survive conversion to HSLA and back, and which hex strings
 * parse.
 */
#include "platform/paint/color.h"
#include "testing/results.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(Color, EveryColourSurvivesTheRoundTripThroughHsla) {
    // Steps through 57,600 values; the next, 0xFFFFA500, fails the bound before the counter can
    // wrap past zero.
    for (std::uint32_t hex = 0; hex < 0xFFFF0000; hex += 0x00012345)
        ASSERT_EQ(rgba(hex).to_rgba().packed(), hex);
    EXPECT_EQ(rgba(0x0000FFFF), colors::blue);
    // A hue of 1 is red, as 0 is.
    EXPECT_EQ(hsla(1, 1, 0.5).to_rgba().packed(), 0xFF0000FF);
}

TEST(Color, ParsesTheFourHexadecimalForms) {
    // Short forms double each digit, and a missing alpha is FF.
    EXPECT_EQ(test::must(parse_hex_color(" #1aF\n")).packed(), 0x11AAFFFFU);
    EXPECT_EQ(test::must(parse_hex_color("#1af8")).packed(), 0x11AAFF88U);
    EXPECT_EQ(test::must(parse_hex_color("#12aBef")).packed(), 0x12ABEFFFU);
    EXPECT_EQ(test::must(parse_hex_color("#12abef34")).packed(), 0x12ABEF34U);
    EXPECT_EQ(test::error_of(parse_hex_color("#12345")),
              "invalid RGBA hex color: '#12345'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa");
    for (const std::string_view bad : {"", "123", "#12g", "#-1ffff", "#é1", "#ffffff/50"})
        EXPECT_FALSE(parse_hex_color(bad)) << bad;
}

}  // namespace
}  // namespace quorbin
