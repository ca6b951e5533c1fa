#include "platform/text/clusters.h"

#include <algorithm>

namespace quorbin {

WrappedRow whole_row(const GlyphLayout& layout) {
    return {{0, layout.glyphs.size()}, {0, layout.len()}, 0, layout.width};
}

std::vector<Cluster> clusters_of(const GlyphLayout& layout, const WrappedRow& row) {
    std::vector<Cluster> clusters;
    clusters.reserve(row.glyphs.size());
    for (std::size_t at = row.glyphs.start; at < row.glyphs.end; ++at) {
        const ShapedGlyph& glyph = layout.glyphs[at];
        if (clusters.empty() || clusters.back().bytes.start != glyph.index)
            clusters.push_back(
                {Range::at(glyph.index), Range::at(at), glyph.x, glyph.x, glyph.right_to_left});
        clusters.back().glyphs.end = at + 1;
        clusters.back().right = layout.x_of_glyph(at + 1);
    }
    if (layout.has_right_to_left)
        std::ranges::sort(clusters, {}, [](const Cluster& cluster) { return cluster.bytes.start; });
    for (std::size_t at = 0; at < clusters.size(); ++at)
        clusters[at].bytes.end = at + 1 < clusters.size() ? clusters[at + 1].bytes.start : row.bytes.end;
    return clusters;
}

}  // namespace quorbin
