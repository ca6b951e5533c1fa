#pragma once

#include "platform/text/glyph_layout.h"

#include <vector>

namespace quorbin {

/// Characters and the glyphs that show them, neither of which can be parted from the other.
struct Cluster {
    Range bytes;
    Range glyphs;
    float left = 0;
    float right = 0;
    bool right_to_left = false;

    float width() const { return right - left; }
    /// Where a caret stands before it, and after it.
    float leading_x() const { return right_to_left ? right : left; }
    float trailing_x() const { return right_to_left ? left : right; }
};

/// All of `layout` as one row.
WrappedRow whole_row(const GlyphLayout& layout);

/// The clusters of `row` in the order of their bytes.
std::vector<Cluster> clusters_of(const GlyphLayout& layout, const WrappedRow& row);

/// The graphemes of `cluster`, which share its width equally: those of a ligature have no glyphs of their
/// own.
std::vector<Cluster> letters_of(const GlyphLayout& layout, const Cluster& cluster);

}  // namespace quorbin
