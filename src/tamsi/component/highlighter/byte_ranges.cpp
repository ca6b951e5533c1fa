#include "tamsi/component/highlighter/byte_ranges.h"

namespace quorbin::tamsi::highlighter {

bool touches_any(std::span<const Range> merged, Range range) {
    const auto first = std::ranges::lower_bound(merged, range.start, {}, &Range::end);
    return first != merged.end() && first->touches(range);
}

Range after_edit(Range range, const syntax::Edit& edit) {
    const auto moved = [&](size_t offset) {
        return offset >= edit.old_end ? offset - edit.old_end + edit.new_end : std::min(offset, edit.start);
    };
    return {moved(range.start), moved(range.end)};
}

Range bounding_byte_range(std::span<const syntax::Span> spans) {
    Range bounds = spans.front().range;
    for (const syntax::Span& span : spans)
        bounds = bounds.hull(span.range);
    return bounds;
}

}  // namespace quorbin::tamsi::highlighter
