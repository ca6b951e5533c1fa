#include "tamsi/base/text/view/line_clip.h"

#include <cmath>

namespace quorbin::tamsi::base::text {

namespace {

/// Rounding puts edges that should meet this far apart.
constexpr float slack = 1;

/// The last edge of a line of `span` at or above `y`.
float line_edge_above(const LineSpan& span, float y) {
    return span.bottom <= y ? span.bottom
                            : span.top + span.line_height * std::floor((y - span.top) / span.line_height);
}

}  // namespace

float whole_line_bottom(std::span<const LineSpan> spans, float bottom) {
    float cut = bottom;
    for (const auto& span : spans) {
        if (span.line_height > 0 && span.top < bottom && span.bottom > bottom + slack)
            cut = std::min(cut, line_edge_above(span, bottom));
    }
    // A sliver of whatever follows the last whole line goes too.
    std::optional<LineSpan> last;
    for (const auto& span : spans) {
        const float edge = span.line_height > 0 ? line_edge_above(span, cut + slack) : span.top;
        if (edge > span.top && (!last || edge > last->bottom))
            last = {span.top, edge, span.line_height};
    }
    if (last && cut - last->bottom > slack && cut - last->bottom < last->line_height)
        cut = last->bottom;
    return cut < bottom - slack ? cut : bottom;
}

}  // namespace quorbin::tamsi::base::text
