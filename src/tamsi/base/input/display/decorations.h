#pragma once

// What the application attaches to ranges of the text. It stays on its text through every edit.

#include "platform/text/text_style.h"
#include "support/function_ref.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <map>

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
};

/// A bar in the gutter beside the lines of the range; for an empty one, a mark between two rows.
struct GutterDecoration {
    Range range;
    std::optional<Hsla> color;
    /// For the row of a fold that hides the first line.
    std::optional<Hsla> secondary_color;
};

enum class OverviewRulerLane : uint8_t { Left, Center, Right, Full };

/// A mark along the scrollbar.
struct OverviewRulerDecoration {
    Range range;
    std::optional<Hsla> color;
    OverviewRulerLane lane = OverviewRulerLane::Full;
};

/// Finds the ranges of a list that meet a given one, in logarithmic time.
class DecorationIndex {
public:
    /// Cheap while the ranges keep their order.
    void rebuild(std::span<const Range> ranges);
    /// The same, with the range of the `i`th of `count` given by `range_of(i)`. It runs for every edit,
    /// over every decoration after it, so the call is inlined.
    template <typename RangeOf>
    void rebuild(size_t count, const RangeOf& range_of) {
        resize(count);
        for (Slot& slot : slots_)
            slot.range = range_of(slot.position);
        sort_and_build();
    }

    /// After edits that moved every range that ends past `offset` by `delta`, and no other, which keeps
    /// their order.
    void shift_past(size_t offset, ptrdiff_t delta);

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

    /// Keeps the slots of the first `count` positions, in their order, and adds the rest.
    void resize(size_t count);
    void sort_and_build();
    size_t build(Range slots);
    void query(Range slots, Range range, std::vector<size_t>& hits) const;

    std::vector<Slot> slots_;
};

/// Counts from 0 for each type of decoration, and is never reused.
using DecorationCollectionId = uint64_t;

/// All lists of one of the four types above. Ranges are cut to the text and widened to whole characters. Text
/// and range decorations go when they are empty; the other two stay as points.
template <typename Decoration>
class DecorationCollections {
public:
    bool empty() const { return collections_.empty(); }
    /// Grows when a list is added, replaced or removed, but not with edits.
    uint64_t revision() const { return revision_; }

    DecorationCollectionId create(std::vector<Decoration> decorations, const Rope& text);
    /// These return whether the collection exists.
    bool set(DecorationCollectionId id, std::vector<Decoration> decorations, const Rope& text);
    bool dispose(DecorationCollectionId id);

    void adjust_for_edits(const EditMap& edits, size_t first_edited);

    /// Grows whenever the collection's decorations change, by `set` or by an edit that moves or cuts them.
    /// None for a collection that does not exist.
    std::optional<uint64_t> version(DecorationCollectionId id) const;
    /// Empty for a collection that does not exist.
    std::span<const Decoration> list(DecorationCollectionId id) const;
    /// Every list, the oldest first.
    std::vector<std::span<const Decoration>> layers() const;
    /// The oldest collection's first, each once and in the order of its list.
    std::vector<const Decoration*> intersecting(std::span<const Range> ranges) const;
    /// What `intersecting` gives, for each collection by itself.
    std::vector<std::vector<const Decoration*>> intersecting_layers(std::span<const Range> ranges) const;

private:
    struct DecorationEntries {
        std::vector<Decoration> decorations;
        DecorationIndex index;
        uint64_t version = 0;

        void reindex();
    };

    std::map<DecorationCollectionId, DecorationEntries> collections_;
    DecorationCollectionId next_id_ = 0;
    uint64_t revision_ = 0;
};

struct Decorations {
    DecorationCollections<TextDecoration> text;
    DecorationCollections<RangeDecoration> range;
    DecorationCollections<GutterDecoration> gutter;
    DecorationCollections<OverviewRulerDecoration> overview_ruler;

    void adjust_for_edits(std::span<const EditShift> edits);
};

}  // namespace quorbin::tamsi::base::input
