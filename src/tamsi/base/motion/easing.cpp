/*
 * Maps linear progress to eased progress, through free functions or through an `Easing` that holds
 * one of five kinds of curve. The checked factories reject bad parameters up front, so
 * `Easing::sample` has no error to report: it clamps `t` once and passes it to the code for the
 * kind held. Bezier curves are the costly kind, because their height is given by a parameter that
 * must first be solved for from `x`.
 */
#include "tamsi/base/motion/easing.h"

#include "support/overloaded.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace quorbin::tamsi::base {
namespace {

float clamp_to_unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

float sample_preset(Easing::Preset preset, float t) {
    static constexpr std::array<CubicBezier, 4> curves{{
        {0.25f, 0.1f, 0.25f, 1},
        {0.42f, 0, 1, 1},
        {0, 0, 0.58f, 1},
        {0.42f, 0, 0.58f, 1},
    }};
    // `Linear` has no row, so the rows follow the enumerators from `Ease` on: `EaseOut` is 3, less
    // 1 gives row 2. Reordering either side breaks the match.
    return preset == Easing::Linear ? t : clamp_to_unit(curves[preset - Easing::Ease](t));
}

float sample_steps(std::uint32_t count, StepPosition position, float t) {
    using enum StepPosition;
    auto steps = static_cast<float>(count);
    // The number of rises in the output. Four steps give 4 of them, but 5 with `JumpBoth` and 3
    // with `JumpNone`.
    float jumps = steps + (position == JumpBoth) - (position == JumpNone);
    // One step with `JumpNone` has no rise and would divide by zero.
    if (jumps == 0)
        return t;
    // With four steps at 0.5, two are complete: `JumpEnd` gives 2/4, `JumpStart` 3/4, `JumpNone`
    // 2/3 and `JumpBoth` 3/5. The cap below matters at 1, where `JumpStart` would count 5 of 4.
    float taken = std::floor(t * steps) + (position == JumpStart || position == JumpBoth);
    return std::min(taken, jumps) / jumps;
}

float sample_stops(std::span<const Easing::Stop> stops, float t) {
    if (stops.empty())
        return t;
    // Finds the first stop strictly beyond `t`. Of stops that share an input the last one
    // therefore wins at that input, and the division below never sees a gap of zero. Between (0.5,
    // 0.8) and (1, 1), 0.75 gives 0.9.
    auto after = std::ranges::upper_bound(stops, t, {}, &Easing::Stop::input);
    if (after == stops.begin())
        return stops.front().output;
    if (after == stops.end())
        return stops.back().output;
    auto before = std::prev(after);
    return std::lerp(before->output, after->output, (t - before->input) / (after->input - before->input));
}

}  // namespace

float ease_out_cubic(float t) {
    float left = 1 - clamp_to_unit(t);
    return 1 - left * left * left;
}

float ease_in_out_cubic(float t) {
    t = clamp_to_unit(t);
    // Both halves give 0.5 at the middle, so the curve has no jump there.
    if (t < 0.5f)
        return 4 * t * t * t;
    float left = 2 - 2 * t;
    return 1 - left * left * left / 2;
}

float ease_in_out_quad(float t) {
    t = clamp_to_unit(t);
    return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

float CubicBezier::operator()(float x) const {
    x = clamp_to_unit(x);
    return x == 0 || x == 1 ? x : y_.at(parameter_at(x));
}

float CubicBezier::parameter_at(float x) const {
    constexpr float tolerance = 1e-6f;
    constexpr int newton_rounds = 8;
    constexpr int bisection_rounds = 32;

    float s = x;
    for (int round = 0; round < newton_rounds; ++round) {
        float error = x_.at(s) - x;
        if (std::abs(error) < tolerance)
            return s;
        float slope = x_.slope_at(s);
        // Dividing by a slope this small would throw the guess far off, so bisection takes over.
        if (std::abs(slope) < tolerance)
            break;
        s = clamp_to_unit(s - error / slope);
    }

    // Newton's method stalls where the curve is nearly flat. Halving always gets there.
    float low = 0;
    float high = 1;
    s = x;
    // Relies on `x_` rising along the whole curve, as it does when both control points have `x`
    // within 0..1. The bound on rounds ends the search even if float precision cannot meet the
    // tolerance.
    for (int round = 0; round < bisection_rounds && std::abs(x_.at(s) - x) >= tolerance; ++round) {
        (x_.at(s) < x ? low : high) = s;
        s = (low + high) / 2;
    }
    return s;
}

EasingFunction cubic_bezier(float x1, float y1, float x2, float y2) {
    // Cuts off any overshoot, unlike an `Easing` that holds the same curve.
    return [curve = CubicBezier(x1, y1, x2, y2)](float t) { return clamp_to_unit(curve(t)); };
}

Easing Easing::of(Curve curve) {
    Easing easing;
    easing.curve_ = std::move(curve);
    return easing;
}

std::expected<Easing, EasingError> Easing::cubic_bezier(float x1, float y1, float x2, float y2) {
    // Phrased as a negation so that NaN, which fails every comparison, is rejected too. The
    // heights need only be finite, which allows overshoot.
    if (!(x1 >= 0 && x1 <= 1 && x2 >= 0 && x2 <= 1 && std::isfinite(y1) && std::isfinite(y2)))
        return std::unexpected(EasingError::InvalidBezierControlPoint);
    return Easing(CubicBezier(x1, y1, x2, y2));
}

std::expected<Easing, EasingError> Easing::steps(std::uint32_t count, StepPosition position) {
    if (count == 0)
        return std::unexpected(EasingError::InvalidStepCount);
    return of(Steps{count, position});
}

std::expected<Easing, EasingError> Easing::linear_stops(std::vector<Stop> stops) {
    auto is_finite = [](Stop stop) { return std::isfinite(stop.input) && std::isfinite(stop.output); };
    // Finiteness is tested first, so the order check never compares a NaN. Equal inputs pass and
    // make a jump; an empty list passes and samples as the identity.
    if (!std::ranges::all_of(stops, is_finite) || !std::ranges::is_sorted(stops, {}, &Stop::input))
        return std::unexpected(EasingError::InvalidLinearStops);
    // Copies of the easing share this one immutable list.
    return of(std::make_shared<const std::vector<Stop>>(std::move(stops)));
}

Easing Easing::custom(EasingFunction function) {
    return of(std::move(function));
}

float Easing::sample(float t) const {
    t = clamp_to_unit(t);
    return std::visit(Overloaded{
                          [t](Preset preset) { return sample_preset(preset, t); },
                          [t](const CubicBezier& curve) { return curve(t); },
                          [t](Steps steps) { return sample_steps(steps.count, steps.position, t); },
                          [t](const LinearStops& stops) { return sample_stops(*stops, t); },
                          [t](const EasingFunction& function) { return function(t); },
                      },
                      curve_);
}

}  // namespace quorbin::tamsi::base
