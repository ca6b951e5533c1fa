#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace quorbin::tamsi::base {

using EasingFunction = std::function<float(float)>;

float ease_out_cubic(float t);
float ease_in_out_cubic(float t);
float ease_in_out_quad(float t);

/// A curve from (0, 0) to (1, 1) with two inner control points, as in CSS. It overshoots where they do.
class CubicBezier {
public:
    constexpr CubicBezier(float x1, float y1, float x2, float y2) : x_(x1, x2), y_(y1, y2) {}

    /// The curve's height at `x`, which is clamped to 0..1.
    float operator()(float x) const;

private:
    struct Polynomial {
        constexpr Polynomial(float first, float second)
            : c(3 * first), b(3 * (second - first) - c), a(1 - c - b) {}
        float at(float s) const { return ((a * s + b) * s + c) * s; }
        float slope_at(float s) const { return (3 * a * s + 2 * b) * s + c; }
        float c, b, a;
    };

    float parameter_at(float x) const;

    Polynomial x_, y_;
};

/// The curve as an easing function that stays within 0..1.
EasingFunction cubic_bezier(float x1, float y1, float x2, float y2);

/// Which ends of a stepped easing jump, as in CSS.
enum class StepPosition : std::uint8_t { JumpStart, JumpEnd, JumpNone, JumpBoth };

enum class EasingError { InvalidBezierControlPoint, InvalidStepCount, InvalidLinearStops };

/// Maps the progress of a motion to how far it has come. Cheap to copy; sampling allocates nothing.
class Easing {
public:
    enum Preset { Linear, Ease, EaseIn, EaseOut, EaseInOut };

    struct Stop {
        float input;
        float output;
    };

    Easing(Preset preset = Linear) : curve_(preset) {}
    Easing(CubicBezier curve) : curve_(curve) {}

    /// Needs finite numbers, with `x1` and `x2` within 0..1.
    static std::expected<Easing, EasingError> cubic_bezier(float x1, float y1, float x2, float y2);
    static std::expected<Easing, EasingError> steps(std::uint32_t count, StepPosition position);
    /// Straight lines between finite stops that are sorted by input.
    static std::expected<Easing, EasingError> linear_stops(std::vector<Stop> stops);
    static Easing custom(EasingFunction function);

    /// `t` is clamped to 0..1. The result is not.
    float sample(float t) const;

private:
    struct Steps {
        std::uint32_t count;
        StepPosition position;
    };
    using LinearStops = std::shared_ptr<const std::vector<Stop>>;
    using Curve = std::variant<Preset, CubicBezier, Steps, LinearStops, EasingFunction>;

    static Easing of(Curve curve);

    Curve curve_;
};

}  // namespace quorbin::tamsi::base
