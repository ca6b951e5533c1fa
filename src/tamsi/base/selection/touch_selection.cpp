/*
 * Computes where the handles of a touch selection lie, which part of them a finger can hit, and
 * how they are drawn. It works from caret rectangles alone, and the side of the knob depends on
 * the edge.
 */
#include "tamsi/base/selection/touch_selection.h"

#include "platform/paint/scene.h"

namespace quorbin::tamsi::base {

namespace {

constexpr float stem_width = 2;
constexpr float knob_size = 10;
constexpr float hit_width = 44;
/// How far the hit area reaches past the caret on the side of the knob.
constexpr float hit_overhang = 12;

}  // namespace

std::optional<Bounds> TouchSelectionSnapshot::bounds() const {
    if (start_visible)
        return end_visible ? start.united(end) : start;
    return end_visible ? std::optional(end) : std::nullopt;
}

bool caret_in_view(Bounds caret, Bounds view) {
    // A caret that is partly in view vertically counts, but one that merely touches the top or
    // bottom does not. Both sides are inclusive, so a caret right at the edge is still visible.
    return caret.bottom() > view.top() && caret.top() < view.bottom() && caret.left() >= view.left() &&
           caret.left() <= view.right();
}

Bounds TouchHandle::hit_area() const {
    // For a caret from y 100 to 120 the area is 88 to 120 at the start and 100 to 132 at the end.
    const float top = caret.top() - (edge == SelectionEdge::Start ? hit_overhang : 0);
    return {{caret.left() - hit_width / 2, top}, {hit_width, caret.height() + hit_overhang}};
}

void TouchHandle::paint(Scene& scene, Hsla color) const {
    const float knob_top = edge == SelectionEdge::Start ? caret.top() - knob_size : caret.bottom();
    scene.paint_quad({{{caret.left() - stem_width / 2, caret.top()}, {stem_width, caret.height()}}, color});
    // Corners of half its size make the square a circle.
    scene.paint_quad({{{caret.left() - knob_size / 2, knob_top}, {knob_size, knob_size}},
                      color,
                      Corners::all(knob_size / 2)});
}

}  // namespace quorbin::tamsi::base
