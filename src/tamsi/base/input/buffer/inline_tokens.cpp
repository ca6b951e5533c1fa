#include "tamsi/base/input/buffer/inline_tokens.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

std::span<const InlineTokenSpan> InlineTokenStore::spans_after(size_t offset) const {
    auto first =
        std::ranges::partition_point(spans_, [&](const auto& span) { return span.range.end <= offset; });
    return {first, spans_.end()};
}

const InlineTokenSpan* InlineTokenStore::splitting(size_t offset) const {
    auto after = spans_after(offset);
    return !after.empty() && after.front().range.start < offset ? &after.front() : nullptr;
}

Range InlineTokenStore::normalize(Range range) const {
    const auto* at_start = splitting(range.start);
    if (range.empty())
        return Range::at(at_start ? at_start->range.end : range.start);
    const auto* at_end = splitting(range.end);
    return {at_start ? at_start->range.start : range.start, at_end ? at_end->range.end : range.end};
}

TokenDelta InlineTokenStore::replace(EditShift edit, std::span<const InlineTokenSpan> added) {
    const size_t origin = edit.range.start;
    TokenDelta delta{.added = {added.begin(), added.end()}};

    std::vector<InlineTokenSpan> kept;
    kept.reserve(spans_.size() + added.size());
    for (auto& [token, range] : spans_) {
        if (range.start >= edit.range.end)
            kept.push_back({std::move(token), range.shifted(edit.delta())});
        else if (range.end <= edit.range.start)
            kept.push_back({std::move(token), range});
        else if (edit.range.contains(range))
            delta.removed.push_back({std::move(token), range - origin});
    }
    for (const auto& [token, range] : added)
        kept.push_back({token, range + origin});
    if (!added.empty())
        std::ranges::stable_sort(kept, {}, [](const auto& span) { return span.range.start; });
    spans_ = std::move(kept);
    return delta;
}

}  // namespace quorbin::tamsi::base::input
