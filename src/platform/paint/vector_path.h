#pragma once

#include "platform/layout/geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorbin {

/// A filled or stroked shape in window coordinates. It never changes, and copies share it.
class VectorPath {
public:
    /// `Move` and `Line` take one point each, `Cubic` takes three and `Close` none.
    enum class Verb : std::uint8_t { Move, Line, Cubic, Close };

    struct Outline {
        std::vector<Verb> verbs;
        std::vector<Point> points;
        std::optional<float> stroke_width;  ///< Without one the shape is filled, by the even-odd rule.
        std::vector<float> dashes;
    };

    const Outline& outline() const { return *outline_; }
    /// Holds all of the shape's ink.
    Bounds bounds() const { return bounds_; }
    /// Equal for equal shapes.
    std::uint64_t hash() const { return hash_; }

private:
    friend class PathBuilder;
    explicit VectorPath(Outline outline);

    std::shared_ptr<const Outline> outline_;
    Bounds bounds_;
    std::uint64_t hash_ = 0;
};

/// Which of the two arcs between two points is meant.
enum class ArcSize : std::uint8_t { Small, Large };
enum class ArcSweep : std::uint8_t { Clockwise, CounterClockwise };

/// `PathBuilder::stroke(1).move_to(a).line_to(b).build()`
class PathBuilder {
public:
    static PathBuilder fill() { return {}; }
    /// A line with square-cut ends and mitred corners.
    static PathBuilder stroke(float width);

    /// Lengths drawn and left out in turn.
    PathBuilder& dash_array(std::vector<float> lengths);

    PathBuilder& move_to(Point point);
    /// Like the curves, this begins a figure at its end if none has begun.
    PathBuilder& line_to(Point point);
    PathBuilder& cubic_to(Point first_control, Point second_control, Point end);
    /// An arc of an upright ellipse, as in SVG: radii that are too small grow until they reach.
    PathBuilder& arc_to(Size radii, ArcSize size, ArcSweep sweep, Point end);
    PathBuilder& close();
    /// A closed figure through `points`.
    PathBuilder& add_polygon(std::span<const Point> points);
    /// Moves everything added so far.
    PathBuilder& translate(Point offset);

    /// Nothing if no line was added, or a coordinate is not finite. Leaves the builder empty.
    std::optional<VectorPath> build();

private:
    VectorPath::Outline outline_;
    Point figure_start_;
    Point pen_;
};

}  // namespace quorbin
