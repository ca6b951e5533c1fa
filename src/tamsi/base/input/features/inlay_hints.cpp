/*
 * Stores inlays as a tree of gaps, moves them with edits and works out the room that wrapping must
 * leave for their labels. A response becomes a sorted list for `set`; `adjust_batch` then shifts
 * it and notes which bytes were written. `changed_room` uses up those notes, so its result has to
 * reach the display map through `hand_over`, or the map falls behind.
 */
#include "tamsi/base/input/features/inlay_hints.h"

#include "platform/text/text_system.h"
#include "tamsi/base/input/buffer/rope_ext.h"
#include "tamsi/base/input/display/display_map.h"
#include "tamsi/base/input/display/edit_map.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// Runs of edited bytes beyond this many become one.
constexpr size_t most_edited_runs = 32;

// False sorts before true, so at offset 4 a label that stays put comes before one that follows
// insertions. Equal ones keep the order of the response.
void sort_inlays(std::vector<Inlay>& inlays) {
    std::ranges::stable_sort(
        inlays, {}, [](const Inlay& inlay) { return std::pair(inlay.offset, inlay.follows_insertion); });
}

std::string label_of(const lsp::InlayHint& hint) {
    std::string label = hint.padding_left ? " " : "";
    for (const auto& part : hint.label)
        label += part;
    std::ranges::replace_if(label, is_line_break, ' ');
    return hint.padding_right ? label + ' ' : label;
}

}  // namespace

std::vector<Inlay> inlays_from_response(const Rope& text, std::span<const lsp::InlayHint> hints) {
    std::vector<Inlay> inlays;
    inlays.reserve(hints.size());
    // A parameter hint stays before text that is typed at its offset; other hints move behind that
    // text.
    for (const auto& hint : hints)
        inlays.push_back({label_of(hint), position_to_offset(text, hint.position),
                          hint.kind != lsp::InlayHintKind::Parameter});
    sort_inlays(inlays);
    return inlays;
}

// Sums the gaps: 3, 0 and 4 give the offsets 3, 3 and 7.
std::vector<Inlay> InlayHints::inlays() const {
    std::vector<Inlay> inlays;
    size_t offset = 0;
    for (const Entry& entry : entries_) {
        offset += entry.from_previous;
        inlays.push_back({entry.label, offset, entry.follows_insertion});
    }
    return inlays;
}

std::vector<Inlay> InlayHints::in(Range offsets) const {
    std::vector<Inlay> inlays;
    for (auto at = first_from(offsets.start); at && offset_of(at) < offsets.end; ++at)
        inlays.push_back({at->label, offset_of(at), at->follows_insertion});
    return inlays;
}

InlayHints::Entries::Cursor InlayHints::first_from(size_t offset) const {
    // The sum up to and including an entry is its offset. Among 3, 3 and 7, a search from 4 finds
    // 7, and one from 3 finds the first of the two.
    return entries_.seek([&](const Summary& sum) { return sum.bytes >= offset; });
}

void hand_over(std::vector<InlayRoom> rooms, DisplayMap& map) {
    for (InlayRoom& room : rooms) {
        if (room.bytes)
            map.replace_inline_metrics(*room.bytes, std::move(room.metrics));
        else
            map.set_inline_metrics(std::move(room.metrics));
    }
}

// The new `list_generation_` makes `changed_room` measure everything, so the edited runs are no
// longer needed.
void InlayHints::set(std::vector<Inlay> inlays) {
    entries_.clear();
    replace({}, inlays);
    ++generation_;
    ++list_generation_;
    edited_.clear();
}

void InlayHints::clear() {
    if (!empty())
        set({});
}

void InlayHints::replace(Range indexes, std::span<const Inlay> inlays) {
    size_t offset = entries_.cursor_at(indexes.start).before().bytes;
    std::vector<Entry> entries;
    entries.reserve(inlays.size() + 1);
    for (const Inlay& inlay : inlays) {
        // An inlay out of order would make the unsigned gap below wrap around.
        VERIFY(inlay.offset >= offset);
        entries.push_back({inlay.label, inlay.offset - offset, inlay.follows_insertion});
        offset = inlay.offset;
    }
    // The entry after the replaced ones must keep its offset, so its gap is made anew. With
    // offsets 3, 5 and 9, removing the middle one turns the last gap from 4 into 6.
    if (const auto next = entries_.cursor_at(indexes.end)) {
        entries.push_back({next->label, offset_of(next) - offset, next->follows_insertion});
        ++indexes.end;
    }
    entries_.splice(indexes, std::move(entries));
}

/// Edits come from the last to the first, so that the offsets before each are still those it counts in.
void InlayHints::follow(EditShift edit) {
    const size_t start = edit.range.start;
    const size_t end = std::max(start, edit.range.end);
    // Inlays at either end of the range survive: replacing 4 to 8 drops those at 5, 6 and 7.
    if (const Range inside{first_from(start + 1).index(), first_from(end).index()}; !inside.empty())
        replace(inside, {});
    // At the end of a replaced range all move; at an insertion only those that follow it, which come last.
    auto moved = first_from(end);
    while (start == end && moved && offset_of(moved) == end && !moved->follows_insertion)
        ++moved;
    if (!moved)
        return;
    // Changing this one gap moves every later inlay too. Deleting 4 to 8 between inlays at 3 and 9
    // shrinks the gap from 6 to 2, which puts the second at 5. The gap spans the whole replaced
    // range, as the inlays inside are gone, so it cannot fall below zero.
    std::vector<Entry> entries{
        {moved->label, offset_by(moved->from_previous, edit.delta()), moved->follows_insertion}};
    entries_.splice(Range::sized(moved.index(), 1), std::move(entries));
    if (edit.new_length > 0)
        return;
    // What a deletion brought to the start of its range stands among those that were there.
    const Range run{first_from(start).index(), first_from(start + 1).index()};
    // Deleting 4 to 8 may bring a label that stays put from 8 to 4, behind one there that follows
    // insertions. The insertion case above relies on the opposite order.
    std::vector<Inlay> there;
    for (auto at = entries_.cursor_at(run.start); at && at.index() < run.end; ++at)
        there.push_back({at->label, offset_of(at), at->follows_insertion});
    if (!std::ranges::is_sorted(there, {}, &Inlay::follows_insertion)) {
        std::ranges::stable_sort(there, {}, &Inlay::follows_insertion);
        replace(run, there);
    }
}

void InlayHints::adjust_batch(std::span<const EditShift> edits) {
    if (edits.empty() || empty())
        return;
    for (const EditShift& edit : edits | std::views::reverse)
        follow(edit);
    ++generation_;

    // Runs noted earlier count in the text before this batch and must be mapped before the new
    // ones are added.
    const EditMap map(edits);
    for (Range& bytes : edited_)
        bytes = map.adjust_range_for_edits(bytes);
    ptrdiff_t moved = 0;
    // Each edit counts in the text before the batch, so the growth of those before it is added.
    // After 3 bytes inserted at 2, an insertion at 10 is noted at 13.
    for (const EditShift& edit : edits) {
        edited_.push_back(Range::sized(offset_by(edit.range.start, moved), edit.new_length));
        moved += edit.delta();
        // Merging only once there are more than 64 runs spares the work on each edit.
        if (edited_.size() > 2 * most_edited_runs)
            normalize_edited();
    }
}

void InlayHints::normalize_edited() {
    auto merged = union_of(std::move(edited_));
    // The single run also covers the bytes between, so some room is measured needlessly but none
    // is missed.
    if (merged.size() > most_edited_runs)
        merged = {{merged.front().start, merged.back().end}};
    edited_ = std::move(merged);
}

float InlayHints::width_of(const SharedString& label) {
    // Measures a label once and then reuses its width, which is valid only for the font in
    // `width_key_`.
    const auto [entry, is_new] = widths_.try_emplace(label);
    if (is_new)
        entry->second = text_system().layout_uncached(label, width_key_.font_size, width_key_.font).width;
    return entry->second;
}

std::vector<InlineMetric> InlayHints::metrics_of(std::span<const Inlay> inlays) {
    std::vector<InlineMetric> metrics;
    metrics.reserve(inlays.size());
    for (const Inlay& inlay : inlays)
        metrics.push_back({Range::at(inlay.offset), width_of(inlay.label)});
    return metrics;
}

std::vector<InlayRoom> InlayHints::changed_room(const Font& font, float font_size, bool soft_wrap) {
    // The new key must be in place before anything is measured, as `width_of` takes its font from
    // there.
    const auto old_key = std::exchange(width_key_, {font, font_size, list_generation_, soft_wrap});
    normalize_edited();
    // Taken even if wrapping is off: switching it on changes the key, and then the whole list is
    // measured.
    const std::vector<Range> edited = std::exchange(edited_, {});
    if (old_key == width_key_) {
        // Runs include both ends but `in` leaves out its end, hence the one more: a run from 4 to
        // 6 still finds an inlay at 6.
        std::vector<InlayRoom> rooms;
        if (!soft_wrap)
            return rooms;
        // An edit moved the room of the others with their text, which is where the inlays went too.
        for (const Range bytes : edited)
            rooms.push_back({bytes, metrics_of(in({bytes.start, bytes.end + 1}))});
        return rooms;
    }
    if (old_key.font != font || old_key.font_size != font_size)
        widths_.clear();
    // One room for the whole text with no metrics in it clears what the map had.
    if (!soft_wrap)
        return {{std::nullopt, {}}};
    // Only the labels in use keep their widths.
    auto earlier = std::exchange(widths_, {});
    const std::vector<Inlay> all = inlays();
    // A label that occurs twice is moved over the first time and not found the second, which does
    // no harm.
    for (const Inlay& inlay : all) {
        if (auto kept = earlier.extract(inlay.label))
            widths_.insert(std::move(kept));
    }
    return {{std::nullopt, metrics_of(all)}};
}

}  // namespace quorbin::tamsi::base::input
