#pragma once

// What the application attaches to ranges of the text. It stays on its text through every edit.

#include "platform/text/text_style.h"
#include "support/function_ref.h"
#include "support/sum_tree.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <concepts>
#include <map>
#include <optional>
#include <utility>

namespace quorbin {
class Rope;
}

namespace quorbin::tamsi::base::input {

class EditMap;

/// Changes the look of the characters.
using TextDecoration = Highlight;

/// Fills the range, or frames it.
struct RangeDecoration {
    Range range;
    std::optional<Hsla> background;
    bool outlined = false;

    bool operator==(const RangeDecoration&) const = default;
};

/// A bar in the gutter beside the lines of the range; for an empty one, a mark between two rows.
struct GutterDecoration {
    Range range;
    std::optional<Hsla> color;
    /// For the row of a fold that hides the first line.
    std::optional<Hsla> secondary_color;

    bool operator==(const GutterDecoration&) const = default;
};

enum class OverviewRulerLane : uint8_t { Left, Center, Right, Full };

/// A mark along the scrollbar.
struct OverviewRulerDecoration {
    Range range;
    std::optional<Hsla> color;
    OverviewRulerLane lane = OverviewRulerLane::Full;

    bool operator==(const OverviewRulerDecoration&) const = default;
};

/// Finds the ranges of a list that meet a given one, in logarithmic time.
class DecorationIndex {
public:
    /// Cheap while the ranges keep their order.
    void rebuild(std::span<const Range> ranges);

    size_t max_end() const { return slots_.empty() ? 0 : slots_[slots_.size() / 2].max_end; }
    /// Adds the positions in the list of those that overlap `range`, and of the empty ones at its start.
    void query(Range range, std::vector<size_t>& hits) const { query({0, slots_.size()}, range, hits); }

private:
    /// By start. Any run of slots is a tree with its root in the middle.
    struct Slot {
        Range range;
        size_t position = 0;
        size_t max_end = 0;
    };

    size_t build(Range slots);
    void query(Range slots, Range range, std::vector<size_t>& hits) const;

    std::vector<Slot> slots_;
};

/// Counts from 0 for each type of decoration, and is never reused.
using DecorationCollectionId = uint64_t;

/// Whether a decoration makes its text bolder or slanted, which changes how it wraps.
template <typename Decoration>
bool changes_font(const Decoration& decoration) {
    if constexpr (std::same_as<Decoration, TextDecoration>)
        return decoration.style.font_weight || decoration.style.font_style;
    else
        return false;
}

/// Which decorations a search finds.
enum class DecorationFilter : uint8_t { All, ChangingFont };

/// Of a run of decorations in the order of their starts, measured from the start of the decoration before
/// the run (or from 0).
struct DecorationSummary {
    /// To the start of the last one.
    size_t advance = 0;
    /// To the latest end.
    size_t reach = 0;
    size_t changing_font = 0;
    /// Where the last one stands in the list it was given in. The steps from one to the next wrap around,
    /// so that they add up whatever their order.
    size_t order = 0;

    DecorationSummary& operator+=(const DecorationSummary& later) {
        reach = std::max(reach, advance + later.reach);
        advance += later.advance;
        changing_font += later.changing_font;
        order += later.order;
        return *this;
    }
};

/// All lists of one of the four types above. Ranges are cut to the text and widened to whole characters. Text
/// and range decorations go when they are empty; the other two stay as points.
///
/// Each list is kept in the order of the starts, every range and place in the given list measured from
/// those of the one before it: an edit changes the decorations it touches and the first one after it, and so
/// moves all the others, and a new list that keeps the old one's ends replaces only what lies between them.
template <typename Decoration>
class DecorationCollections {
public:
    bool empty() const { return collections_.empty(); }
    /// Grows when a list is added, replaced or removed, but not with edits.
    uint64_t revision() const { return revision_; }

    DecorationCollectionId create(std::vector<Decoration> decorations, const Rope& text);
    /// Whether the collection exists and its decorations changed: a list the same as the last one changes
    /// nothing, not even the version. For a list in the order of its starts it takes time for the
    /// decorations that differ from the last list's and for comparing the others.
    bool set(DecorationCollectionId id, std::vector<Decoration> decorations, const Rope& text);
    /// Replaces the decorations that start within `region` by `decorations`, which start within it too, in
    /// the order of their starts; those outside it stay as they are. For a list given in the order of its
    /// starts, it takes time for the decorations of the region only. Whether the collection exists and its
    /// decorations changed.
    bool set_within(DecorationCollectionId id, Range region, std::vector<Decoration> decorations,
                    const Rope& text)
        requires std::equality_comparable<Decoration>;
    /// Whether the collection existed.
    bool dispose(DecorationCollectionId id);

    /// Takes time for the decorations that the edits reach into or lie between, not for those after them.
    void adjust_for_edits(const EditMap& edits, size_t first_edited);

    /// Grows whenever the collection's decorations change, by `set` or by an edit that moves or cuts them.
    /// None for a collection that does not exist.
    std::optional<uint64_t> version(DecorationCollectionId id) const;
    /// Where the lists set since `version` of the collection differ from what they replaced, as one range
    /// of the present text: outside it the decorations changed only with the edits. An empty optional
    /// when no list was set since; none when that is no longer known, or the collection does not exist.
    std::optional<std::optional<Range>> replaced_since(DecorationCollectionId id, uint64_t version) const;
    /// In the order they were given; empty for a collection that does not exist. Made afresh after a change,
    /// so it is for callers that need them all.
    std::span<const Decoration> list(DecorationCollectionId id) const;
    /// Every list, the oldest first.
    std::vector<std::span<const Decoration>> layers() const;
    /// Those that overlap one of the ranges, and the empty ones at their starts: the oldest collection's
    /// first, each once and in the order of its list. It takes logarithmic time and time for each found.
    std::vector<Decoration> intersecting(std::span<const Range> ranges,
                                         DecorationFilter filter = DecorationFilter::All) const;
    /// What `intersecting` gives, for each collection by itself.
    std::vector<std::vector<Decoration>>
    intersecting_layers(std::span<const Range> ranges, DecorationFilter filter = DecorationFilter::All) const;
    /// What `intersecting_layers` gives for the one collection; empty for a collection that does not exist.
    std::vector<Decoration> intersecting_in(DecorationCollectionId id, std::span<const Range> ranges,
                                            DecorationFilter filter = DecorationFilter::All) const;

private:
    /// Its range and its place in the given list are measured from those of the entry before it.
    struct Entry {
        Decoration decoration;
        size_t order = 0;

        DecorationSummary summary() const {
            return {decoration.range.start, decoration.range.end, changes_font(decoration) ? 1U : 0U, order};
        }
    };
    using Entries = SumTree<Entry>;

    /// What a list set in place of the one before replaced, in the text as it is now.
    struct Replacement {
        /// The collection's version that the list made.
        uint64_t version = 0;
        Range text;
    };

    struct Collection {
        Entries entries;
        uint64_t version = 0;
        /// What `list` gave since the last change.
        mutable std::optional<std::vector<Decoration>> listed;
        /// Of the last few lists set, the oldest first.
        std::vector<Replacement> replacements;
        /// The version of the latest list set that `replacements` no longer holds.
        uint64_t forgotten = 0;

        void changed();
        /// Counts a change by a list that replaced the decorations of `text`.
        void replaced(Range text);
    };

    /// Measures the ranges and places of `placed`, which have ranges in the text and places in the list and
    /// are in the order of their starts, from each other, the first from those of `base`.
    static std::vector<Entry> measured(std::vector<Entry> placed, const DecorationSummary& base);
    /// Puts `replacement` in the place of the entries with the given indexes: in place, when there are as
    /// many and few.
    static void replace_entries(Entries& entries, Range indexes, std::vector<Entry> replacement);
    /// Replaces the entries by those of `decorations`, a list in the order of its starts, keeping the runs
    /// at either end that are the same in both. Gives the text where the two lists differ; none when they
    /// do not.
    static std::optional<Range> splice_changed(Entries& entries, std::vector<Decoration> decorations,
                                               const Rope& text)
        requires std::equality_comparable<Decoration>;
    /// Each entry that overlaps `range` or starts inside it (or at its start), with its range in the text
    /// and its place in the list.
    template <typename Visit>
    static void visit(const Entries& entries, Range range, DecorationFilter filter, const Visit& found);
    /// Those of `entries` that meet one of the ranges, each once and in the order of their list.
    static std::vector<Decoration> found_in(const Entries& entries, std::span<const Range> ranges,
                                            DecorationFilter filter);

    std::map<DecorationCollectionId, Collection> collections_;
    DecorationCollectionId next_id_ = 0;
    uint64_t revision_ = 0;
};

struct Decorations {
    DecorationCollections<TextDecoration> text;
    DecorationCollections<RangeDecoration> range;
    DecorationCollections<GutterDecoration> gutter;
    DecorationCollections<OverviewRulerDecoration> overview_ruler;

    void adjust_for_edits(std::span<const EditShift> edits);
    /// The text that edits have written or moved over since the last call, as one range of the present text;
    /// outside it the decorations only moved with the text.
    std::optional<Range> take_edited() { return std::exchange(edited_, std::nullopt); }

private:
    std::optional<Range> edited_;
};

}  // namespace quorbin::tamsi::base::input
