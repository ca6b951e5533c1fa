#include "tamsi/base/input/display/decorations.h"

#include "support/rope.h"
#include "tamsi/base/input/display/edit_map.h"

namespace quorbin::tamsi::base::input {

namespace {

template <typename Decoration>
constexpr bool keeps_points =
    std::same_as<Decoration, GutterDecoration> || std::same_as<Decoration, OverviewRulerDecoration>;

template <typename Decoration>
void drop_empty(std::vector<Decoration>& decorations) {
    if (!keeps_points<Decoration>)
        std::erase_if(decorations, [](const Decoration& decoration) { return decoration.range.empty(); });
}

template <typename Decoration>
void normalize(std::vector<Decoration>& decorations, const Rope& text) {
    std::erase_if(decorations, [&](const Decoration& decoration) {
        return decoration.range.start > std::min(decoration.range.end, text.size());
    });
    for (Decoration& decoration : decorations) {
        Range& range = decoration.range;
        const size_t start = text.clip_offset(range.start, Bias::Left);
        range = {start, range.empty() ? start : text.clip_offset(range.end, Bias::Right)};
    }
    drop_empty(decorations);
}

}  // namespace

void DecorationIndex::rebuild(std::span<const Range> ranges) {
    rebuild(ranges.size(), [&](size_t position) { return ranges[position]; });
}

void DecorationIndex::resize(size_t count) {
    // The order of the last time is most likely still right.
    if (slots_.size() > count)
        std::erase_if(slots_, [&](const Slot& slot) { return slot.position >= count; });
    while (slots_.size() < count)
        slots_.push_back({.position = slots_.size()});
}

void DecorationIndex::sort_and_build() {
    const auto start = [](const Slot& slot) { return slot.range.start; };
    if (!std::ranges::is_sorted(slots_, {}, start))
        std::ranges::sort(slots_, {}, start);
    build({0, slots_.size()});
}

void DecorationIndex::shift_past(size_t offset, ptrdiff_t delta) {
    // A subtree whose end reaches past `offset` has its latest end among the moved ranges, and all of
    // those moved alike, so it still is.
    for (Slot& slot : slots_) {
        if (slot.range.end > offset)
            slot.range = slot.range.shifted(delta);
        if (slot.max_end > offset)
            slot.max_end = offset_by(slot.max_end, delta);
    }
}

size_t DecorationIndex::build(Range slots) {
    if (slots.empty())
        return 0;
    const size_t middle = slots.start + slots.size() / 2;
    Slot& root = slots_[middle];
    // Half the slots are leaves: they need no calls for their empty children.
    if (slots.size() == 1)
        return root.max_end = root.range.end;
    root.max_end = std::max({root.range.end, build({slots.start, middle}), build({middle + 1, slots.end})});
    return root.max_end;
}

void DecorationIndex::query(Range slots, Range range, std::vector<size_t>& hits) const {
    if (slots.empty() || range.empty())
        return;
    const size_t middle = slots.start + slots.size() / 2;
    const Slot& root = slots_[middle];
    if (root.max_end < range.start)
        return;
    query({slots.start, middle}, range, hits);
    if (root.range.start >= range.end)
        return;
    if (root.range.end > range.start || root.range == Range::at(range.start))
        hits.push_back(root.position);
    query({middle + 1, slots.end}, range, hits);
}

template <typename Decoration>
void DecorationCollections<Decoration>::DecorationEntries::reindex() {
    // Without a copy of the ranges: this runs for every edit, over every decoration after it.
    index.rebuild(decorations.size(), [&](size_t position) { return decorations[position].range; });
}

template <typename Decoration>
DecorationCollectionId DecorationCollections<Decoration>::create(std::vector<Decoration> decorations,
                                                                 const Rope& text) {
    collections_.try_emplace(next_id_);
    set(next_id_, std::move(decorations), text);
    return next_id_++;
}

template <typename Decoration>
bool DecorationCollections<Decoration>::set(DecorationCollectionId id, std::vector<Decoration> decorations,
                                            const Rope& text) {
    const auto found = collections_.find(id);
    if (found == collections_.end())
        return false;
    normalize(decorations, text);
    found->second.decorations = std::move(decorations);
    found->second.reindex();
    ++found->second.version;
    ++revision_;
    return true;
}

template <typename Decoration>
bool DecorationCollections<Decoration>::dispose(DecorationCollectionId id) {
    const size_t removed = collections_.erase(id);
    revision_ += removed;
    return removed > 0;
}

template <typename Decoration>
void DecorationCollections<Decoration>::adjust_for_edits(const EditMap& edits, size_t first_edited) {
    for (auto& [id, entries] : collections_) {
        if (entries.index.max_end() <= first_edited)
            continue;
        bool emptied = false;
        // While each decoration lies before the edits or past them, their order stays.
        bool only_moved = true;
        bool changed = false;
        for (Decoration& decoration : entries.decorations) {
            Range& range = decoration.range;
            if (range.end <= first_edited)
                continue;
            if (range.start > edits.edited_end()) {
                range = range.shifted(edits.delta());
                changed = changed || edits.delta() != 0;
                continue;
            }
            only_moved = false;
            const Range before = range;
            if (range.empty()) {
                range = Range::at(edits.adjust_point_for_edits(range.start));
            } else {
                range = edits.adjust_range_for_edits(range);
                emptied = emptied || range.empty();
            }
            changed = changed || range != before;
        }
        entries.version += changed;
        if (emptied)
            drop_empty(entries.decorations);
        if (only_moved)
            entries.index.shift_past(first_edited, edits.delta());
        else
            entries.reindex();
    }
}

template <typename Decoration>
std::optional<uint64_t> DecorationCollections<Decoration>::version(DecorationCollectionId id) const {
    const auto found = collections_.find(id);
    return found == collections_.end() ? std::nullopt : std::optional(found->second.version);
}

template <typename Decoration>
std::span<const Decoration> DecorationCollections<Decoration>::list(DecorationCollectionId id) const {
    const auto found = collections_.find(id);
    return found == collections_.end() ? std::span<const Decoration>() : found->second.decorations;
}

template <typename Decoration>
std::vector<std::span<const Decoration>> DecorationCollections<Decoration>::layers() const {
    std::vector<std::span<const Decoration>> lists;
    lists.reserve(collections_.size());
    for (const auto& [id, entries] : collections_)
        lists.emplace_back(entries.decorations);
    return lists;
}

template <typename Decoration>
std::vector<const Decoration*>
DecorationCollections<Decoration>::intersecting(std::span<const Range> ranges) const {
    std::vector<const Decoration*> all;
    for (const auto& layer : intersecting_layers(ranges))
        all.insert(all.end(), layer.begin(), layer.end());
    return all;
}

template <typename Decoration>
std::vector<std::vector<const Decoration*>>
DecorationCollections<Decoration>::intersecting_layers(std::span<const Range> ranges) const {
    std::vector<std::vector<const Decoration*>> found;
    for (const auto& [id, entries] : collections_) {
        std::vector<size_t> hits;
        for (const Range range : ranges)
            entries.index.query(range, hits);
        std::ranges::sort(hits);
        hits.erase(std::ranges::unique(hits).begin(), hits.end());
        auto& layer = found.emplace_back();
        for (const size_t position : hits)
            layer.push_back(&entries.decorations[position]);
    }
    return found;
}

template class DecorationCollections<TextDecoration>;
template class DecorationCollections<RangeDecoration>;
template class DecorationCollections<GutterDecoration>;
template class DecorationCollections<OverviewRulerDecoration>;

void Decorations::adjust_for_edits(std::span<const EditShift> edits) {
    if (edits.empty())
        return;
    const EditMap map(edits);
    const size_t first_edited = edits.front().range.start;
    text.adjust_for_edits(map, first_edited);
    range.adjust_for_edits(map, first_edited);
    gutter.adjust_for_edits(map, first_edited);
    overview_ruler.adjust_for_edits(map, first_edited);
}

}  // namespace quorbin::tamsi::base::input
