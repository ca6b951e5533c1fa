/*
 * Resolves LaTeX colours to 8-bit RGB. `parse` reads a name with optional `!` mixes, as
 * `red!50!blue`, looking its names up through `named`, which asks the user's colours before the
 * built-in table. `in_model` reads a numeric specification such as `0.5,0,1` under a named model.
 * Both give no colour when a part of their input cannot be read or is out of range, rather than a
 * partial or default one.
 */
#include "latex/projection/color.h"

#include "support/numbers.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quorbin::latex::projection::color {
namespace {

// `rgb` packs the channels as 0xRRGGBB.
struct Builtin {
    std::string_view name;
    std::uint32_t rgb;
};

// The basic colour names, then the capitalised names of the extended printer palette.
constexpr std::array<Builtin, 87> builtins{{
    {"red", 0xff0000},           {"green", 0x00ff00},       {"blue", 0x0000ff},
    {"cyan", 0x00ffff},          {"magenta", 0xff00ff},     {"yellow", 0xffff00},
    {"black", 0x000000},         {"white", 0xffffff},       {"gray", 0x808080},
    {"darkgray", 0x404040},      {"lightgray", 0xbfbfbf},   {"brown", 0xbf8040},
    {"lime", 0xbfff00},          {"olive", 0x808000},       {"orange", 0xff8000},
    {"pink", 0xffbfbf},          {"purple", 0xbf0040},      {"teal", 0x008080},
    {"violet", 0x800080},        {"Apricot", 0xfbb982},     {"Aquamarine", 0x00b5be},
    {"Bittersweet", 0xc04f17},   {"Black", 0x211e1f},       {"Blue", 0x2d2f92},
    {"BlueGreen", 0x00b3b8},     {"BlueViolet", 0x473992},  {"BrickRed", 0xb6321c},
    {"Brown", 0x792500},         {"BurntOrange", 0xf7921d}, {"CadetBlue", 0x74729a},
    {"CarnationPink", 0xf282b4}, {"Cerulean", 0x00a2e3},    {"CornflowerBlue", 0x41b0e4},
    {"Cyan", 0x00aeef},          {"Dandelion", 0xfdbc42},   {"DarkOrchid", 0xa4538a},
    {"Emerald", 0x00a99d},       {"ForestGreen", 0x009b55}, {"Fuchsia", 0x8c368c},
    {"Goldenrod", 0xffdf42},     {"Gray", 0x949698},        {"Green", 0x00a64f},
    {"GreenYellow", 0xdfe674},   {"JungleGreen", 0x00a99a}, {"Lavender", 0xf49ec4},
    {"LimeGreen", 0x8dc73e},     {"Magenta", 0xec008c},     {"Mahogany", 0xa9341f},
    {"Maroon", 0xaf3235},        {"Melon", 0xf89e7b},       {"MidnightBlue", 0x006795},
    {"Mulberry", 0xa93c93},      {"NavyBlue", 0x006eb8},    {"OliveGreen", 0x3c8031},
    {"Orange", 0xf58137},        {"OrangeRed", 0xed135a},   {"Orchid", 0xaf72b0},
    {"Peach", 0xf7965a},         {"Periwinkle", 0x7977b8},  {"PineGreen", 0x008b72},
    {"Plum", 0x92268f},          {"ProcessBlue", 0x00b0f0}, {"Purple", 0x99479b},
    {"RawSienna", 0x974006},     {"Red", 0xed1b23},         {"RedOrange", 0xf26035},
    {"RedViolet", 0xa1246b},     {"Rhodamine", 0xef559f},   {"RoyalBlue", 0x0071bc},
    {"RoyalPurple", 0x613f99},   {"RubineRed", 0xed017d},   {"Salmon", 0xf69289},
    {"SeaGreen", 0x3fbc9d},      {"Sepia", 0x671800},       {"SkyBlue", 0x46c5dd},
    {"SpringGreen", 0xc6dc67},   {"Tan", 0xda9d76},         {"TealBlue", 0x00aeb3},
    {"Thistle", 0xd883b7},       {"Turquoise", 0x00b4ce},   {"Violet", 0x58429b},
    {"VioletRed", 0xef58a0},     {"White", 0xffffff},       {"WildStrawberry", 0xee2967},
    {"Yellow", 0xfff200},        {"YellowGreen", 0x98cc70}, {"YellowOrange", 0xfaa21a},
}};

constexpr Rgb from_hex(std::uint32_t rgb) {
    // The narrowing casts keep the low eight bits of each shift: 0xff8000 gives 255, 128, 0.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
}

/// A channel of `value` × 255, rounded half away from zero and kept within a byte.
std::uint8_t channel(double value) {
    // The clamp comes before the cast, since converting a double outside the byte's range is
    // undefined. 0.5 gives 127.5 and so 128.
    return static_cast<std::uint8_t>(std::clamp(std::round(value * 255.0), 0.0, 255.0));
}

/// `percent` of `a` and the rest of `b`. Scaled by 100 first, so that halves stay exact.
std::uint8_t mixed(std::uint8_t a, std::uint8_t b, double percent) {
    // 30 percent of 255 over 0 is 7650 / 100 = 76.5, which rounds to 77; multiplying by an inexact
    // 0.3 could land just below the half. Only the upper bound is needed here, as `parse` turns
    // away percentages below 0 or above 100.
    return static_cast<std::uint8_t>(
        std::min(std::round((percent * a + (100.0 - percent) * b) / 100.0), 255.0));
}

/// The comma-separated numbers of a specification, if there are exactly `count` of them.
std::optional<std::vector<double>> values(std::string_view spec, std::size_t count) {
    std::vector<double> numbers;
    for (const std::string_view part : split(spec, ',')) {
        // One part that is no number fails the whole specification, whatever the count.
        const auto number = parse_double(trim(part));
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

bool in_unit(const std::vector<double>& numbers) {
    // A NaN fails the comparisons and is turned away too.
    return std::ranges::all_of(numbers, [](double value) { return value >= 0.0 && value <= 1.0; });
}

// The value of one hexadecimal digit in either case: `b` and `B` both give 11.
std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::optional<Rgb> named(std::string_view name, const UserColors& colors) {
    // A user's colour hides a built-in one of the same name. The built-in names are compared with
    // their case, so `red` is 0xff0000 and `Red` is 0xed1b23.
    if (const auto found = colors.find(name); found != colors.end())
        return found->second;
    for (const Builtin& builtin : builtins) {
        if (builtin.name == name)
            return from_hex(builtin.rgb);
    }
    return std::nullopt;
}

// Mixes from left to right, each result being the first colour of the next mix. `red!50!blue`
// gives 128, 0, 128; a further `!50` mixes that with white to 192, 128, 192. The channels are
// rounded to bytes after each step, so the order and number of steps can show in the result.
std::optional<Rgb> parse(std::string_view expression, const UserColors& colors) {
    expression = trim(expression);
    if (expression.empty())
        return std::nullopt;
    const std::vector<std::string_view> parts = split(expression, '!');
    auto current = named(trim(parts[0]), colors);
    if (!current)
        return std::nullopt;
    // After the first name the parts go in pairs, a percentage and then a colour name.
    for (std::size_t i = 1; i < parts.size(); i += 2) {
        const auto percent = parse_double(trim(parts[i]));
        if (!percent || *percent < 0.0 || *percent > 100.0)
            return std::nullopt;
        // White stands in when the last percentage has no name after it: `red!20` gives 255, 204,
        // 204.
        Rgb other{255, 255, 255};
        if (i + 1 < parts.size()) {
            const auto next = named(trim(parts[i + 1]), colors);
            // An unknown name fails the whole expression; only a missing one means white.
            if (!next)
                return std::nullopt;
            other = *next;
        }
        current = Rgb{mixed(current->red, other.red, *percent), mixed(current->green, other.green, *percent),
                      mixed(current->blue, other.blue, *percent)};
    }
    return current;
}

// Model names are told apart by case: `rgb` takes fractions from 0 to 1 and `RGB` whole numbers
// from 0 to 255, so `1,0.5,0` in the first and `255,128,0` in the second are the same colour.
std::optional<Rgb> in_model(std::string_view model, std::string_view spec) {
    model = trim(model);
    if (model == "rgb") {
        const auto numbers = values(spec, 3);
        if (!numbers || !in_unit(*numbers))
            return std::nullopt;
        return Rgb{channel((*numbers)[0]), channel((*numbers)[1]), channel((*numbers)[2])};
    }
    if (model == "RGB") {
        const auto numbers = values(spec, 3);
        if (!numbers)
            return std::nullopt;
        std::array<std::uint8_t, 3> channels{};
        for (std::size_t i = 0; i < 3; ++i) {
            const double value = (*numbers)[i];
            // Fractions such as 127.5 are refused, not rounded. What passes is a whole number
            // within a byte, so the cast below is exact.
            if (value < 0.0 || value > 255.0 || value != std::floor(value))
                return std::nullopt;
            channels[i] = static_cast<std::uint8_t>(value);
        }
        return Rgb{channels[0], channels[1], channels[2]};
    }
    if (model == "gray") {
        const auto numbers = values(spec, 1);
        if (!numbers || !in_unit(*numbers))
            return std::nullopt;
        // One level serves all three channels: 0.5 gives 128, the same as the built-in `gray`.
        const std::uint8_t level = channel((*numbers)[0]);
        return Rgb{level, level, level};
    }
    if (model == "cmyk") {
        const auto numbers = values(spec, 4);
        if (!numbers || !in_unit(*numbers))
            return std::nullopt;
        // The const reference keeps the temporary array alive for as long as the names are used.
        const auto& [c, m, y, k] = std::array{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
        // Each ink takes away its own channel, and black darkens all three: `0,0.5,1,0.2` gives
        // 0.8, 0.4 and 0, so 204, 102, 0.
        return Rgb{channel((1 - c) * (1 - k)), channel((1 - m) * (1 - k)), channel((1 - y) * (1 - k))};
    }
    if (model == "HTML") {
        spec = trim(spec);
        // Exactly six digits: the short three-digit form and a leading `#` are both refused.
        if (spec.size() != 6)
            return std::nullopt;
        std::array<std::uint8_t, 3> channels{};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto high = hex_digit(spec[2 * i]);
            const auto low = hex_digit(spec[2 * i + 1]);
            if (!high || !low)
                return std::nullopt;
            // Two digits make a channel, the high one first: `FF8000` gives 15 * 16 + 15 = 255,
            // then 128 and 0.
            channels[i] = static_cast<std::uint8_t>(*high * 16 + *low);
        }
        return Rgb{channels[0], channels[1], channels[2]};
    }
    // A model other than the five above gives no colour.
    return std::nullopt;
}

}  // namespace quorbin::latex::projection::color
