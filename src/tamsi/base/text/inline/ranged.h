#pragma once

#include "platform/paint/color.h"
#include "support/range.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorbin::tamsi::base::text {

/// Something that applies to some bytes of a text.
template <typename T>
struct Ranged {
    Range range;
    T value;

    bool operator==(const Ranged&) const = default;
};

template <typename T>
using RangedList = std::vector<Ranged<T>>;

using ColorRanges = RangedList<Hsla>;

/// The parts of `list` that lie in `window`, counted from its start.
template <typename List>
auto slice_ranges(const List& list, Range window) {
    std::vector<std::ranges::range_value_t<List>> sliced;
    for (const auto& [range, value] : list) {
        if (const Range part = range.clamped_to(window); !part.empty())
            sliced.push_back({part - window.start, value});
    }
    return sliced;
}

/// A list that never changes, and whose copies cost nothing to make or to compare.
template <typename T>
class SharedRanges {
public:
    SharedRanges() = default;
    SharedRanges(RangedList<T> list) {
        if (list.empty())
            return;
        is_ordered_ = std::ranges::adjacent_find(list, [](const Ranged<T>& a, const Ranged<T>& b) {
                          return b.range.start < a.range.end || a.range.empty() || b.range.empty();
                      }) == list.end();
        list_ = std::make_shared<const RangedList<T>>(std::move(list));
    }

    const Ranged<T>* begin() const { return list_ ? list_->data() : nullptr; }
    const Ranged<T>* end() const { return list_ ? list_->data() + list_->size() : nullptr; }
    bool empty() const { return !list_; }

    /// `slice_ranges`, by binary search if the ranges ascend without overlapping.
    RangedList<T> slice(Range window) const {
        if (!is_ordered_)
            return slice_ranges(*this, window);
        const auto* first = std::partition_point(
            begin(), end(), [&](const Ranged<T>& each) { return each.range.end <= window.start; });
        const auto* last = std::partition_point(
            first, end(), [&](const Ranged<T>& each) { return each.range.start < window.end; });
        return slice_ranges(std::ranges::subrange(first, last), window);
    }

    bool operator==(const SharedRanges& other) const {
        return list_ == other.list_ || std::ranges::equal(*this, other);
    }

private:
    std::shared_ptr<const RangedList<T>> list_;
    bool is_ordered_ = true;
};

}  // namespace quorbin::tamsi::base::text
