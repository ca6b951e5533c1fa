/*
 * Turns colour names and steps into shades of a palette that is embedded in the program as JSON.
 * The JSON is parsed at the first lookup and kept for the rest of the run. A name becomes its
 * position in one list, and that position is both the enum value and the index of the family's
 * shades.
 */
#include "tamsi/component/theme/palette.h"

#include "support/embedded.h"
#include "support/json.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/verify.h"

#include <algorithm>
#include <array>
#include <map>

namespace quorbin::embedded {
extern const EmbeddedFiles default_theme;
}

namespace quorbin::tamsi {
namespace {

// Must stay in the order of `ColorName`, since positions are cast to it and back: "gray" at 3 is
// `ColorName::Gray`. The names are also the keys looked up in the JSON.
constexpr auto color_names = std::to_array<std::string_view>({
    "white", "black", "neutral", "gray", "red",    "orange", "amber",  "yellow",  "lime", "green", "emerald",
    "teal",  "cyan",  "sky",     "blue", "indigo", "violet", "purple", "fuchsia", "pink", "rose",
});

using Shades = std::map<std::uint64_t, Hsla>;
using PaletteColors = std::array<Shades, color_names.size()>;

// "210 40% 98%" gives hue 210 / 360 = 0.583, saturation 0.4 and lightness 0.98. The percent signs
// may be left out.
Result<Hsla> from_hsl_channel(std::string_view text) {
    auto words = split_whitespace(text);
    if (words.size() != 3)
        return fail("expected hslChannel has 3 parts, e.g: '210 40% 98%'");
    auto number = [&](std::size_t index) { return parse_float(trim_end(words[index], "%")); };
    auto hue = number(0);
    auto saturation = number(1);
    auto lightness = number(2);
    if (!hue || !saturation || !lightness)
        return fail("expected numeric hslChannel values, e.g: '210 40% 98%'");
    return hsla(*hue / 360, *saturation / 100, *lightness / 100);
}

Result<Shades> read_shades(const Json& entry) {
    Shades shades;
    // A family with a single shade may be a bare object instead of an array. Without a "scale" it
    // is filed under the default shade.
    for (const Json& shade : entry.is_array() ? entry.elements() : Json::Array{entry}) {
        auto step = TRY(shade.field_or("scale", default_shade));
        shades[step] = TRY(from_hsl_channel(TRY(shade.field<std::string>("hslChannel"))));
    }
    return shades;
}

Result<PaletteColors> read_palette() {
    auto document = TRY(Json::parse(*embedded::default_theme.find("default-colors.json")));
    PaletteColors palette;
    for (std::size_t index = 0; index < palette.size(); ++index)
        palette[index] = TRY(read_shades(document[color_names[index]]));
    return palette;
}

const PaletteColors& default_colors() {
    // Parsed once. A failure is kept too, and ends the program, as there is no palette to fall
    // back on.
    static const auto palette = with_context(read_palette(), "failed to parse default-colors.json");
    if (!palette)
        panic(palette.error().chain());
    return *palette;
}

}  // namespace

Result<ColorName> parse_color_name(std::string_view text) {
    auto name = std::ranges::find(color_names, unicode::to_lower(text));
    if (name == color_names.end())
        return fail("Invalid color name");
    return static_cast<ColorName>(name - color_names.begin());
}

Hsla scale(ColorName name, std::uint64_t step) {
    const Shades& shades = default_colors()[static_cast<std::size_t>(name)];
    // A step of 150 gives shade 500. Each family therefore needs an entry for the default shade,
    // or `at` throws.
    return shades.at(shades.contains(step) ? step : default_shade);
}

}  // namespace quorbin::tamsi
