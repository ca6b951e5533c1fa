/*
 * Keeps the application's decorations on their text and finds those that meet given ranges. A new
 * list is cut to the text, sorted by start and stored in a tree whose entries hold steps from the
 * entry before, so adding up the steps gives ranges in the text and places in the list. Queries
 * walk that tree and sort what they find back into list order. Edits pass from `Decorations` to
 * the collections of each type, which rewrite the entries near the edits and let the rest follow.
 * A change by either path counts up the collection's version and drops its cached list.
 */
#include "tamsi/base/input/display/decorations.h"

#include "support/rope.h"
#include "tamsi/base/input/buffer/rope_ext.h"
#include "tamsi/base/input/display/edit_map.h"

namespace quorbin::tamsi::base::input {

namespace {

// Decides in `normalize` and in `adjust_for_edits` whether a decoration without text stays as a
// point or goes.
template <typename Decoration>
constexpr bool keeps_points =
    std::same_as<Decoration, GutterDecoration> || std::same_as<Decoration, OverviewRulerDecoration>;

template <typename Decoration>
void drop_empty(std::vector<Decoration>& decorations) {
    if (!keeps_points<Decoration>)
        std::erase_if(decorations, [](const Decoration& decoration) { return decoration.range.empty(); });
}

// Must run before ranges are measured from each other, since it needs offsets in the text. It
// keeps the order of the list, so the places given afterwards count only the decorations that are
// left.
template <typename Decoration>
void normalize(std::vector<Decoration>& decorations, const Rope& text) {
    std::erase_if(decorations, [&](const Decoration& decoration) {
        // Drops a range that runs backwards or starts past the end of the text. In a text of 10,
        // {12, 15} goes since 12 > 10, and {5, 3} goes since 5 > 3, but {8, 15} stays to be cut
        // and {10, 10} stays as a point at the end.
        return decoration.range.start > std::min(decoration.range.end, text.size());
    });
    // Mostly in order and close together, as the underlines of a book are: each is looked up from the last.
    NearbyReader nearby(text);
    for (Decoration& decoration : decorations) {
        Range& range = decoration.range;
        const size_t start = nearby.clip_offset(range.start, Bias::Left);
        // The start is clipped to the left and the end to the right, so a range that begins or
        // ends inside a character takes in all of it. An empty range takes its clipped start
        // twice, because clipping its end to the right could make it cover a character.
        range = {start, range.empty() ? start : nearby.clip_offset(range.end, Bias::Right)};
    }
    // Comes after the clipping, which can itself empty a range, such as {10, 15} in a text of 10.
    drop_empty(decorations);
}

}  // namespace

void DecorationIndex::rebuild(std::span<const Range> ranges) {
    slots_.clear();
    slots_.reserve(ranges.size());
    // The position is noted before the sort, so that hits still name places in the caller's list.
    for (const Range range : ranges)
        slots_.push_back({range, slots_.size()});
    const auto start = [](const Slot& slot) { return slot.range.start; };
    if (!std::ranges::is_sorted(slots_, {}, start))
        std::ranges::sort(slots_, {}, start);
    build({0, slots_.size()});
}

// Fills in the latest end of each subtree from the leaves up and gives that of the whole run, 0
// for an empty one. The root must be chosen as in `query` and `max_end`: of slots 0 to 4 it is
// slot 2, with the runs {0, 2} and {3, 5} below it.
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

// Walks the tree in the order of the starts, so hits come in that order and not in that of the
// caller's list. Hits are added to what `hits` already holds.
void DecorationIndex::query(Range slots, Range range, std::vector<size_t>& hits) const {
    if (slots.empty() || range.empty())
        return;
    const size_t middle = slots.start + slots.size() / 2;
    const Slot& root = slots_[middle];
    // Nothing below reaches the range. The comparison is strict because an empty range at
    // `range.start` has its end exactly there and still counts.
    if (root.max_end < range.start)
        return;
    query({slots.start, middle}, range, hits);
    // The slots to the right start no earlier than this one, so they are past the range as well.
    if (root.range.start >= range.end)
        return;
    // A range that merely touches the start is no hit: for {5, 8}, {2, 5} is left out while {4, 6}
    // and the empty {5, 5} are found.
    if (root.range.end > range.start || root.range == Range::at(range.start))
        hits.push_back(root.position);
    query({middle + 1, slots.end}, range, hits);
}

/// Beyond this many, one splice of the run costs less than replacing its entries one by one.
constexpr size_t entries_replaced_in_place = 4;

/// Enough for the lists set between two frames.
constexpr size_t replacements_kept = 8;

// Every change of the entries has to end here, or `list` would go on giving its cached copy.
template <typename Decoration>
void DecorationCollections<Decoration>::Collection::changed() {
    ++version;
    listed.reset();
}

// For lists that were set; edits call `changed` alone, so that `replaced_since` does not report
// them.
template <typename Decoration>
void DecorationCollections<Decoration>::Collection::replaced(Range text) {
    changed();
    // Stored with the version just reached, so a caller that knows this version is not told of the
    // change again.
    replacements.push_back({version, text});
    if (replacements.size() > replacements_kept) {
        // After lists made versions 1 to 9, version 1 is dropped. A question since version 1 can
        // still be answered from 2 to 9, but one since version 0 cannot.
        forgotten = replacements.front().version;
        replacements.erase(replacements.begin());
    }
}

// Starts must not decrease, nor lie before `base.advance`, or the steps would wrap. With an empty
// base, the ranges {10, 12}, {14, 18} and {20, 21} become {10, 12}, {4, 8} and {6, 7}: both ends
// are measured from the start of the one before.
template <typename Decoration>
auto DecorationCollections<Decoration>::measured(std::vector<Entry> placed, const DecorationSummary& base)
    -> std::vector<Entry> {
    size_t start = base.advance;
    size_t order = base.order;
    for (Entry& entry : placed) {
        // Read before the entry is overwritten, since the next entry is measured from these values
        // and not from the steps.
        const size_t next_start = entry.decoration.range.start;
        const size_t next_order = entry.order;
        entry.decoration.range = entry.decoration.range - start;
        // May wrap below zero when the list was not given in the order of its starts. Adding the
        // steps up wraps back to the right place.
        entry.order = next_order - order;
        start = next_start;
        order = next_order;
    }
    return placed;
}

// Compares from the front, then over the tail that is left, and splices only what lies between the
// two equal runs. The caller must pass a list sorted by start, since the places given here follow
// the index.
template <typename Decoration>
std::optional<Range> DecorationCollections<Decoration>::splice_changed(Entries& entries,
                                                                       std::vector<Decoration> decorations,
                                                                       const Rope& text)
    requires std::equality_comparable<Decoration>
{
    const size_t old_size = entries.size();
    const size_t new_size = decorations.size();
    // An entry is the same as a decoration of the new list when it has its range and fields. Those kept
    // need no cutting to the text: they were cut already.
    const auto same = [](const typename Entries::Cursor& entry, const Decoration& decoration) {
        // The stored range is a step, so a copy is put at its place in the text before it is
        // compared.
        Decoration placed = entry->decoration;
        placed.range = placed.range + entry.before().advance;
        return placed == decoration;
    };
    // The first ones, where they stand in both lists alike.
    size_t kept = 0;
    for (auto entry = entries.begin(); entry && kept < new_size; ++entry, ++kept) {
        // An equal decoration is kept only if its place in the old list is also its index, which
        // holds while the first place is 0 and each step is 1.
        if (entry->order != (kept == 0 ? 0 : 1) || !same(entry, decorations[kept]))
            break;
    }
    // The last ones: each but the first of the run one place after the one before it in both lists.
    size_t last = 0;
    const size_t from = kept + (new_size > old_size ? new_size - old_size : 0);
    if (from < new_size) {
        // Pairs the two tails so that they end together and neither reaches into the kept front.
        // With 5 old entries, 7 new and 2 kept, new index 4 meets old index 2; with 7 old and 5
        // new, new index 2 meets old index 4.
        auto entry = entries.cursor_at(from + old_size - new_size);
        for (size_t index = from; index < new_size; ++index, ++entry) {
            // Only a run that lasts to the end counts, so a difference starts the count afresh.
            if (!same(entry, decorations[index]))
                last = 0;
            else
                last = last == 0 || entry->order == 1 ? last + 1 : 1;
        }
    }

    size_t replaced_end = old_size - last;
    if (kept == replaced_end && kept + last == new_size)
        return std::nullopt;

    // Those that changed, in the room of the list: a book's underlines are too many to copy.
    std::vector<Decoration>& changed = decorations;
    changed.erase(changed.end() - ptrdiff_t(last), changed.end());
    changed.erase(changed.begin(), changed.begin() + ptrdiff_t(kept));
    normalize(changed, text);
    // The text of those that go and of those that come.
    std::optional<Range> differs;
    const auto add = [&](Range range) { differs = differs ? differs->hull(range) : range; };
    for (auto entry = entries.cursor_at(kept); entry && entry.index() < replaced_end; ++entry)
        add(entry->decoration.range + entry.before().advance);
    for (const Decoration& decoration : changed)
        add(decoration.range);

    const DecorationSummary base = entries.cursor_at(kept).before();
    std::vector<Entry> placed;
    placed.reserve(changed.size() + 1);
    for (Decoration& decoration : changed)
        placed.push_back({std::move(decoration), kept + placed.size()});
    // The first one kept at the end is measured from the last one before it.
    if (last > 0) {
        // Its step is measured from an entry that may be replaced. It is put back into offsets of
        // the text, given its new place and spliced along with the changed ones; the entries after
        // it need nothing, as they are measured from it.
        const auto first_kept = entries.cursor_at(replaced_end);
        Entry& next = placed.emplace_back(*first_kept);
        next.decoration.range = next.decoration.range + first_kept.before().advance;
        // `placed` already counts this entry: with 2 kept and 1 changed, the changed one has place
        // 2 and this one 2 + 2 - 1 = 3.
        next.order = kept + placed.size() - 1;
        ++replaced_end;
    }
    entries.splice({kept, replaced_end}, measured(std::move(placed), base));
    return differs;
}

// Expects `replacement` to be measured already, its first entry from the one before `indexes`.
template <typename Decoration>
void DecorationCollections<Decoration>::replace_entries(Entries& entries, Range indexes,
                                                        std::vector<Entry> replacement) {
    // A key typed moves the one entry after it, and one replaced in place costs no new node.
    if (replacement.size() != indexes.size() || replacement.size() > entries_replaced_in_place) {
        entries.splice(indexes, std::move(replacement));
        return;
    }
    // The counts are equal, so no index shifts during the loop.
    for (size_t index = indexes.start; Entry & entry : replacement)
        entries.replace(index++, std::move(entry));
}

// Alternates between stepping to the neighbour and searching the tree, so hits that lie together
// need no search each, and long stretches without hits are skipped.
template <typename Decoration>
template <typename Visit>
void DecorationCollections<Decoration>::visit(const Entries& entries, Range range, DecorationFilter filter,
                                              const Visit& found) {
    if (range.empty())
        return;
    const bool font_only = filter == DecorationFilter::ChangingFont;
    // A run holds one if it ends inside the range or past it, or its last starts there.
    const auto holds = [&](const DecorationSummary& before, const DecorationSummary& run) {
        // The first test finds what overlaps the start of the range, the second what starts at or
        // after it, which includes points. For {5, 8}, {2, 5} fails both, as 5 > 5 and 2 >= 5 are
        // false, while {5, 5} passes the second.
        return (before.advance + run.reach > range.start || before.advance + run.advance >= range.start) &&
               (!font_only || run.changing_font > 0);
    };
    for (auto entry = entries.find_after_sum(0, holds); entry;) {
        const Range placed = entry->decoration.range + entry.before().advance;
        // Starts only grow from here on, so nothing later can meet the range.
        if (placed.start >= range.end)
            return;
        // Tested again because the step to the neighbour did not go through the search and may
        // have landed on an entry that does not qualify.
        if (holds(entry.before(), entry->summary())) {
            found(*entry, placed, entry.before().order + entry->order);
            ++entry;
        } else {
            entry = entries.find_after_sum(entry.index() + 1, holds);
        }
    }
}

template <typename Decoration>
DecorationCollectionId DecorationCollections<Decoration>::create(std::vector<Decoration> decorations,
                                                                 const Rope& text) {
    // Gives `set` an empty collection to find, which then builds the whole tree.
    collections_.try_emplace(next_id_);
    set(next_id_, std::move(decorations), text);
    // Ids only grow, so the map's order by id is also the order of age that `layers` and the
    // queries rely on.
    return next_id_++;
}

// An old list that has entries is compared with a sorted new one and spliced. An empty old list or
// an unsorted new one leads to a full rebuild.
template <typename Decoration>
bool DecorationCollections<Decoration>::set(DecorationCollectionId id, std::vector<Decoration> decorations,
                                            const Rope& text) {
    const auto found = collections_.find(id);
    if (found == collections_.end())
        return false;
    const auto start = [](const Decoration& decoration) { return decoration.range.start; };
    if constexpr (std::equality_comparable<Decoration>) {
        // A list set again mostly differs from the last one in a few places, such as the marks of a pause's
        // check of the spelling.
        if (!found->second.entries.empty() && std::ranges::is_sorted(decorations, {}, start)) {
            // An empty list counts as sorted, so clearing a collection goes this way too and
            // reports the text of all that was removed.
            const auto differs = splice_changed(found->second.entries, std::move(decorations), text);
            if (!differs)
                return false;
            found->second.replaced(*differs);
            ++revision_;
            return true;
        }
    }
    normalize(decorations, text);
    if (decorations.empty() && found->second.entries.empty())
        return false;
    std::vector<Entry> placed;
    placed.reserve(decorations.size());
    // The place is taken before the sort, as it is what leads `list` back to the given order.
    for (Decoration& decoration : decorations)
        placed.push_back({std::move(decoration), placed.size()});
    // Stable, so decorations with the same start stay in the order they were given.
    std::ranges::stable_sort(placed, {}, [](const Entry& entry) { return entry.decoration.range.start; });
    found->second.entries = Entries(measured(std::move(placed), {}));
    // Every decoration was cut to the text.
    found->second.replaced({0, text.size()});
    ++revision_;
    return true;
}

// Finds the entries whose starts lie in `region`, compares them with the new ones and splices only
// if they differ. A decoration that starts before the region is left alone even if it reaches into
// it.
template <typename Decoration>
bool DecorationCollections<Decoration>::set_within(DecorationCollectionId id, Range region,
                                                   std::vector<Decoration> decorations, const Rope& text)
    requires std::equality_comparable<Decoration>
{
    const auto found = collections_.find(id);
    if (found == collections_.end())
        return false;
    Entries& entries = found->second.entries;
    normalize(decorations, text);
    std::erase_if(decorations, [&](const Decoration& decoration) {
        // The end is exclusive: for the region {10, 20} a start of 10 is kept and one of 20 is
        // dropped, as it belongs to what follows.
        return decoration.range.start < region.start || decoration.range.start >= region.end;
    });
    const auto first_from = [&](size_t offset) {
        return entries.seek([&](const DecorationSummary& sum) { return sum.advance >= offset; }).index();
    };
    const size_t first = first_from(region.start);
    const size_t end = std::max(first, first_from(region.end));
    // The text of those that go and of those that come, unless they are the same.
    std::optional<Range> differs;
    const auto add = [&](Range range) { differs = differs ? differs->hull(range) : range; };
    bool same = end - first == decorations.size();
    for (auto entry = entries.cursor_at(first); entry && entry.index() < end; ++entry) {
        Decoration placed = entry->decoration;
        placed.range = placed.range + entry.before().advance;
        // `same` is false from the start when the counts differ, and then the index is never used,
        // so it cannot run past `decorations`. The loop goes on after a difference because the
        // range reported needs every old decoration.
        same = same && placed == decorations[entry.index() - first];
        add(placed.range);
    }
    if (same)
        return false;
    for (const Decoration& decoration : decorations)
        add(decoration.range);

    // The list is in the order of its starts, so that an entry's place in it is its index.
    const DecorationSummary base = entries.cursor_at(first).before();
    std::vector<Entry> placed;
    placed.reserve(decorations.size() + 1);
    for (Decoration& decoration : decorations)
        placed.push_back({std::move(decoration), first + placed.size()});
    // The first one after the region is measured from the last one before it.
    size_t replaced_end = end;
    if (const auto next = entries.cursor_at(end); next) {
        // Keeps its place in the text while the entries before it change, so its step has to be
        // worked out again.
        Entry& moved = placed.emplace_back(*next);
        moved.decoration.range = moved.decoration.range + next.before().advance;
        // Closes up the places: with `first` 2, two entries removed and one added, the new one has
        // place 2 and this one moves from 4 to 3. Those after it follow through their steps.
        moved.order = first + placed.size() - 1;
        ++replaced_end;
    }
    entries.splice({first, replaced_end}, measured(std::move(placed), base));
    found->second.replaced(*differs);
    ++revision_;
    return true;
}

template <typename Decoration>
bool DecorationCollections<Decoration>::dispose(DecorationCollectionId id) {
    const size_t removed = collections_.erase(id);
    // Adds 1 or 0, so a call for an unknown collection does not count as a change.
    revision_ += removed;
    return removed > 0;
}

// Handles each collection in three parts: entries that start before the first edit and reach past
// it, entries that start among the edits, and the first entry past them, which carries the rest
// along. The revision stays as it is; only versions count edits.
template <typename Decoration>
void DecorationCollections<Decoration>::adjust_for_edits(const EditMap& edits, size_t first_edited) {
    const auto reaches_edits = [&](const DecorationSummary& before, const DecorationSummary& run) {
        return before.advance + run.reach > first_edited;
    };
    for (auto& [id, collection] : collections_) {
        // Done before the early exit below, since a replaced stretch of text can lie past the last
        // decoration and must still move with the text.
        for (Replacement& replacement : collection.replacements) {
            if (replacement.text.end >= first_edited)
                replacement.text = {edits.adjust_point_for_edits(replacement.text.start),
                                    edits.adjust_point_for_edits(replacement.text.end)};
        }
        Entries& entries = collection.entries;
        // Every decoration ends at or before the first edit, so the entries, the version and the
        // cached list all stay.
        if (entries.summary().reach <= first_edited)
            continue;
        const auto first_from = [&](size_t offset) {
            return entries.seek([&](const DecorationSummary& sum) { return sum.advance >= offset; }).index();
        };
        bool changed = false;

        // Those that start before the edits keep their starts, so their places; only their ends move.
        const size_t first_edited_entry = first_from(first_edited);
        // Collected first and put in place afterwards, so that the tree does not change under the
        // cursor that searches it.
        std::vector<std::pair<size_t, Entry>> stretched;
        for (auto entry = entries.find_after_sum(0, reaches_edits);
             entry && entry.index() < first_edited_entry;
             entry = entries.find_after_sum(entry.index() + 1, reaches_edits)) {
            const size_t base = entry.before().advance;
            const Range before = entry->decoration.range + base;
            // It still ends past its start, at the first edit or later.
            const Range after = edits.adjust_range_for_edits(before);
            if (after == before)
                continue;
            stretched.emplace_back(entry.index(), *entry);
            // Turned back into a step from the same base, as the start did not move. The entries
            // after it are measured from that start and so stay right.
            stretched.back().second.decoration.range = after - base;
        }
        changed = !stretched.empty();
        // Each replacement is one for one, so the collected indexes and `first_edited_entry`
        // remain valid.
        for (auto& [index, entry] : stretched)
            entries.replace(index, std::move(entry));

        // Those that start among the edits go where the edits take them, which may change their order; the
        // first one past the edits moves, and with it all after it.
        const size_t first_past = first_from(edits.edited_end() + 1);
        std::vector<Entry> placed;
        // After a Replace All these are most of a book's, which a list grown in steps would copy many times.
        placed.reserve(first_past - first_edited_entry + 1);
        DecorationSummary base;
        size_t replaced_end = first_past;
        bool rewritten = false;
        bool shifts = false;
        {
            // The cursor goes before the entries change, so that it does not keep their nodes from being
            // changed in place.
            auto entry = entries.cursor_at(first_edited_entry);
            base = entry.before();
            // Takes the entries up to and including those that start right at the end of the
            // edits. Ranges and places become absolute here, because sorting or dropping entries
            // would make their steps meaningless.
            for (; entry && entry.index() < first_past; ++entry) {
                Entry& moved = placed.emplace_back(*entry);
                moved.order += entry.before().order;
                Range& range = moved.decoration.range;
                const Range before = range + entry.before().advance;
                // A point is moved as a single offset, so it stays empty.
                range = before.empty() ? Range::at(edits.adjust_point_for_edits(before.start))
                                       : edits.adjust_range_for_edits(before);
                // Noted before the entry may be dropped, so that a dropped one also leads to the
                // splice below.
                rewritten = rewritten || range != before;
                // The edit took all its text. The places of the others are not closed up: `list`
                // only sorts by them, so a gap does no harm.
                if (range.empty() && !keeps_points<Decoration>)
                    placed.pop_back();
            }
            // The cursor now stands on the first entry past the edits, if there is one. It moves
            // only when the edits changed the length of the text.
            shifts = entry && edits.delta() != 0;
            if (rewritten || shifts) {
                // Edits can bring several starts together, and a stable sort keeps those in their
                // former order.
                std::ranges::stable_sort(placed, {},
                                         [](const Entry& moved) { return moved.decoration.range.start; });
                // The next one is measured from the last of these.
                if (entry) {
                    // With starts 10, 20 and 30 stored as steps of 10, inserting 3 characters at
                    // 12 takes this entry from 20 to 23, a step of 13 from the first. The last
                    // keeps its step of 10 and so lands at 33 untouched.
                    Entry& next = placed.emplace_back(*entry);
                    next.order += entry.before().order;
                    next.decoration.range =
                        (next.decoration.range + entry.before().advance).shifted(edits.delta());
                    ++replaced_end;
                }
            }
        }
        // When nothing was rewritten or shifted, `placed` is dropped and the tree stays as it is.
        if (rewritten || shifts)
            replace_entries(entries, {first_edited_entry, replaced_end}, measured(std::move(placed), base));
        if (changed || rewritten || shifts)
            collection.changed();
    }
}

template <typename Decoration>
std::optional<uint64_t> DecorationCollections<Decoration>::version(DecorationCollectionId id) const {
    const auto found = collections_.find(id);
    return found == collections_.end() ? std::nullopt : std::optional(found->second.version);
}

template <typename Decoration>
std::optional<std::optional<Range>>
DecorationCollections<Decoration>::replaced_since(DecorationCollectionId id, uint64_t version) const {
    const auto found = collections_.find(id);
    // The second test means that a list set after `version` is no longer remembered; the third
    // refuses a version the collection has not reached.
    if (found == collections_.end() || found->second.forgotten > version || version > found->second.version)
        return std::nullopt;
    std::optional<Range> replaced;
    for (const Replacement& replacement : found->second.replacements) {
        // The stored ranges were moved by each edit since, so they can be joined as offsets of the
        // present text.
        if (replacement.version > version)
            replaced = replaced ? replaced->hull(replacement.text) : replacement.text;
    }
    return replaced;
}

// The span points into the cached copy, so it must not be used after the collection changes or is
// disposed of.
template <typename Decoration>
std::span<const Decoration> DecorationCollections<Decoration>::list(DecorationCollectionId id) const {
    const auto found = collections_.find(id);
    if (found == collections_.end())
        return {};
    const Collection& collection = found->second;
    if (!collection.listed) {
        std::vector<Entry> placed;
        placed.reserve(collection.entries.size());
        for (auto entry = collection.entries.begin(); entry; ++entry) {
            placed.push_back(*entry);
            placed.back().decoration.range = entry->decoration.range + entry.before().advance;
            placed.back().order += entry.before().order;
        }
        // A list given in the order of its starts is already in place here and needs no sort.
        if (!std::ranges::is_sorted(placed, {}, &Entry::order))
            std::ranges::sort(placed, {}, &Entry::order);
        auto& listed = collection.listed.emplace();
        listed.reserve(placed.size());
        for (Entry& entry : placed)
            listed.push_back(std::move(entry.decoration));
    }
    return *collection.listed;
}

// Each span points into its own collection's cache, so making a later list does not disturb the
// earlier ones.
template <typename Decoration>
std::vector<std::span<const Decoration>> DecorationCollections<Decoration>::layers() const {
    std::vector<std::span<const Decoration>> lists;
    lists.reserve(collections_.size());
    for (const auto& [id, collection] : collections_)
        lists.push_back(list(id));
    return lists;
}

template <typename Decoration>
std::vector<Decoration> DecorationCollections<Decoration>::intersecting(std::span<const Range> ranges,
                                                                        DecorationFilter filter) const {
    std::vector<Decoration> all;
    for (auto& layer : intersecting_layers(ranges, filter))
        std::ranges::move(layer, std::back_inserter(all));
    return all;
}

// Collects hits for each range, then uses their places both to restore the list's order and to
// recognise repeats.
template <typename Decoration>
std::vector<Decoration> DecorationCollections<Decoration>::found_in(const Entries& entries,
                                                                    std::span<const Range> ranges,
                                                                    DecorationFilter filter) {
    // The entries stay in the tree, which does not change meanwhile.
    struct Hit {
        const Entry* entry;
        Range placed;
        size_t order;
    };
    std::vector<Hit> hits;
    for (const Range range : ranges)
        visit(entries, range, filter, [&](const Entry& entry, Range placed, size_t order) {
            hits.push_back({&entry, placed, order});
        });
    std::ranges::sort(hits, {}, &Hit::order);
    // A decoration {3, 10} meets both {0, 5} and {8, 12} and is hit twice with the same place; the
    // sort has put the two side by side, so one goes.
    hits.erase(std::ranges::unique(hits, {}, &Hit::order).begin(), hits.end());
    std::vector<Decoration> found;
    found.reserve(hits.size());
    // The copy carries the stored step as its range, which is replaced by the range in the text.
    for (const auto& [entry, placed, order] : hits)
        found.emplace_back(entry->decoration).range = placed;
    return found;
}

template <typename Decoration>
std::vector<std::vector<Decoration>>
DecorationCollections<Decoration>::intersecting_layers(std::span<const Range> ranges,
                                                       DecorationFilter filter) const {
    std::vector<std::vector<Decoration>> found;
    found.reserve(collections_.size());
    // A collection without hits still adds an empty list, so the result lines up with `layers`.
    for (const auto& [id, collection] : collections_)
        found.push_back(found_in(collection.entries, ranges, filter));
    return found;
}

template <typename Decoration>
std::vector<Decoration> DecorationCollections<Decoration>::intersecting_in(DecorationCollectionId id,
                                                                           std::span<const Range> ranges,
                                                                           DecorationFilter filter) const {
    const auto found = collections_.find(id);
    return found == collections_.end() ? std::vector<Decoration>()
                                       : found_in(found->second.entries, ranges, filter);
}

// The member templates are defined here and not in the header, so other sources can use only the
// types listed. A new type of decoration needs its own line.
template class DecorationCollections<TextDecoration>;
template class DecorationCollections<RangeDecoration>;
template class DecorationCollections<GutterDecoration>;
template class DecorationCollections<OverviewRulerDecoration>;

// Expects the edits in the order of their starts, with ranges in the text before any of them. It
// must be called for each change of the text, as the stored offsets count from the text of the
// last call.
void Decorations::adjust_for_edits(std::span<const EditShift> edits) {
    if (edits.empty())
        return;
    const EditMap map(edits);
    const size_t first_edited = edits.front().range.start;
    text.adjust_for_edits(map, first_edited);
    range.adjust_for_edits(map, first_edited);
    gutter.adjust_for_edits(map, first_edited);
    overview_ruler.adjust_for_edits(map, first_edited);

    // What was edited before moves with these edits, and is joined by what they wrote.
    std::optional<Range> edited;
    // Brought into the present text first, so that it can be joined with what these edits wrote.
    if (edited_)
        edited = Range{map.adjust_point_for_edits(edited_->start), map.adjust_point_for_edits(edited_->end)};
    ptrdiff_t moved = 0;
    for (const EditShift& edit : edits) {
        // Shifted by what the earlier edits added or removed. If {2, 4} is replaced by 5
        // characters and 1 is inserted at 10, the first writes {2, 7} and the second, moved by 3,
        // writes {13, 14}; together they give {2, 14}.
        const Range written = Range::sized(offset_by(edit.range.start, moved), edit.new_length);
        edited = edited ? edited->hull(written) : written;
        moved += edit.delta();
    }
    edited_ = edited;
}

}  // namespace quorbin::tamsi::base::input
