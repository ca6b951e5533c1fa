#pragma once

#include "support/range.h"
#include "support/sum_tree.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

// The find bar's hits: the matches of the shown text, each with the source range it stands for.
namespace quorbin::application::visual::find {

struct FindHit {
    Range shown;
    Range source;
    /// Replace must leave the source range.
    bool keep = false;

    friend bool operator==(const FindHit&, const FindHit&) = default;
};

/// Of a run of hits, measured from the starts of the hit before the run (or from 0).
struct FindHitSummary {
    /// To the starts of the last one.
    std::size_t shown = 0;
    std::size_t source = 0;
    std::size_t count = 0;
    /// The hits that stand for another source range than the hit before them.
    std::size_t sources = 0;

    FindHitSummary& operator+=(const FindHitSummary& later) {
        shown += later.shown;
        source += later.source;
        count += later.count;
        sources += later.sources;
        return *this;
    }
};

/// Hits in the order of the shown text, whose source ranges come in the same order without overlaps; hits
/// that stand for one source range follow each other, and share its `keep`. Each hit is measured from the
/// one before it, so that replacing those of a stretch of the text takes time for them, not for the hits
/// after them, which move with it. Copies are cheap and share the hits; lookups take logarithmic time.
class FindHits {
public:
    FindHits() = default;
    explicit FindHits(std::span<const FindHit> hits) { replace({0, 0}, hits, 0, 0); }

    std::size_t size() const { return hits_.size(); }
    bool empty() const { return hits_.empty(); }
    /// `index` is below `size()`.
    FindHit operator[](std::size_t index) const;
    /// How many distinct source ranges the hits stand for.
    std::size_t source_count() const { return hits_.summary().sources; }
    /// Whether the hit at `index` stands for the same source range as the one before it.
    bool shares_source(std::size_t index) const { return index > 0 && !hits_[index].new_source; }

    /// These give the index of the first hit for which they hold, or `size()`.
    std::size_t first_shown_ending_after(std::size_t offset) const;
    std::size_t first_shown_starting_at_or_after(std::size_t offset) const;
    std::size_t first_source_ending_at_or_after(std::size_t offset) const;
    std::size_t first_source_starting_at_or_after(std::size_t offset) const;

    /// The distinct source ranges that end after `from` and start before `to`, in order.
    std::vector<Range> sources_between(std::size_t from, std::size_t to) const;
    /// Every distinct source range and its `keep`, in order.
    std::vector<std::pair<Range, bool>> sources() const;

    /// Replaces the hits with the indexes `replaced` by `hits`, which lie between those before and after
    /// them, and moves those after them by `shown_moved` and `source_moved`. A hit stands for the same
    /// source range as the one before it when the ranges are equal.
    void replace(Range replaced, std::span<const FindHit> hits, std::ptrdiff_t shown_moved,
                 std::ptrdiff_t source_moved);

private:
    /// Its ranges are measured from the starts of the entry before it.
    struct Entry {
        Range shown;
        Range source;
        bool keep = false;
        bool new_source = true;

        FindHitSummary summary() const { return {shown.start, source.start, 1, new_source ? 1U : 0U}; }
    };
    using Entries = SumTree<Entry>;

    /// The hit on which `entry` stands.
    static FindHit placed(const Entries::Cursor& entry);

    Entries hits_;
};

}  // namespace quorbin::application::visual::find
