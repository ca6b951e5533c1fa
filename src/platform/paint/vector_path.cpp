/*
 * Gathers drawing commands into parallel lists of verbs and points, then turns them into an
 * immutable path with its bounds and hash worked out once. Lines and cubics are stored as given,
 * while an arc is first solved for its centre and angles and then added as cubics, so no verb for
 * arcs exists. The builder tracks the pen, which an arc starts from, and the start of the figure,
 * where closing puts the pen back. `build` does the checking that the path's constructor relies
 * on.
 */
#include "platform/paint/vector_path.h"

#include "platform/paint/quick_hash.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quorbin {

namespace {

using Verb = VectorPath::Verb;

constexpr double pi = std::numbers::pi;

/// An arc by its centre. Angles grow clockwise, since y runs downwards.
struct EllipticArc {
    Point center;
    Size radii;
    double start = 0;
    // Signed: negative runs counter-clockwise.
    double span = 0;

    Point point_at(double angle) const { return center + on_axes(std::cos(angle), std::sin(angle)); }
    Point tangent_at(double angle) const { return on_axes(-std::sin(angle), std::cos(angle)); }
    Point on_axes(double x, double y) const {
        return {static_cast<float>(x * radii.width), static_cast<float>(y * radii.height)};
    }
};

// Needs radii above zero and two different points, since it divides by the radii and by half the
// chord. From (1, 0) to (0, 1) with radii of 1, small and clockwise, the centre comes out at (0,
// 0), `start` at 0 and `span` at a quarter turn.
EllipticArc arc_between(Point from, Point to, Size radii, ArcSize size, ArcSweep sweep) {
    // Divided by the radii, the ellipse is the unit circle; (x, y) is half the chord.
    double x = (double{to.x} - from.x) / 2 / radii.width;
    double y = (double{to.y} - from.y) / 2 / radii.height;
    // Radii of 1 for points 4 apart give 2 here: the radii double, and the chord becomes a
    // diameter.
    const double growth = std::max(1.0, std::hypot(x, y));
    x /= growth;
    y /= growth;
    // Rounding may leave the scaled chord just above 1, which would make the root below NaN.
    const double half_chord = std::min(1.0, std::hypot(x, y));
    const bool clockwise = sweep == ArcSweep::Clockwise;
    // The small clockwise arc and the large counter-clockwise one share a centre; the other two
    // share its mirror image across the chord.
    const double side = clockwise == (size == ArcSize::Small) ? 1 : -1;
    const double to_center = side * std::sqrt(1 - half_chord * half_chord) / half_chord;
    const double small_span = 2 * std::asin(half_chord);

    EllipticArc arc{(from + to) / 2, radii * static_cast<float>(growth)};
    arc.center += arc.on_axes(-y * to_center, x * to_center);
    arc.start = std::atan2(-y - x * to_center, -x + y * to_center);
    arc.span = (size == ArcSize::Small ? small_span : 2 * pi - small_span) * (clockwise ? 1 : -1);
    return arc;
}

}  // namespace

// Needs at least one point. Control points count towards the bounds too: a cubic never leaves the
// hull of its four points, so the box may be loose but not too small.
VectorPath::VectorPath(Outline outline) : bounds_{outline.points.front(), {}} {
    QuickHasher hasher;
    for (const Verb verb : outline.verbs)
        hasher.add(verb);
    for (const Point point : outline.points) {
        hasher.add(point);
        bounds_ = bounds_.united({point, {}});
    }
    for (const float length : outline.dashes)
        hasher.add(length);
    // -1 marks a fill, as `build` lets no such stroke width through.
    hash_ = hasher.add(outline.stroke_width.value_or(-1)).value();
    // A mitre reaches further than half the width.
    bounds_ = bounds_.dilate(outline.stroke_width.value_or(0) * 2);
    outline_ = std::make_shared<Outline>(std::move(outline));
}

PathBuilder PathBuilder::stroke(float width) {
    PathBuilder builder;
    builder.outline_.stroke_width = width;
    return builder;
}

PathBuilder& PathBuilder::dash_array(std::vector<float> lengths) {
    outline_.dashes = std::move(lengths);
    return *this;
}

PathBuilder& PathBuilder::move_to(Point point) {
    outline_.verbs.push_back(Verb::Move);
    outline_.points.push_back(point);
    pen_ = figure_start_ = point;
    return *this;
}

PathBuilder& PathBuilder::line_to(Point point) {
    if (outline_.verbs.empty())
        return move_to(point);
    outline_.verbs.push_back(Verb::Line);
    outline_.points.push_back(point);
    pen_ = point;
    return *this;
}

PathBuilder& PathBuilder::cubic_to(Point first_control, Point second_control, Point end) {
    if (outline_.verbs.empty())
        return move_to(end);
    outline_.verbs.push_back(Verb::Cubic);
    outline_.points.insert(outline_.points.end(), {first_control, second_control, end});
    pen_ = end;
    return *this;
}

PathBuilder& PathBuilder::arc_to(Size radii, ArcSize size, ArcSweep sweep, Point end) {
    if (outline_.verbs.empty() || radii.is_empty() || end == pen_)
        return line_to(end);
    const EllipticArc arc = arc_between(pen_, end, radii, size, sweep);
    // Must come before the count below, as converting a NaN or infinity to int is undefined.
    if (!std::isfinite(arc.span))
        return line_to(end);
    // One cubic follows a quarter of a turn closely.
    const int count = std::max(1, static_cast<int>(std::ceil(std::abs(arc.span) / (pi / 2))));
    const double step = arc.span / count;
    // About 0.552 for a quarter turn. It is negative for a counter-clockwise step, which turns the
    // clockwise tangents round.
    const auto handle = static_cast<float>(4.0 / 3 * std::tan(step / 4));
    for (int piece = 1; piece <= count; ++piece) {
        const double angle = arc.start + step * piece;
        // The last piece takes `end` itself, so that rounding cannot leave the pen beside it.
        const Point to = piece == count ? end : arc.point_at(angle);
        cubic_to(pen_ + arc.tangent_at(angle - step) * handle, to - arc.tangent_at(angle) * handle, to);
    }
    return *this;
}

PathBuilder& PathBuilder::close() {
    if (!outline_.verbs.empty()) {
        outline_.verbs.push_back(Verb::Close);
        pen_ = figure_start_;
    }
    return *this;
}

PathBuilder& PathBuilder::add_polygon(std::span<const Point> points) {
    if (points.empty())
        return *this;
    move_to(points.front());
    for (const Point point : points.subspan(1))
        line_to(point);
    return close();
}

PathBuilder& PathBuilder::translate(Point offset) {
    for (Point& point : outline_.points)
        point += offset;
    // The pen and figure start move along, or a later arc would be computed from the old place.
    pen_ += offset;
    figure_start_ += offset;
    return *this;
}

std::optional<VectorPath> PathBuilder::build() {
    // The pen keeps its old place, which does no harm: with no verbs left, the next command acts
    // as a move and sets it.
    VectorPath::Outline outline = std::exchange(outline_, {});
    const auto draws = [](Verb verb) { return verb == Verb::Line || verb == Verb::Cubic; };
    const auto is_finite = [](Point point) { return std::isfinite(point.x) && std::isfinite(point.y); };
    // A lone move is refused. The negated comparison also turns away a NaN width, and the 1 lets
    // fills pass.
    if (std::ranges::none_of(outline.verbs, draws) || !std::ranges::all_of(outline.points, is_finite) ||
        !(outline.stroke_width.value_or(1) > 0))
        return std::nullopt;
    return VectorPath(std::move(outline));
}

}  // namespace quorbin
