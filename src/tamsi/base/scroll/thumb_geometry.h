#pragma once

namespace quorbin::tamsi::base {

/// Where a scrollbar's thumb can be, measured along the bar.
struct ThumbGeometry {
    struct Track {
        float start;
        float length;
    };

    /// `content` must be longer than `viewport`. `min_length` includes the `inset` at both ends.
    static ThumbGeometry of(Track track, float viewport, float content, float inset, float min_length);

    /// Where the thumb begins at the scroll offset `offset`.
    float position_at(float offset) const;
    /// The scroll offset that has the thumb begin as near `position` as it can. It needs some `travel`.
    float drag_offset(float position) const;

    /// Where the thumb begins when nothing is scrolled.
    float start = 0;
    float length = 0;
    /// How far the thumb can move, and how far the content moves meanwhile.
    float travel = 0;
    float range = 0;
};

}  // namespace quorbin::tamsi::base
