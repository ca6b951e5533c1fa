/*
 * Converts between byte indexes and positions in shaped text. Each query comes down to one row: an
 * unbroken line counts as a single row through `whole_row`, while a wrapped one picks its row
 * first. Within the row a cluster is found, and `letters_of` then splits it, so that a caret can
 * stand inside a ligature. Glyph `x` values run on across rows, so wrapped queries add `start_x`
 * on the way in and take it off on the way out.
 */
#include "platform/text/glyph_layout.h"

#include "platform/text/clusters.h"
#include "support/verify.h"

#include <algorithm>
#include <cmath>

namespace quorbin {

namespace {

/// The one of `clusters` that lies under `x`, or else nearest to it.
const Cluster& nearest_to(const std::vector<Cluster>& clusters, float x) {
    // Being inside scores -1, below any distance, so at a shared edge the cluster that begins
    // there beats the one that ends there. `clusters` must not be empty.
    return *std::ranges::min_element(clusters, {}, [x](const Cluster& cluster) {
        return x >= cluster.left && x < cluster.right ? -1 : std::max(cluster.left - x, x - cluster.right);
    });
}

std::optional<Cluster> letter_nearest_to(const GlyphLayout& layout, const WrappedRow& row, float x) {
    if (row.glyphs.empty())
        return std::nullopt;
    // Far enough out, every letter would be equally near.
    x = std::clamp(x, row.start_x - 1, row.start_x + row.width + 1);
    const std::vector<Cluster> letters = letters_of(layout, nearest_to(clusters_of(layout, row), x));
    return nearest_to(letters, x);
}

std::size_t closest_index(const GlyphLayout& layout, const WrappedRow& row, float x) {
    const std::optional<Cluster> letter = letter_nearest_to(layout, row, x);
    if (!letter)
        return row.bytes.start;
    const bool is_left_nearer = x < (letter->left + letter->right) / 2;
    // The left side is a letter's start when it reads left to right, but its end when it reads
    // right to left. For bytes 3 to 4 between 10 and 20, an `x` of 12 gives 3 in the first case
    // and 4 in the second.
    return is_left_nearer != letter->right_to_left ? letter->bytes.start : letter->bytes.end;
}

/// The first cluster of a row that is not empty, in the order of its bytes, that ends after `index`, and
/// true; or its last cluster and false.
std::pair<Cluster, bool> cluster_ending_after(const GlyphLayout& layout, const WrappedRow& row,
                                              std::size_t index) {
    if (layout.has_right_to_left) {
        const std::vector<Cluster> clusters = clusters_of(layout, row);
        const auto cluster = std::ranges::partition_point(
            clusters, [index](const Cluster& each) { return each.bytes.end <= index; });
        return cluster == clusters.end() ? std::pair(clusters.back(), false) : std::pair(*cluster, true);
    }
    // Left to right, the glyphs come in the order of the bytes, and a caret needs only the one cluster: a
    // caret is placed several times in each frame, in rows of hundreds of glyphs.
    Cluster cluster;
    for (std::size_t at = row.glyphs.start; at < row.glyphs.end; ++at) {
        const ShapedGlyph& glyph = layout.glyphs[at];
        if (at == row.glyphs.start || glyph.index != cluster.bytes.start) {
            if (at != row.glyphs.start && glyph.index > index) {
                // A cluster's end is known only once the next one begins, so it is returned one
                // glyph late.
                cluster.bytes.end = glyph.index;
                return {cluster, true};
            }
            cluster = {Range::at(glyph.index), Range::at(at), glyph.x, glyph.x, glyph.right_to_left};
        }
        cluster.glyphs.end = at + 1;
        cluster.right = layout.x_of_glyph(at + 1);
    }
    cluster.bytes.end = row.bytes.end;
    return {cluster, row.bytes.end > index};
}

float caret_x(const GlyphLayout& layout, const WrappedRow& row, std::size_t index) {
    if (row.glyphs.empty())
        return row.start_x;
    const auto [cluster, ends_after] = cluster_ending_after(layout, row, index);
    if (!ends_after)
        return cluster.trailing_x();
    for (const Cluster& letter : letters_of(layout, cluster)) {
        // An index inside a letter moves on to the next letter, or to the cluster's trailing edge
        // after the last.
        if (letter.bytes.start >= index)
            return letter.leading_x();
    }
    return cluster.trailing_x();
}

/// The row at `y`, or the nearest one.
std::size_t row_at(const WrappedLayout& layout, float y, float line_height) {
    const float row = y / line_height;
    // The cap comes before the cast, as a float too large for the integer must not be converted.
    // With three rows of 20, a `y` of 45 gives row 2, and so does 500.
    return row > 0
               ? static_cast<std::size_t>(std::min(row, static_cast<float>(layout.wrap_boundaries.size())))
               : 0;
}

}  // namespace

float GlyphLayout::x_for_index(std::size_t index) const {
    return caret_x(*this, whole_row(*this), index);
}

std::optional<std::size_t> GlyphLayout::index_for_x(float x) const {
    const std::optional<Cluster> letter =
        x < width ? letter_nearest_to(*this, whole_row(*this), x) : std::nullopt;
    return letter ? std::optional(letter->bytes.start) : std::nullopt;
}

std::size_t GlyphLayout::closest_index_for_x(float x) const {
    return closest_index(*this, whole_row(*this), x);
}

WrappedRow WrappedLayout::row(std::size_t number) const {
    VERIFY(number < row_count());
    // Row n begins at boundary n - 1 and ends at boundary n; the line's own ends stand in at
    // either side. One boundary at byte 6 of 11 gives bytes 0 to 6 and 6 to 11.
    const WrapBoundary start = number == 0 ? WrapBoundary{} : wrap_boundaries[number - 1];
    const WrapBoundary end = number < wrap_boundaries.size() ? wrap_boundaries[number]
                                                             : WrapBoundary{unwrapped->glyphs.size(), len()};
    const float start_x = unwrapped->x_of_glyph(start.glyph);
    return {{start.glyph, end.glyph},
            {start.index, end.index},
            start_x,
            unwrapped->x_of_glyph(end.glyph) - start_x};
}

float WrappedLayout::width() const {
    float widest = 0;
    for (std::size_t number = 0; number < row_count(); ++number)
        widest = std::max(widest, row(number).width);
    return std::min(widest, wrap_width.value_or(widest));
}

std::optional<Point> WrappedLayout::position_for_index(std::size_t index, float line_height,
                                                       RowAffinity affinity) const {
    if (index > len())
        return std::nullopt;
    const auto next = std::ranges::partition_point(wrap_boundaries, [&](const WrapBoundary& boundary) {
        // A boundary's byte has two places: with one at byte 6, index 6 ends row 0 for `EndOfRow`
        // and opens row 1 for `StartOfRow`.
        return affinity == RowAffinity::EndOfRow ? boundary.index < index : boundary.index <= index;
    });
    const auto number = static_cast<std::size_t>(next - wrap_boundaries.begin());
    const WrappedRow found = row(number);
    return Point{caret_x(*unwrapped, found, index) - found.start_x, line_height * static_cast<float>(number)};
}

IndexHit WrappedLayout::index_for_position(Point position, float line_height) const {
    const WrappedRow found = row(row_at(*this, position.y, line_height));
    // The box is as wide as the row at hand, not the widest, so a point beyond a short row's end
    // is not exact.
    if (!Bounds{{}, {found.width, size(line_height).height}}.contains(position))
        return {closest_index_for_position(position, line_height), false};
    return {letter_nearest_to(*unwrapped, found, found.start_x + position.x)->bytes.start, true};
}

std::size_t WrappedLayout::closest_index_for_position(Point position, float line_height) const {
    const WrappedRow found = row(row_at(*this, position.y, line_height));
    return closest_index(*unwrapped, found, found.start_x + position.x);
}

}  // namespace quorbin
