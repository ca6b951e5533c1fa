/*
 * Keeps comment threads on their words while the text changes. `Live::apply` picks a mode for a
 * change and runs `follow`, which moves the ranges edit by edit and then settles the threads that
 * were reached. Finding places and carrying threads into a reloaded text are split in three: a
 * begin step copies what the job needs, `run` works on that copy alone, and a finish step replays
 * the edits made meanwhile before adding the results. Generation numbers turn away results that
 * come too late.
 */
#include "app/workspace/review/live.h"

#include "core/review/remap.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace quorbin::application::review {

namespace {

using core::review::Remap;
using tamsi::base::input::InputEdit;

/// An insertion of this many characters or more takes over a range that it replaces exactly, as a paste does.
constexpr size_t long_insert_chars = 2;

bool is_whole_text(const InputEdit& edit, size_t old_size, size_t new_size) {
    return edit.start == 0 && edit.old_end == old_size && edit.new_end == new_size;
}

/// Where an ordinary edit takes a range. `keeps` lets a replacement of exactly the range take it over.
Range moved(Range range, const InputEdit& edit, bool keeps) {
    // A reversed range is treated as empty at its start.
    const size_t a = range.start;
    const size_t b = std::max(range.start, range.end);
    const size_t s = edit.start;
    const size_t oe = edit.old_end;
    const size_t ne = edit.new_end;
    const auto shift = [&](size_t offset) { return offset - oe + ne; };  // Only for offsets at or past oe.
    // With the range 5 to 9 replaced exactly by six bytes, the result is 5 to 11. Without `keeps`
    // the same edit falls through to the case that leaves it empty at 5.
    if (keeps && s == a && oe == b && a < b)
        return {s, ne};
    // An insertion right at the start counts as before the range: two bytes put in at 5 move 5 to
    // 9 on to 7 to 11. An insertion right at the end stays outside in the same way, by the next
    // case.
    if (oe <= a)
        return {shift(a), shift(b)};
    if (b <= s)
        return range;
    // The edit swallowed the whole range, so only a position is left.
    if (s <= a && b <= oe)
        return Range::at(s);
    // The edit cuts off the front, and what replaced it joins the range. For 5 to 9, replacing 3
    // to 6 with one byte gives 3 to 7.
    if (s < a)
        return {s, shift(b)};
    // Here the edit starts inside the range. If it also ends inside, the end shifts along; if it
    // runs past the end, the range stops where the new text does: 5 to 9 with 7 to 12 replaced by
    // one byte gives 5 to 8.
    return oe <= b ? Range{a, shift(b)} : Range{a, ne};
}

bool is_word_boundary(std::string_view text, size_t offset) {
    if (offset == 0 || offset >= text.size())
        return true;
    return !(unicode::is_alphanumeric(utf8::decode_before(text, offset).value) &&
             unicode::is_alphanumeric(utf8::decode(text, offset).value));
}

bool edges_are_blank(std::string_view text) {
    if (text.empty())
        return false;
    return unicode::is_whitespace(utf8::decode(text, 0).value) ||
           unicode::is_whitespace(utf8::decode_before(text, text.size()).value);
}

/// Whether `part` stands in `whole` somewhere between word boundaries.
bool occurs_as_words(std::string_view whole, std::string_view part) {
    // A hit inside a longer word does not end the search: "cat" in "concat cat" fails at 3 and
    // succeeds at 7.
    for (size_t at = whole.find(part); at != whole.npos; at = whole.find(part, at + 1)) {
        if (is_word_boundary(whole, at) && is_word_boundary(whole, at + part.size()))
            return true;
    }
    return false;
}

std::string slice_of(const Rope& text, Range range) {
    // Empty ranges and ranges past the end both give an empty string, so callers need no bounds
    // check of their own.
    if (range.empty() || range.end > text.size())
        return {};
    return text.slice(range);
}

/// Widens a range whose text is part of the thread's words to all of them, where they stand around it.
std::optional<Range> widened(std::string_view text, Range range, std::string_view words) {
    const std::string_view part = slice(text, range);
    // Tries each place where the part occurs in the words. In "a red car" with the range 6 to 9 on
    // "car" and the words "red car", the part is found at 4, and the range becomes 2 to 9.
    for (size_t m = words.find(part); m != words.npos; m = words.find(part, m + 1)) {
        const size_t rest = words.size() - m - part.size();
        // Checked first, because `range.start - m` is unsigned and would wrap around if the words
        // began before the text.
        if (range.start < m || range.end + rest > text.size())
            continue;
        if (text.substr(range.start - m, m) == words.substr(0, m) &&
            text.substr(range.end, rest) == words.substr(m + part.size()))
            return Range{range.start - m, range.end + rest};
    }
    return std::nullopt;
}

/// The threads that a change reached, each with whether it had text and was a guess before; the others it
/// only moved, which keeps their size and confirms no guess. Nothing is allocated while a change reaches
/// none.
class Reached {
public:
    explicit Reached(size_t count) : count_(count) {}

    /// Before `thread` changes.
    void mark(size_t index, const Tracked& thread) {
        if (reached_.empty()) {
            reached_.assign(count_, false);
            had_text_.assign(count_, false);
            was_guess_.assign(count_, false);
        }
        // Only the first mark counts, so the flags describe the thread before the whole change,
        // not before its latest edit.
        if (!reached_[index]) {
            reached_[index] = true;
            had_text_[index] = !thread.range.empty();
            was_guess_[index] = thread.fuzzy;
        }
    }
    bool any() const { return !reached_.empty(); }
    bool at(size_t index) const { return !reached_.empty() && reached_[index]; }
    // This and `was_guess` may be asked only for an index that `at` confirms: until something is
    // marked, the lists are empty.
    bool had_text(size_t index) const { return had_text_[index]; }
    bool was_guess(size_t index) const { return was_guess_[index]; }

private:
    size_t count_;
    std::vector<bool> reached_;
    std::vector<bool> had_text_;
    std::vector<bool> was_guess_;
};

void follow_swap(std::vector<Tracked>& threads, std::optional<Range>* draft, const Rope& before,
                 const Rope& after, FollowMode mode, Reached& touched) {
    // A swap of the whole text may alter any thread, so each is marked before its range changes.
    for (size_t index = 0; index < threads.size(); ++index)
        touched.mark(index, threads[index]);
    const std::string old_text = before.to_string();
    const std::string new_text = after.to_string();
    const Remap remap(old_text, new_text);
    const auto map = [&](Range range) {
        // A range with no counterpart in the new text becomes empty at the place its start maps
        // to.
        return remap.range(range).value_or(Range::at(remap.offset(range.start)));
    };
    for (Tracked& thread : threads) {
        const Range old_range = thread.range;
        thread.range = map(old_range);
        // Typing that changes a guessed thread's text confirms the guess. A swap or a replay does
        // not, as the user did not work on those words.
        if (mode == FollowMode::Typing && !thread.range.empty() &&
            slice(new_text, thread.range) != slice(old_text, old_range))
            thread.fuzzy = false;
        thread.grown = map(thread.grown);
        if (!thread.range.empty() && slice(new_text, thread.range) != thread.text) {
            // The mapping may keep only some of the thread's words although all of them stand in
            // the new text.
            if (auto whole = widened(new_text, thread.range, thread.text))
                thread.range = thread.grown = *whole;
        }
        if (!old_range.empty() && thread.range.empty()) {
            // Remembers the entire old text with the range. If an undo brings back exactly that
            // text, the branch below restores the range without searching.
            thread.lost = LostWhole{before, old_range};
        } else if (old_range.empty()) {
            const auto* lost = thread.lost ? std::get_if<LostWhole>(&*thread.lost) : nullptr;
            if (lost && lost->text == after)
                thread.range = thread.grown = lost->range;
        }
    }
    // Unlike a thread, a draft without a counterpart is dropped, not kept as an empty position.
    if (draft && *draft)
        *draft = remap.range(**draft);
}

/// The bytes of a range of the text as it was just before an edit: the text that a change started from, or
/// the text after the edit before it.
using TextBefore = FunctionRef<std::string(Range)>;

/// Returns whether the edit reached a thread or the draft; the others it only moved.
bool follow_edit(std::vector<Tracked>& threads, std::optional<Range>* draft, TextBefore before,
                 const EditRecord& after, FollowMode mode, Reached& touched) {
    const InputEdit& edit = after.edit;
    const auto slice_of = [](const EditRecord& text, Range range) {
        return range.empty() || range.end > text.text_size() ? std::string() : text.slice(range);
    };
    const size_t s = edit.start;
    const size_t oe = edit.old_end;
    const size_t ne = edit.new_end;
    // An edit away from a range only moves it: its text stays as it was.
    const Range replaced{s, oe};
    bool reached = false;
    std::optional<std::string> inserted;
    std::optional<std::string> removed;
    bool long_insert = false;
    for (size_t index = 0; index < threads.size(); ++index) {
        Tracked& thread = threads[index];
        const Range old_range = thread.range;
        // `grown` is tested too: it can reach beyond the range, and an edit there may bring words
        // back.
        if (!replaced.touches(old_range) && !replaced.touches(thread.grown)) {
            thread.range = moved(old_range, edit, false);
            thread.grown = moved(thread.grown, edit, false);
            if (!old_range.empty())
                thread.detached = false;
            continue;
        }
        // Read once, for the first thread that the edit reaches, and shared by the others.
        if (!inserted) {
            inserted = slice_of(after, {s, ne});
            long_insert = utf8::char_count(*inserted) >= long_insert_chars;
        }
        reached = true;
        touched.mark(index, thread);
        // Pasting over exactly the commented words keeps the comment on the new ones, while a
        // single typed character does not. The two texts of a suggestion being applied are kept
        // whatever their length.
        const bool keeps = long_insert || (thread.applying && (*inserted == thread.applying->first ||
                                                               *inserted == thread.applying->second));
        thread.range = moved(old_range, edit, keeps);
        if (mode == FollowMode::Typing && replaced.overlaps(old_range) && !thread.range.empty())
            thread.fuzzy = false;

        Range grown = moved(thread.grown, edit, keeps);
        // A plain insertion at an edge joins `grown` if the result is still part of the thread's
        // words. With "alpha beta" cut to "alpha bet" at 0 to 9, typing "a" at 9 leaves the range
        // alone but makes `grown` 0 to 10, which `settle` then takes over.
        if (s < ne && s == oe) {
            Range widened_grown = grown;
            if (ne == grown.start)
                widened_grown.start = s;
            else if (s == grown.end)
                widened_grown.end = ne;
            if (widened_grown != grown && thread.text.contains(slice_of(after, widened_grown)))
                grown = widened_grown;
        }
        thread.grown = grown;

        // Deleted text put back at the same spot restores the range within it. If 3 to 10 was
        // removed around a range of 5 to 8, the range had become empty at 3 with 2 to 5
        // remembered; inserting the same text at 3 gives 5 to 8 again.
        if (old_range.empty() && thread.lost) {
            const auto* lost = std::get_if<LostRemoved>(&*thread.lost);
            if (lost && s == old_range.start && *inserted == lost->text)
                thread.range = thread.grown = lost->inside + s;
        }
        if (!old_range.empty() && thread.range.empty() && s <= old_range.start && old_range.end <= oe) {
            if (!removed)
                removed = before({s, oe});
            const Range inside = old_range - s;
            // Remembered only if the removed range held exactly the thread's words; a range that
            // had already drifted from them is not restored this way.
            if (slice(*removed, inside) == thread.text)
                thread.lost = LostRemoved{*removed, inside};
        }
    }
    if (draft && *draft) {
        if (replaced.touches(**draft)) {
            reached = true;
            // No thread needed the inserted text, so its length is still unknown, and the draft
            // depends on it.
            if (!inserted)
                long_insert = utf8::char_count(slice_of(after, {s, ne})) >= long_insert_chars;
        }
        *draft = moved(**draft, edit, long_insert);
    }
    return reached;
}

/// Settles each thread that the change reached: takes back words typed at its edges, and remembers its text.
/// A thread that has text, or had it, is no longer detached; those that were only moved were told so then.
void settle(std::vector<Tracked>& threads, const Reached& touched, const Rope& text) {
    if (!touched.any())
        return;
    for (size_t index = 0; index < threads.size(); ++index) {
        Tracked& thread = threads[index];
        if (!touched.at(index))
            continue;
        if (touched.had_text(index) || !thread.range.empty())
            thread.detached = false;
        if (thread.grown != thread.range) {
            const std::string grown_text = slice_of(text, thread.grown);
            // Words return if `grown` covers the full text again, or whole words of it with no
            // blank at either edge. Half a retyped word is thus not marked until it is complete.
            if (grown_text == thread.text ||
                (!thread.range.empty() && !edges_are_blank(grown_text) && !grown_text.empty() &&
                 occurs_as_words(thread.text, grown_text)))
                thread.range = thread.grown;
        }
        // What was remembered for a restore matters only while the thread has no text.
        if (!thread.range.empty())
            thread.lost.reset();
        if (!thread.range.empty()) {
            std::string now = slice_of(text, thread.range);
            // A shortened range leaves the longer remembered text in place, which is what lets
            // retyped words be recognised. Only text that is not part of it replaces it.
            if (!thread.text.contains(now))
                thread.text = std::move(now);
        }
        // When `grown` no longer covers a part of the words, it starts over from the range.
        if (!thread.text.contains(slice_of(text, thread.grown)))
            thread.grown = thread.range;
    }
}

template <typename Container>
bool holds(const Container& threads, const ThreadId& id) {
    return std::ranges::any_of(threads, [&](const auto& thread) { return thread.id == id; });
}

}  // namespace

bool follow(std::vector<Tracked>& threads, std::optional<Range>* draft, Rope& text,
            std::span<const EditRecord> edits, FollowMode mode, std::vector<ThreadId>* confirmed) {
    const bool anything = !threads.empty() || (draft && *draft);
    Reached touched(threads.size());
    bool reached = false;
    // Each record's text is read only where an edit reaches a thread: the edits of a Replace All in a book
    // are a thousand, and the text after each is put together only for a whole-text swap.
    const EditRecord* previous = nullptr;
    // Gives the text just before the record at hand: the starting text for the first, the text
    // after the previous record for the others.
    const auto text_before = [&](Range range) {
        if (!previous)
            return slice_of(text, range);
        return range.empty() || range.end > previous->text_size() ? std::string() : previous->slice(range);
    };
    for (const EditRecord& record : edits) {
        const size_t size_before = previous ? previous->text_size() : text.size();
        if (anything && is_whole_text(record.edit, size_before, record.text_size())) {
            follow_swap(threads, draft, previous ? previous->text() : text, record.text(), mode, touched);
            reached = true;
        } else if (anything) {
            // The call stands to the left of `||` so that it runs even when an earlier edit has
            // already reached something.
            reached = follow_edit(threads, draft, text_before, record, mode, touched) || reached;
        }
        previous = &record;
    }
    // `text` goes in as the text before the edits and comes out as the text after them. The ranges
    // belong to it from here on, so the two must change together.
    if (previous)
        text = previous->text();
    settle(threads, touched, text);
    for (size_t index = 0; confirmed && touched.any() && index < threads.size(); ++index) {
        // Reports the threads that were guesses before the change and are none now, provided they
        // still have text.
        const Tracked& thread = threads[index];
        if (touched.at(index) && touched.was_guess(index) && !thread.fuzzy && !thread.range.empty())
            confirmed->push_back(thread.id);
    }
    return reached;
}

// Works only on what the job carries, so edits made meanwhile can't disturb it. Each result
// repeats its anchor and whether there was a base, which lets a failure be remembered for just
// that input.
Placement Place::run() const {
    const std::string whole = text.to_string();
    Placement result{.generation = generation};
    for (const Candidate& candidate : wanted) {
        auto placed = candidate.anchor.place_from(whole, [&] { return candidate.base; });
        result.found.push_back({{candidate.id, candidate.anchor, candidate.base != nullptr}, placed});
    }
    return result;
}

ReloadResult Reload::run() const {
    const std::string new_text = text.to_string();
    ReloadResult result{.generation = generation};
    for (const Batch& batch : batches) {
        const std::string old_text = batch.old_text.to_string();
        const Remap remap(old_text, new_text);
        for (const auto& [old, anchor] : batch.threads) {
            // Three attempts in order: the mapping from the old text, then a search with the
            // anchor, and last an empty range where the old start maps to.
            std::optional<Range> range = remap.range(old.range);
            if (!range && anchor)
                range = anchor->as_detached().place(new_text);
            if (!range)
                range = Range::at(remap.offset(old.range.start));
            Tracked& moved_thread = result.threads.emplace_back(Tracked{.id = old.id});
            moved_thread.text = old.text;
            moved_thread.applying = old.applying;
            moved_thread.fuzzy = old.fuzzy;
            moved_thread.range = moved_thread.grown = *range;
            // A thread that had text and found none is detached. One that was already empty stays
            // as it was, so an ordinary deletion by the user is not turned into a detachment.
            moved_thread.detached = range->empty() && (!old.range.empty() || old.detached);
        }
    }
    return result;
}

void Live::reset(Rope text) {
    current_ = std::move(text);
    places().clear();
    pending_.reset();
    placing_.reset();
    unplaced_.clear();
    recent_.clear();
    expected_.reset();
    draft.reset();
    // Results of reloads begun before the reset no longer match. For placing, the cleared
    // `placing_` has the same effect.
    ++reload_generation_;
    ++edit_generation_;
    save_deferred = false;
}

void Live::insert(const ThreadId& id, Range range) {
    // Removes an older place and also takes the thread out of running jobs, so a late result can't
    // add it a second time.
    forget(id);
    Tracked& thread = places().emplace_back(Tracked{.id = id});
    thread.text = slice_of(current_, range);
    thread.range = thread.grown = range;
}

// Jobs in progress can't be told to skip a thread. It is struck from the lists kept here instead,
// and the finish steps accept only ids that are still on them.
void Live::forget(const ThreadId& id) {
    std::erase_if(places(), [&](const Tracked& thread) { return thread.id == id; });
    if (placing_)
        std::erase(placing_->ids, id);
    if (pending_) {
        for (auto& batch : pending_->batches)
            std::erase_if(batch.threads, [&](const Tracked& thread) { return thread.id == id; });
    }
}

void Live::applying(const ThreadId& id, std::string old_text, std::string new_text) {
    for (Tracked& thread : places()) {
        if (thread.id == id) {
            thread.applying.emplace(std::move(old_text), std::move(new_text));
            return;
        }
    }
}

FollowMode Live::mode_of(std::span<const EditRecord> edits) {
    // An expectation holds for one change only; if that change turns out different, the
    // expectation is gone.
    const auto expected = std::exchange(expected_, std::nullopt);
    // The sizes are compared first, which spares comparing whole texts in the common case.
    if (expected && !edits.empty() && edits.back().text_size() == expected->size() &&
        edits.back().text() == *expected) {
        if (recent_.size() >= most_recent_swaps)
            recent_.pop_front();
        recent_.emplace_back(current_, edits.back().text());
        return FollowMode::Swap;
    }
    // An undo or redo of a recent swap arrives as one edit of the whole text. It is known by its
    // two texts, in either direction, and must not count as typing, which would confirm guesses.
    if (edits.size() == 1 && is_whole_text(edits[0].edit, current_.size(), edits[0].text_size())) {
        const Rope after = edits[0].text();
        const bool undoes_swap = std::ranges::any_of(recent_, [&](const auto& swap) {
            return (swap.first == current_ && swap.second == after) ||
                   (swap.first == after && swap.second == current_);
        });
        if (undoes_swap)
            return FollowMode::Swap;
    }
    return FollowMode::Typing;
}

std::vector<ThreadId> Live::apply(std::span<const EditRecord> edits) {
    // Must run before `follow`, because it compares with `current_`, which `follow` moves on to
    // the new text.
    const FollowMode mode = mode_of(edits);
    // Jobs in progress still work on the older text, so their records gather the edits to replay
    // at the end.
    if (pending_)
        pending_->edits.insert(pending_->edits.end(), edits.begin(), edits.end());
    if (placing_)
        placing_->edits.insert(placing_->edits.end(), edits.begin(), edits.end());
    // Lets threads that were not found earlier be searched for again, as the text is now
    // different.
    ++edit_generation_;
    std::vector<ThreadId> confirmed;
    only_moved_ = !follow(places(), &draft, current_, edits, mode, &confirmed);
    return confirmed;
}

std::optional<Place> Live::begin_place(std::span<const Candidate> candidates) {
    // A project may hold thousands of threads: each is looked up by its id, not searched for.
    std::unordered_set<std::string_view> candidate_ids;
    for (const Candidate& candidate : candidates)
        candidate_ids.insert(candidate.id.text());
    const auto is_candidate = [&](const ThreadId& id) { return candidate_ids.contains(id.text()); };
    // The candidates are the full list of threads wanted in this text: whatever is not among them
    // is dropped, from the running jobs too.
    std::erase_if(places(), [&](const Tracked& thread) { return !is_candidate(thread.id); });
    if (placing_)
        std::erase_if(placing_->ids, [&](const ThreadId& id) { return !is_candidate(id); });
    if (pending_) {
        for (auto& batch : pending_->batches)
            std::erase_if(batch.threads, [&](const Tracked& thread) { return !is_candidate(thread.id); });
    }

    // Built only after the removals above, since it holds views of ids inside the lists that those
    // rearrange. Threads in an unfinished reload count as known, because their place is on its
    // way.
    std::unordered_set<std::string_view> known;
    for (const Tracked& thread : places())
        known.insert(thread.id.text());
    if (pending_) {
        for (const auto& batch : pending_->batches) {
            for (const Tracked& thread : batch.threads)
                known.insert(thread.id.text());
        }
    }
    std::vector<Candidate> wanted;
    std::vector<PlaceKey> key;
    for (const Candidate& candidate : candidates) {
        if (known.contains(candidate.id.text()))
            continue;
        const bool has_base = candidate.base != nullptr;
        if (auto failed = unplaced_.find(candidate.id); failed != unplaced_.end()) {
            const Unplaced& before = failed->second;
            // A search that failed is not repeated while text, anchor and base are as they were;
            // it would fail again.
            if (before.anchor == candidate.anchor && before.has_base == has_base &&
                before.edit_generation == edit_generation_)
                continue;
        }
        wanted.push_back(candidate);
        key.push_back({candidate.id, candidate.anchor, has_base});
    }
    // The same request is already running. Its result will still count, so a second job is not
    // started.
    if (wanted.empty() || (placing_ && placing_->key == key))
        return std::nullopt;

    // From here on the result of an earlier placing job is turned away.
    ++place_generation_;
    std::vector<ThreadId> ids;
    ids.reserve(wanted.size());
    for (const Candidate& candidate : wanted)
        ids.push_back(candidate.id);
    placing_ = Placing{current_, std::move(ids), std::move(key), {}, place_generation_, edit_generation_};
    return Place{current_, std::move(wanted), place_generation_};
}

bool Live::finish_place(Placement result) {
    if (!placing_ || placing_->place_generation != result.generation)
        return false;
    Placing record = std::move(*placing_);
    placing_.reset();
    std::vector<Tracked> placed_now;
    for (auto& found : result.found) {
        const ThreadId& id = found.key.id;
        // Since the job began, the thread may have been forgotten, placed by hand or taken up by a
        // reload; each of these wins over the result.
        if (std::ranges::find(record.ids, id) == record.ids.end() || find(id) || is_updating(id))
            continue;
        if (!found.place) {
            // Filed under the generation in which the search began. If the text was edited
            // meanwhile, the numbers differ and the next request tries again.
            unplaced_[id] = {record.edit_generation, found.key.anchor, found.key.has_base};
            continue;
        }
        Tracked& thread = placed_now.emplace_back(Tracked{.id = id});
        thread.range = thread.grown = found.place->range;
        // The range was found in the text the job began with, so its words are read from there and
        // not from `current_`.
        thread.text = slice_of(record.text, found.place->range);
        thread.fuzzy = found.place->kind == core::review::Placed::Kind::Fuzzy;
    }
    Rope text = record.text;
    // Brings only the new places up to the present text. They are kept apart until then, as the
    // threads already placed have followed these edits and would move twice.
    follow(placed_now, nullptr, text, record.edits, FollowMode::Replay);
    std::ranges::move(placed_now, std::back_inserter(places()));
    return true;
}

Reload Live::begin_reload(Rope text, FunctionRef<std::optional<Anchor>(const ThreadId&)> anchor_of) {
    std::vector<Pending::Batch> batches;
    if (pending_)
        batches = std::move(pending_->batches);
    if (!places().empty())
        batches.push_back({current_, std::exchange(places(), {})});
    ++reload_generation_;
    ++edit_generation_;
    // A running search looks at text that is gone. Its threads are neither placed nor in a batch,
    // so the next `begin_place` asks for them again.
    placing_.reset();
    recent_.clear();
    current_ = text;
    draft.reset();

    Reload job{.text = text, .generation = reload_generation_};
    // The job gets copies while the originals stay in `pending_`, where threads can still be
    // forgotten before the result comes.
    for (const Pending::Batch& batch : batches) {
        Reload::Batch& copy = job.batches.emplace_back();
        copy.old_text = batch.old_text;
        for (const Tracked& thread : batch.threads)
            copy.threads.emplace_back(thread, anchor_of(thread.id));
    }
    pending_ = Pending{std::move(text), std::move(batches), {}};
    return job;
}

bool Live::finish_reload(ReloadResult result) {
    // Only the latest reload may finish; the result of one that was overtaken is dropped.
    if (result.generation != reload_generation_ || !pending_)
        return false;
    Pending record = std::move(*pending_);
    pending_.reset();
    // The views point into `record`, which therefore has to stay unchanged until the removal below
    // is done.
    std::unordered_set<std::string_view> followed;
    for (const auto& batch : record.batches) {
        for (const Tracked& thread : batch.threads)
            followed.insert(thread.id.text());
    }
    std::erase_if(result.threads,
                  [&](const Tracked& thread) { return !followed.contains(thread.id.text()); });
    Rope text = record.text;
    // The job mapped the threads to the text as it was loaded; the edits made since then are
    // applied now.
    follow(result.threads, nullptr, text, record.edits, FollowMode::Replay);
    std::ranges::move(result.threads, std::back_inserter(places()));
    return true;
}

std::vector<std::pair<ThreadId, Range>> Live::shown() const {
    std::vector<std::pair<ThreadId, Range>> with_text;
    for (const Tracked& thread : places()) {
        if (!thread.range.empty())
            with_text.emplace_back(thread.id, thread.range);
    }
    return with_text;
}

std::vector<core::review::TrackedRange> Live::to_save() const {
    std::vector<core::review::TrackedRange> saved;
    for (const Tracked& thread : places()) {
        // A guess is not saved until it is confirmed, nor is a thread that lost its text without
        // the user editing it. An empty range that is not detached is saved, since there the words
        // were deleted.
        if (!thread.fuzzy && !(thread.range.empty() && thread.detached))
            saved.push_back({thread.id, thread.range});
    }
    return saved;
}

const Tracked* Live::find(const ThreadId& id) const {
    auto found = std::ranges::find(places(), id, &Tracked::id);
    return found == places().end() ? nullptr : &*found;
}

// Unlike `find`, passes over a thread whose range is empty.
const Tracked* Live::placed(const ThreadId& id) const {
    auto found = std::ranges::find_if(
        places(), [&](const Tracked& thread) { return thread.id == id && !thread.range.empty(); });
    return found == places().end() ? nullptr : &*found;
}

Tracked* Live::placed(const ThreadId& id) {
    // The cast only takes off the const added for the shared search; the object itself is not
    // const here.
    return const_cast<Tracked*>(std::as_const(*this).placed(id));
}

// True from the start of a reload until its result is taken in; during that time the thread is not
// among the places.
bool Live::is_updating(const ThreadId& id) const {
    return pending_ && std::ranges::any_of(pending_->batches, [&](const Pending::Batch& batch) {
               return holds(batch.threads, id);
           });
}

bool Live::is_idle() const {
    // Earlier searches that failed don't count as work, so a text whose threads were not found can
    // still be idle.
    return !pending_ && places().empty() && !draft && !placing_;
}

}  // namespace quorbin::application::review
