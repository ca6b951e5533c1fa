/*
 * Turns the glyphs of a shaped row into clusters, and cuts a cluster into graphemes. Grouping goes
 * in glyph order, then the groups are put in byte order, because each one's end is read from the
 * start of the next. A cluster from that list is what the grapheme split takes, sharing out its
 * width.
 */
#include "platform/text/clusters.h"

#include "support/segmentation.h"
#include "support/utf8.h"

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
        // Neighbouring glyphs with one byte index merge: indices 0, 0, 3 give two clusters, with
        // glyphs 0 to 2 and 2 to 3.
        if (clusters.empty() || clusters.back().bytes.start != glyph.index)
            clusters.push_back(
                {Range::at(glyph.index), Range::at(at), glyph.x, glyph.x, glyph.right_to_left});
        clusters.back().glyphs.end = at + 1;
        clusters.back().right = layout.x_of_glyph(at + 1);
    }
    // Glyph order is not byte order here, and without the sort a cluster could end before it
    // starts.
    if (layout.has_right_to_left)
        std::ranges::sort(clusters, {}, [](const Cluster& cluster) { return cluster.bytes.start; });
    for (std::size_t at = 0; at < clusters.size(); ++at)
        clusters[at].bytes.end = at + 1 < clusters.size() ? clusters[at + 1].bytes.start : row.bytes.end;
    return clusters;
}

std::vector<Cluster> letters_of(const GlyphLayout& layout, const Cluster& cluster) {
    const std::string_view text = slice(layout.text, cluster.bytes);
    if (utf8::only_char(text))
        return {cluster};
    std::vector<Cluster> letters;
    for (const Range grapheme : graphemes(text))
        letters.emplace_back(cluster).bytes = grapheme + cluster.bytes.start;
    // Edges run in reading direction. For three right-to-left letters between 10 and 40, edge(0)
    // is 40 and edge(1) is 30, hence the min and max below.
    const auto edge = [&](std::size_t at) {
        return std::lerp(cluster.leading_x(), cluster.trailing_x(),
                         static_cast<float>(at) / static_cast<float>(letters.size()));
    };
    for (std::size_t at = 0; at < letters.size(); ++at) {
        letters[at].left = std::min(edge(at), edge(at + 1));
        letters[at].right = std::max(edge(at), edge(at + 1));
    }
    return letters;
}

}  // namespace quorbin
