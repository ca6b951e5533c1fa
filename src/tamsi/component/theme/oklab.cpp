/*
 * Converts colours between sRGB and Oklab and blends two of them there. The way in decodes the
 * channels to linear light, turns them into cone responses, takes cube roots and applies a second
 * matrix; the way out undoes these steps in reverse order. Neither carries alpha, so the blend
 * works that out itself.
 */
#include "tamsi/component/theme/oklab.h"

#include <array>
#include <cmath>

namespace quorbin::tamsi {
namespace {

using Vector = std::array<float, 3>;
using Matrix = std::array<Vector, 3>;

constexpr Matrix rgb_to_cones{{
    {0.4122214708f, 0.5363325363f, 0.0514459929f},
    {0.2119034982f, 0.6806995451f, 0.1073969566f},
    {0.0883024619f, 0.2817188376f, 0.6299787005f},
}};
// The first row sums to 1 and the others to 0, so a grey, whose cone responses are equal, gets 0
// for `a` and `b`.
constexpr Matrix cones_to_lab{{
    {0.2104542553f, 0.7936177850f, -0.0040720468f},
    {1.9779984951f, -2.4285922050f, 0.4505937099f},
    {0.0259040371f, 0.7827717662f, -0.8086757660f},
}};
// The inverse of `cones_to_lab`, as `cones_to_rgb` is of `rgb_to_cones`. Change them only in
// pairs, or a round trip shifts colours.
constexpr Matrix lab_to_cones{{
    {1, 0.3963377774f, 0.2158037573f},
    {1, -0.1055613458f, -0.0638541728f},
    {1, -0.0894841775f, -1.2914855480f},
}};
constexpr Matrix cones_to_rgb{{
    {4.0767416621f, -3.3077115913f, 0.2309699292f},
    {-1.2684380046f, 2.6097574011f, -0.3413193965f},
    {-0.0041960863f, -0.7034186147f, 1.7076147010f},
}};

Vector times(const Matrix& matrix, Vector vector) {
    auto row = [&](const Vector& factors) {
        return factors[0] * vector[0] + factors[1] * vector[1] + factors[2] * vector[2];
    };
    return {row(matrix[0]), row(matrix[1]), row(matrix[2])};
}

float decode_srgb(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

// A negative channel, from a colour outside sRGB, takes the linear branch, so `pow` never sees it.
float encode_srgb(float linear) {
    return Hsla::unit(linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f);
}

}  // namespace

Oklab rgb_to_oklab(Rgba color) {
    Vector cones = times(rgb_to_cones, {decode_srgb(color.r), decode_srgb(color.g), decode_srgb(color.b)});
    for (float& response : cones)
        response = std::cbrt(response);
    auto [l, a, b] = times(cones_to_lab, cones);
    return {l, a, b};
}

Rgba oklab_to_rgb(Oklab color) {
    Vector cones = times(lab_to_cones, {color.l, color.a, color.b});
    for (float& response : cones)
        response = response * response * response;
    auto [red, green, blue] = times(cones_to_rgb, cones);
    return {encode_srgb(red), encode_srgb(green), encode_srgb(blue), 1};
}

Hsla mix_oklab(Hsla color, Hsla other, float weight) {
    float own_alpha = Hsla::unit(weight) * color.a;
    float alpha = own_alpha + (1 - Hsla::unit(weight)) * other.a;
    // Nothing visible is left, and the share below would be 0 / 0.
    if (alpha == 0)
        return colors::transparent;

    Oklab from = rgb_to_oklab(other.to_rgba());
    Oklab to = rgb_to_oklab(color.to_rgba());
    // With weight 0.5, alpha 1 in `color` and 0.5 in `other`, alpha is 0.5 + 0.25 = 0.75 and the
    // share 0.5 / 0.75 = 2/3.
    float share = own_alpha / alpha;
    Oklab mixed{std::lerp(from.l, to.l, share), std::lerp(from.a, to.a, share),
                std::lerp(from.b, to.b, share)};
    return Hsla::from_rgba(oklab_to_rgb(mixed)).alpha(alpha);
}

}  // namespace quorbin::tamsi
