#include "tamsi/base/controls/arc.h"

#include "platform/paint/scene.h"
#include "platform/paint/vector_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorbin::tamsi::base {
namespace {

constexpr float half_turn = std::numbers::pi_v<float>;
/// Keeps the ends of a whole ring apart, so that there is an arc between them.
constexpr float seam = 0.0001f;
constexpr float least_radius = 1e-12f;

struct Rim {
    Point from;
    Point to;
    Size radii;
    ArcSize size;
};

}  // namespace

void Arc::paint(Hsla color, Bounds bounds, float inner_radius, float outer_radius, Scene& scene) const {
    const float sweep = end_angle - start_angle;
    const float pad = sweep < half_turn ? pad_angle : seam;
    if (!(outer_radius > least_radius && sweep > pad && sweep > 0))
        return;

    auto rim = [&](float radius, float trim) {
        auto at = [&](float angle) {
            return bounds.center() + Point{std::sin(angle), -std::cos(angle)} * radius;
        };
        return Rim{at(start_angle + trim / 2),
                   at(end_angle - trim / 2),
                   {radius, radius},
                   sweep - trim > half_turn ? ArcSize::Large : ArcSize::Small};
    };
    const Rim outer = rim(outer_radius, pad);
    auto path = PathBuilder::fill();
    path.move_to(outer.from).arc_to(outer.radii, outer.size, ArcSweep::Clockwise, outer.to);
    if (inner_radius > least_radius) {
        // The gap is as wide at the inner rim as at the outer, while enough of that rim is left.
        const Rim inner = rim(inner_radius, std::min(pad * outer_radius / inner_radius, 0.8f * sweep));
        path.line_to(inner.to).arc_to(inner.radii, inner.size, ArcSweep::CounterClockwise, inner.from);
    } else {
        path.line_to(bounds.center());
    }
    if (auto shape = path.close().build())
        scene.paint_path(*shape, color);
}

}  // namespace quorbin::tamsi::base
