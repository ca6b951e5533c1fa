/*
 * Parses colour and gradient texts into colours, backgrounds and theme tokens. A theme token is
 * tried as a plain colour first and as a linear gradient second; the stops of a gradient go back
 * through the plain colour parser. Failures travel up as error results, and the clamped variant
 * reuses the token parser before it limits alpha.
 */
#include "tamsi/component/theme/color_text.h"

#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "tamsi/component/theme/palette.h"

#include <algorithm>
#include <cmath>

namespace quorbin::tamsi {
namespace {

constexpr float full_turn = 360;
constexpr float towards_bottom = 180;

Result<float> read_number(std::string_view text) {
    if (auto number = parse_float(text))
        return *number;
    return fail(Error(text.empty() ? "cannot parse float from empty string" : "invalid float literal"));
}

// Without the separator the whole text is the first half and the second is empty, so optional
// parts need no case of their own.
StringHalves split_at_first(std::string_view text, std::string_view separator) {
    return split_once(text, separator).value_or(StringHalves{text, ""});
}

// "blue-600/50" splits into "blue-600" and "50", then into "blue" and "600", and gets an opacity
// of 0.5. A step or opacity that is missing or doesn't parse falls back to default_shade or 100.
Result<Hsla> parse_palette_reference(std::string_view text) {
    auto [shade, opacity] = split_at_first(text, "/");
    auto [name, step] = split_at_first(shade, "-");
    if (name.empty())
        return fail("Empty color name");

    auto family = TRY(parse_color_name(name));
    float percent = parse_float(opacity).value_or(100);
    if (percent > 100)
        return fail("Invalid color opacity");
    return scale(family, parse_integer<std::uint64_t>(step).value_or(default_shade)).opacity(percent / 100);
}

/// Splits at the commas that lie outside parentheses.
std::vector<std::string_view> split_arguments(std::string_view text) {
    std::vector<std::string_view> arguments;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Clamped at zero, so a stray closing parenthesis can't hide the commas after it.
        depth = std::max(depth + (text[at] == '(') - (text[at] == ')'), 0);
        if (text[at] == ',' && depth == 0) {
            arguments.push_back(trim(text.substr(start, at - start)));
            start = at + 1;
        }
    }
    // The last piece has no comma behind it. It is added even when empty, so the result holds at
    // least one argument.
    arguments.push_back(trim(text.substr(start)));
    return arguments;
}

// Word order and repeats don't matter, as each side is erased wherever it occurs. Any word left
// over, or two opposite sides, gives no angle.
std::optional<float> angle_towards(std::string_view sides) {
    // By row from the top, and by column from the left.
    constexpr std::optional<float> angles[3][3] = {{315, 0, 45}, {270, std::nullopt, 90}, {225, 180, 135}};

    auto words = split_whitespace(sides);
    auto top = std::erase(words, "top") > 0;
    auto right = std::erase(words, "right") > 0;
    auto bottom = std::erase(words, "bottom") > 0;
    auto left = std::erase(words, "left") > 0;
    if (!words.empty() || (top && bottom) || (left && right))
        return std::nullopt;
    // The flags pick row and column around the centre: "top right" gives row 0, column 2, hence
    // 45. No side at all lands on the empty centre.
    return angles[1 + bottom - top][1 + right - left];
}

Result<float> parse_direction(std::string_view text) {
    auto direction = ascii::to_lower(text);
    if (auto degrees = strip_suffix(direction, "deg")) {
        // fmod keeps the sign, so negative angles are shifted by a full turn: -45deg becomes 315,
        // and 405deg becomes 45.
        float angle = std::fmod(TRY(read_number(trim(*degrees))), full_turn);
        return angle < 0 ? angle + full_turn : angle;
    }
    auto sides = strip_prefix(direction, "to ");
    if (!sides)
        return fail("Unsupported linear-gradient angle: {}", direction);
    if (auto angle = angle_towards(*sides))
        return *angle;
    return fail("Unsupported linear-gradient direction: {}", *sides);
}

// `position` is the default for a stop without a percentage. "#000 20%" loses its last word to
// give 0.2, and the words before it are joined again as the colour.
Result<ColorStop> parse_linear_color_stop(std::string_view text, float position) {
    auto words = split_whitespace(text);
    if (!words.empty() && words.back().ends_with('%')) {
        position = TRY(read_number(without_suffix(words.back(), "%"))) / 100;
        words.pop_back();
    }
    if (words.empty())
        return fail("Expected color in linear-gradient color stop");
    return ColorStop{TRY(try_parse_color(join(words, " "))), std::clamp(position, 0.0f, 1.0f)};
}

}  // namespace

Result<Hsla> try_parse_color(std::string_view text) {
    if (text.starts_with('#'))
        return Hsla::from_rgba(TRY(parse_hex_color(text)));
    return parse_palette_reference(text);
}

Result<Background> parse_linear_gradient(std::string_view text) {
    constexpr std::string_view opening = "linear-gradient(";
    text = trim(text);
    if (!ascii::starts_with_ignoring_case(text, opening) || !text.ends_with(')'))
        return fail("Unsupported background value");

    auto arguments = split_arguments(without_suffix(text.substr(opening.size()), ")"));
    if (arguments.size() != 2 && arguments.size() != 3)
        return fail(
            "Expected linear-gradient with two color stops, e.g. linear-gradient(135deg, #000, #fff)");
    float angle = arguments.size() == 3 ? TRY(parse_direction(arguments.front())) : towards_bottom;
    // Counting from the end finds the stops whether or not a direction comes first.
    auto from = TRY(parse_linear_color_stop(arguments[arguments.size() - 2], 0));
    auto to = TRY(parse_linear_color_stop(arguments.back(), 1));
    return linear_gradient(angle, from, to);
}

// When neither form parses, the caller sees the gradient's error: "blue-600/150" reports an
// unsupported background value, not a bad opacity.
Result<ThemeToken> try_parse_theme_token(std::string_view text) {
    if (auto color = try_parse_color(text))
        return *color;
    return TRY(parse_linear_gradient(text));
}

// Each stop is limited alone: with a maximum of 0.2, alphas 0.5 and 0.1 become 0.2 and 0.1.
Result<Background> try_parse_background_clamped(std::string_view text, float max_alpha) {
    auto capped = [&](ColorStop stop) {
        return ColorStop{stop.color.alpha(std::min(stop.color.a, max_alpha)), stop.position};
    };
    Background fill = TRY(try_parse_theme_token(text)).background;
    if (fill.is_gradient())
        return linear_gradient(fill.angle(), capped(fill.from()), capped(fill.to()));
    return capped(fill.from()).color;
}

}  // namespace quorbin::tamsi
