#include "tamsi/base/input/display/edit_map.h"

namespace quorbin::tamsi::base::input {

EditMap::EditMap(std::span<const EditShift> edits) : edits_(edits) {
    for (const EditShift edit : edits)
        prefix_deltas_.push_back(prefix_deltas_.back() + edit.delta());
}

/// An insertion at `offset` is not before it.
size_t EditMap::edits_before(size_t offset) const {
    const auto is_before = [&](EditShift edit) {
        return edit.range.end <= offset && edit.range.start < offset;
    };
    return size_t(std::ranges::partition_point(edits_, is_before) - edits_.begin());
}

size_t EditMap::adjusted_start(size_t offset, size_t edits_passed) const {
    if (edits_passed < edits_.size())
        offset = std::min(offset, edits_[edits_passed].range.start);
    return offset_by(offset, prefix_deltas_[edits_passed]);
}

size_t EditMap::adjust_point_for_edits(size_t offset) const {
    return adjusted_start(offset, edits_before(offset));
}

Range EditMap::adjust_range_for_edits(Range range) const {
    // Most ranges of a long text lie past the edits, which only move them.
    if (!edits_.empty() && range.start > edited_end() && range.start <= range.end)
        return range.shifted(delta());
    size_t first = edits_before(range.start);
    while (first < edits_.size() && edits_[first].range == Range::at(range.start))
        ++first;
    const size_t start = adjusted_start(range.start, first);
    // Of a range that lay inside more text than it that an edit replaced, nothing is left: what the edit
    // wrote is not its text, as a whole-text replacement shows, which would take every range to all of the
    // text.
    if (first < edits_.size() && edits_[first].range.contains(range) && edits_[first].range != range &&
        !range.empty())
        return Range::at(start);

    const size_t last = edits_before(range.end);
    if (last < edits_.size() && edits_[last].range.start < range.end)
        range.end = edits_[last].range.start + edits_[last].new_length;
    return {start, std::max(start, offset_by(range.end, prefix_deltas_[last]))};
}

bool EditMap::cuts(Range range) const {
    const auto edit =
        std::ranges::partition_point(edits_, [&](EditShift e) { return e.range.end <= range.start; });
    return edit != edits_.end() && edit->range.start < range.end;
}

}  // namespace quorbin::tamsi::base::input
