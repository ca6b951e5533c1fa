#pragma once

#include "support/function_ref.h"
#include "support/sum_tree.h"
#include "tamsi/base/input/display/edit_map.h"

#include <optional>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Of a run of spans, measured from the start of the span before the run (or from 0).
struct SpanSummary {
    size_t count = 0;
    /// To the start of the last one.
    size_t start = 0;
    /// To the end of the last one, which is the latest end.
    size_t end = 0;

    SpanSummary& operator+=(const SpanSummary& later) {
        if (later.count > 0)
            end = start + later.end;
        start += later.start;
        count += later.count;
        return *this;
    }
};

/// Ranges of the text with what they carry, such as a font or a width, whose starts and whose ends both
/// ascend. Each is kept measured from the start of the one before it, so that an edit changes only the spans
/// that it reaches into or lies between, and the first one after it: all later ones move with that one.
/// Lookups and edits take logarithmic time, and time for each span that they find or change.
///
/// `Span` has a `range`.
template <typename Span>
class SpanList {
public:
    SpanList() = default;
    /// `spans` are in the order of their ranges and without overlaps.
    explicit SpanList(std::vector<Span> spans) { splice({0, 0}, std::move(spans)); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    /// All of them, in order.
    std::vector<Span> list() const { return slice({0, size()}); }
    /// Those with the given indexes, as far as there are any.
    std::vector<Span> slice(Range indexes) const {
        std::vector<Span> spans;
        indexes = indexes.clamped_to({0, size()});
        if (indexes.empty())
            return spans;
        spans.reserve(indexes.size());
        for (auto entry = entries_.cursor_at(indexes.start); entry && entry.index() < indexes.end; ++entry)
            spans.push_back(placed(entry));
        return spans;
    }

    /// The indexes of the spans that end past the start of `bytes` and start before its end. For empty
    /// `bytes`, those that hold it strictly inside.
    Range overlapping_indexes(Range bytes) const {
        const size_t first = first_where([&](const SpanSummary& sum) { return sum.end > bytes.start; });
        const size_t past = first_where([&](const SpanSummary& sum) { return sum.start >= bytes.end; });
        return {first, std::max(first, past)};
    }
    /// The indexes of those that overlap `bytes` or meet it at either end, the empty ones inside it too.
    Range touching_indexes(Range bytes) const {
        const size_t first = first_where([&](const SpanSummary& sum) { return sum.end >= bytes.start; });
        const size_t past = first_where([&](const SpanSummary& sum) { return sum.start > bytes.end; });
        return {first, std::max(first, past)};
    }
    // Most texts have no spans of a kind, and these are asked for every row.
    std::vector<Span> overlapping(Range bytes) const {
        return empty() ? std::vector<Span>() : slice(overlapping_indexes(bytes));
    }
    std::vector<Span> touching(Range bytes) const {
        return empty() ? std::vector<Span>() : slice(touching_indexes(bytes));
    }

    /// Replaces the spans with the given indexes by `spans`, which keep the order with those around them.
    void splice(Range indexes, std::vector<Span> spans) { replace(indexes, std::move(spans), 0); }

    /// Moves the spans through a batch of edits: `follow` gives the new range of one that an edit reaches or
    /// meets, or none to drop it; those after the edits move by their delta. Returns how many were dropped.
    size_t adjust_for_edits(const EditMap& edits, FunctionRef<std::optional<Range>(Range)> follow) {
        if (empty() || edits.empty())
            return 0;
        const Range reached = touching_indexes({edits.edited_start(), edits.edited_end()});
        if (reached.empty() && edits.delta() == 0)
            return 0;
        std::vector<Span> followed;
        followed.reserve(reached.size());
        size_t dropped = 0;
        for (Span& span : slice(reached)) {
            if (const auto range = follow(span.range)) {
                span.range = *range;
                followed.push_back(std::move(span));
            } else {
                ++dropped;
            }
        }
        replace(reached, std::move(followed), edits.delta());
        return dropped;
    }

private:
    struct Entry {
        /// Its range is measured from the start of the span before it.
        Span span;

        SpanSummary summary() const { return {1, span.range.start, span.range.end}; }
    };
    using Entries = SumTree<Entry>;

    static Span placed(const typename Entries::Cursor& entry) {
        Span span = entry->span;
        span.range = span.range + entry.before().start;
        return span;
    }

    /// The index of the first span for which `reached` holds of the sum up to and including it.
    template <typename Predicate>
    size_t first_where(Predicate reached) const {
        return empty() ? 0 : entries_.seek(reached).index();
    }

    /// Replaces the spans with the given indexes, and moves all after them by `delta`.
    void replace(Range indexes, std::vector<Span> spans, ptrdiff_t delta) {
        indexes = indexes.clamped_to({0, size()});
        size_t base = entries_.cursor_at(indexes.start).before().start;
        std::vector<Entry> entries;
        entries.reserve(spans.size() + 1);
        for (Span& span : spans) {
            const size_t start = span.range.start;
            span.range = span.range - base;
            entries.push_back({std::move(span)});
            base = start;
        }
        // The one after them is measured from the last of them, and the others from it.
        if (const auto next = entries_.cursor_at(indexes.end)) {
            Span& span = entries.emplace_back(*next).span;
            span.range = placed(next).range.shifted(delta) - base;
            ++indexes.end;
        }
        entries_.splice(indexes, std::move(entries));
    }

    Entries entries_;
};

}  // namespace quorbin::tamsi::base::input
