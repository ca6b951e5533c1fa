#include "tamsi/base/input/buffer/change_log.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

/// `first` and then `second`, which counts in the text that `first` left, as one replacement.
EditShift joined(EditShift first, EditShift second) {
    const size_t first_end = first.range.start + first.new_length;
    const size_t start = std::min(first.range.start, second.range.start);
    // The end of what either touched, in the text between the two.
    const size_t end = std::max(first_end, second.range.end);
    const size_t old_end = size_t(ptrdiff_t(end) - first.delta());
    const size_t new_end = size_t(ptrdiff_t(end) + second.delta());
    return {{start, old_end}, new_end - start};
}

}  // namespace

void ChangeLog::record(uint64_t generation, EditShift shift) {
    if (!entries_.empty() && entries_.back().first + 1 != generation)
        entries_.clear();
    entries_.emplace_back(generation, shift);
    if (entries_.size() > capacity)
        entries_.pop_front();
}

std::optional<EditShift> ChangeLog::since(uint64_t generation, uint64_t current) const {
    if (generation == current)
        return EditShift{};
    if (generation > current || entries_.empty() || entries_.front().first > generation + 1 ||
        entries_.back().first != current)
        return std::nullopt;
    auto entry = entries_.begin() + ptrdiff_t(generation + 1 - entries_.front().first);
    EditShift change = entry->second;
    for (++entry; entry != entries_.end(); ++entry)
        change = joined(change, entry->second);
    return change;
}

}  // namespace quorbin::tamsi::base::input
