/*
 * Keeps the tokens of an input at the right offsets while its text changes, and answers which
 * token an offset or a range would cut. The lookups rest on the spans being sorted and disjoint,
 * and `replace` rebuilds the list in that order after each edit.
 */
#include "tamsi/base/input/buffer/inline_tokens.h"

#include "support/verify.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

size_t checked_sum(size_t offset, size_t by, std::string_view what) {
    size_t sum = 0;
    // Stops the program rather than let an offset wrap round to a small, plausible number.
    if (__builtin_add_overflow(offset, by, &sum))
        panic(what);
    return sum;
}

/// `range` moved by `delta`. No edit carries a token past the largest offset, so that would be a mistake.
Range moved(Range range, ptrdiff_t delta) {
    if (delta < 0)
        return range.shifted(delta);
    return {checked_sum(range.start, size_t(delta), "valid token start"),
            checked_sum(range.end, size_t(delta), "valid token end")};
}

}  // namespace

std::span<const InlineTokenSpan> InlineTokenStore::spans_after(size_t offset) const {
    // A binary search, possible because the ends of sorted, disjoint spans ascend too. With tokens
    // at 2..5 and 8..10, offset 5 gives the second.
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
    // With a token at 2..5, a caret at 3 goes to 5, while the range 3..4 grows to 2..5.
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
        // An insertion exactly at a token's start pushes the token along; one at its end leaves it
        // in place.
        if (range.start >= edit.range.end)
            kept.push_back({std::move(token), moved(range, edit.delta())});
        else if (range.end <= edit.range.start)
            kept.push_back({std::move(token), range});
        else if (edit.range.contains(range))
            delta.removed.push_back({std::move(token), range - origin});
    }
    for (const auto& [token, range] : added)
        kept.push_back({token,
                        {checked_sum(origin, range.start, "valid token start"),
                         checked_sum(origin, range.end, "valid token end")}});
    // Without additions the survivors are still in order, since an edit moves all later tokens
    // equally.
    if (!added.empty())
        std::ranges::stable_sort(kept, {}, [](const auto& span) { return span.range.start; });
    spans_ = std::move(kept);
    return delta;
}

}  // namespace quorbin::tamsi::base::input
