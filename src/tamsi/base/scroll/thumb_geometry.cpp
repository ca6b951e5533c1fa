/*
 * Places a thumb within its track and converts both ways between thumb positions and scroll
 * offsets, which run from 0 at the start down to `-range`.
 */
#include "tamsi/base/scroll/thumb_geometry.h"

#include <algorithm>

namespace quorbin::tamsi::base {

ThumbGeometry ThumbGeometry::of(Track track, float viewport, float content, float inset, float min_length) {
    const float room = std::max(track.length, 0.0F);
    // The track's length wins over `min_length`: a track of 10 with a minimum of 20 gives 10, and
    // so no travel.
    const float outer_length = std::min(std::max(min_length, viewport / content * room), room);
    const float end_gap = std::max(0.0F, std::min(inset, outer_length / 2));
    return {.start = track.start + end_gap,
            .length = outer_length - 2 * end_gap,
            .travel = room - outer_length,
            .range = content - viewport};
}

float ThumbGeometry::position_at(float offset) const {
    return start + travel * std::clamp(-offset / range, 0.0F, 1.0F);
}

float ThumbGeometry::drag_offset(float position) const {
    return -range * std::clamp((position - start) / travel, 0.0F, 1.0F);
}

}  // namespace quorbin::tamsi::base
