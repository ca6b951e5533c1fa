/*
 * Converts colours between bytes packed in an integer, hex text, channels and
 * hue-saturation-lightness, and lays one colour over another. Integers pass through `rgba` and
 * `from_rgba` to an `Hsla`, while parsed text stops at `Rgba`. Blending goes to channels and back,
 * since hues cannot be mixed directly. The functions share no state.
 */
#include "platform/paint/color.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace quorbin {

namespace {

std::string_view trim_ascii_space(std::string_view text) {
    constexpr std::string_view space = " \t\n\v\f\r";
    // In blank text nothing is found, so `min` cuts npos down to the full size; below, npos + 1
    // wraps to 0 and the result is empty.
    text.remove_prefix(std::min(text.find_first_not_of(space), text.size()));
    return text.substr(0, text.find_last_not_of(space) + 1);
}

// `max` must be exactly one of the channels, as it is compared with `==`. Greys have no hue and
// get 0, which also avoids dividing by zero.
float hue_of(Rgba color, float max, float chroma) {
    if (chroma == 0)
        return 0;
    if (max == color.r) {
        // Hues on the blue side of red come out negative and wrap: channels 1, 0, 0.5 give -0.5,
        // then 5.5 / 6.
        const float sector = (color.g - color.b) / chroma;
        return (sector < 0 ? sector + 6 : sector) / 6;
    }
    if (max == color.g)
        return ((color.b - color.r) / chroma + 2) / 6;
    return ((color.r - color.g) / chroma + 4) / 6;
}

}  // namespace

std::uint32_t Rgba::packed() const {
    const auto byte = [](float channel) {
        // Limited first, so that no channel spills into its neighbour's byte.
        return static_cast<std::uint32_t>(std::lround(Hsla::unit(channel) * 255));
    };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
}

Hsla Hsla::blend(Hsla top) const {
    if (top.is_transparent())
        return *this;
    if (top.is_opaque())
        return top;
    const Rgba under = to_rgba();
    const Rgba over = top.to_rgba();
    // Above zero, as a transparent `top` has returned already. With both alphas 0.5, total is 0.75
    // and share 2/3.
    const float total = over.a + under.a * (1 - over.a);
    const float share = over.a / total;
    return from_rgba({std::lerp(under.r, over.r, share), std::lerp(under.g, over.g, share),
                      std::lerp(under.b, over.b, share), is_opaque() ? 1 : total});
}

Rgba Hsla::to_rgba() const {
    const float chroma = (1 - std::abs(2 * l - 1)) * s;
    // Whole turns drop out, so a hue of 1 is red like 0.
    const float sector = unit(h - std::floor(h)) * 6;
    const int whole = static_cast<int>(sector);
    const float rising = whole % 2 == 0 ? sector - whole : 1 - (sector - whole);
    const float low = unit(l - chroma / 2);
    const float high = unit(l + chroma / 2);
    const float middle = unit(l - chroma / 2 + chroma * rising);
    // A tiny negative hue can round up to a full turn, making `whole` 6; the remainder brings it
    // back to red.
    switch (whole % 6) {
    case 0: return {high, middle, low, a};
    case 1: return {middle, high, low, a};
    case 2: return {low, high, middle, a};
    case 3: return {low, middle, high, a};
    case 4: return {middle, low, high, a};
    default: return {high, low, middle, a};
    }
}

Hsla Hsla::from_rgba(Rgba color) {
    const auto [min, max] = std::minmax({color.r, color.g, color.b});
    const float chroma = max - min;
    const float lightness = (max + min) / 2;
    float saturation = 0;
    // Black and white would divide by zero here.
    if (lightness != 0 && lightness != 1)
        saturation = chroma / (lightness < 0.5f ? 2 * lightness : 2 - 2 * lightness);
    return {hue_of(color, max, chroma), saturation, lightness, color.a};
}

Hsla rgb(std::uint32_t hex) {
    return rgba(hex << 8 | 0xff);
}

Hsla rgba(std::uint32_t hex) {
    const auto channel = [hex](int shift) { return static_cast<float>(hex >> shift & 0xff) / 255; };
    return Hsla::from_rgba({channel(24), channel(16), channel(8), channel(0)});
}

Result<Rgba> parse_hex_color(std::string_view text) {
    const std::string_view trimmed = trim_ascii_space(text);
    const std::string_view digits = trimmed.starts_with('#') ? trimmed.substr(1) : "";
    const bool is_short = digits.size() == 3 || digits.size() == 4;
    if (!is_short && digits.size() != 6 && digits.size() != 8)
        return fail("invalid RGBA hex color: '{}'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa", text);

    const std::size_t width = is_short ? 1 : 2;
    const std::string_view form = (is_short ? std::string_view("rgba") : "rrggbbaa").substr(0, digits.size());
    // Alpha stays 1 when the text has no digits for it.
    std::array<float, 4> channels{0, 0, 0, 1};
    for (std::size_t at = 0; at < digits.size(); at += width) {
        const std::string_view part = digits.substr(at, width);
        unsigned value = 0;
        // Comparing the end also catches a part read only halfway, such as "1g".
        if (std::from_chars(part.begin(), part.end(), value, 16).ptr != part.end()) {
            const bool is_ascii = std::ranges::all_of(part, [](unsigned char byte) { return byte < 0x80; });
            const Error cause(is_ascii ? "invalid digit in color" : "invalid unicode characters in color");
            return fail(
                cause.context(fmt::format("{} component of #{} for value: '{}'", form[at], form, text)));
        }
        // Times 0x11 repeats a single digit: 8 becomes 0x88.
        channels[at / width] = static_cast<float>(is_short ? value * 0x11 : value) / 255;
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace quorbin
