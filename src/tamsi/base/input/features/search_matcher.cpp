#include "tamsi/base/input/features/search_matcher.h"

#include "os/worker_pool.h"
#include "support/ascii.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/text_change.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// From so many stretches searched again on, the matches are made in one walk rather than a change of the
/// list for each.
constexpr size_t stretches_replaced_at_once = 8;

/// Calls `found` with each match of `query` in `text` that starts in `starts`, at or after `after`, in order.
void find_in(const Rope& text, std::string_view query, bool case_insensitive, Range starts, size_t after,
             FunctionRef<void(Range)> found) {
    const size_t from = std::max(text.clip_offset(starts.start, Bias::Left), after);
    const size_t to = text.clip_offset(starts.end + query.size(), Bias::Right);
    if (query.empty() || from >= to)
        return;

    // The rope is read a window at a time, so that a search of a whole book copies no more than a window's
    // bytes at once; a window begins with the last bytes of the one before, where a match may begin.
    // Folding ASCII moves no byte, so offsets in the folded text are those of the text.
    constexpr size_t window_size = 64 << 10;
    const std::string needle = case_insensitive ? ascii::to_lower(query) : std::string(query);
    const size_t carried = needle.size() - 1;
    std::string window;
    window.reserve(std::min(to - from, window_size + carried));
    size_t window_start = from;
    size_t next_start = from;
    const auto search_window = [&] {
        for (size_t at = window.find(needle, next_start - window_start);
             at != std::string::npos && window_start + at < starts.end;
             at = window.find(needle, at + needle.size())) {
            found(Range::sized(window_start + at, needle.size()));
            next_start = window_start + at + needle.size();
        }
        const size_t kept = std::min(carried, window.size());
        window_start += window.size() - kept;
        next_start = std::max(next_start, window_start);
        window.erase(0, window.size() - kept);
    };
    for (std::string_view chunk : text.chunks({from, to})) {
        while (!chunk.empty()) {
            const std::string_view part = chunk.substr(0, window_size + carried - window.size());
            chunk.remove_prefix(part.size());
            const size_t appended = window.size();
            window += part;
            if (case_insensitive) {
                for (char& c : std::span(window).subspan(appended))
                    c = ascii::to_lower(c);
            }
            if (window.size() == window_size + carried)
                search_window();
        }
    }
    search_window();
}

/// Searches the stretches about the edits of one batch, which ascend through the text: most lie inside one of
/// its chunks, and are searched there without finding their bounds from the top of the rope and copying
/// their bytes into a window.
class StretchSearch {
public:
    StretchSearch(const Rope& text, std::string_view query, bool case_insensitive)
        : text_(text),
          query_(query),
          needle_(case_insensitive ? ascii::to_lower(query) : std::string(query)),
          case_insensitive_(case_insensitive) {}

    /// As `find_in`.
    void find(Range starts, size_t after, FunctionRef<void(Range)> found) {
        const size_t reach = starts.end + needle_.size();
        if (chunk_.text.empty() || starts.start < chunk_.start || starts.start >= chunk_.end())
            chunk_ = text_.chunk_at(starts.start);
        if (needle_.empty() || chunk_.text.empty() || reach > chunk_.end()) {
            find_in(text_, query_, case_insensitive_, starts, after, found);
            return;
        }
        // A chunk holds whole characters, so its own boundaries are the text's.
        const std::string_view text = chunk_.text;
        const size_t from =
            std::max(chunk_.start + utf8::floor_boundary(text, starts.start - chunk_.start), after);
        const size_t to = chunk_.start + utf8::ceil_boundary(text, reach - chunk_.start);
        if (from >= to)
            return;
        std::string_view haystack = text.substr(from - chunk_.start, to - from);
        if (case_insensitive_) {
            folded_.assign(haystack);
            for (char& c : folded_)
                c = ascii::to_lower(c);
            haystack = folded_;
        }
        for (size_t at = haystack.find(needle_); at != std::string_view::npos && from + at < starts.end;
             at = haystack.find(needle_, at + needle_.size()))
            found(Range::sized(from + at, needle_.size()));
    }

private:
    const Rope& text_;
    std::string_view query_;
    std::string needle_;
    bool case_insensitive_;
    Rope::Chunk chunk_;
    std::string folded_;
};

}  // namespace

bool SearchMatcher::update_query(std::string_view query, bool case_insensitive) {
    if (query == query_ && case_insensitive == case_insensitive_)
        return false;
    query_ = query;
    case_insensitive_ = case_insensitive;
    update_matches();
    return true;
}

bool SearchMatcher::update(const Rope& text) {
    if (text == text_)
        return false;
    text_ = text;
    update_matches();
    return true;
}

void SearchMatcher::update_matches() {
    current_ = 0;
    ++version_;
    partial_ = false;
    replace_matches(whole_search().run());
}

void SearchMatcher::replace_matches(RangeList matches) {
    // A first letter's matches in a book are tens of thousands, in thousands of blocks: freeing them showed
    // in the key that replaced them.
    if (matches_.empty())
        matches_ = std::move(matches);
    else
        os::drop_in_background(std::exchange(matches_, std::move(matches)));
}

bool SearchMatcher::update_near(const Rope& text, std::string_view query, bool case_insensitive,
                                size_t near) {
    if (query == query_ && case_insensitive == case_insensitive_ && text == text_)
        return false;
    // What is searched at once: a few milliseconds' work however many matches a first letter finds.
    constexpr size_t searched_at_once = 256 << 10;
    text_ = text;
    query_ = query;
    case_insensitive_ = case_insensitive;
    if (text_.size() <= searched_at_once || query_.empty()) {
        update_matches();
        update_cursor_by_offset(near);
        return true;
    }
    ++version_;
    partial_ = true;
    near_ = std::min(near, text_.size());
    const size_t start =
        std::min(saturating_sub(near_, searched_at_once / 2), text_.size() - searched_at_once);
    RangeList::Builder found;
    find_matches(Range::sized(start, searched_at_once), start, [&](Range match) { found.push_back(match); });
    replace_matches(std::move(found).finish());
    update_cursor_by_offset(near_);
    return true;
}

RangeList SearchMatcher::WholeSearch::run() const {
    // The matches go straight into the list's chunks: a letter typed into the query of a book finds tens of
    // thousands, and gathering them first cost more than finding them.
    RangeList::Builder found;
    if (!query.empty())
        find_in(text, query, case_insensitive, {0, text.size()}, 0,
                [&](Range match) { found.push_back(match); });
    return std::move(found).finish();
}

SearchMatcher::WholeSearch SearchMatcher::whole_search() const {
    return {text_, query_, case_insensitive_, version_};
}

bool SearchMatcher::finish(const WholeSearch& search, RangeList matches) {
    if (!partial_ || search.version != version_) {
        os::drop_in_background(std::move(matches));
        return false;
    }
    const std::optional<Range> chosen = current_match();
    replace_matches(std::move(matches));
    partial_ = false;
    ++version_;
    // A match that ends at or after the caret in the part searched is the first after it in the whole text;
    // any other may have one nearer beyond the part.
    update_cursor_by_offset(chosen && chosen->end >= near_ ? chosen->start : near_);
    return true;
}

void SearchMatcher::complete() {
    if (partial_) {
        const WholeSearch search = whole_search();
        finish(search, search.run());
    }
}

void SearchMatcher::find_matches(Range starts, size_t after, FunctionRef<void(Range)> found) const {
    find_in(text_, query_, case_insensitive_, starts, after, found);
}

void SearchMatcher::follow_edits(const EditBatch& batch) {
    if (query_.empty() || text_ != batch.before) {
        update(batch.after);
        return;
    }
    const RangeList old = matches_;
    const std::vector<Range> inserted = batch.inserted_ranges();
    const std::vector<EditShift>& shifts = batch.shifts;
    text_ = batch.after;
    ++version_;
    if (partial_)
        near_ = shifts.front().range.start;

    // The text is searched again in stretches, one around each run of edits, and the old matches between
    // them move as they are. A match that comes or goes can displace those it overlaps, as in "aaaa": a
    // stretch goes on to the first place after its edits that lies inside no match, old or new, from where
    // the old ones hold again; if it meets the next edit first, it takes that one in. Past `edit - 1`, and
    // before `edit`, offsets of the old text move by `growth`.
    const auto window_start = [&](size_t edit) {
        return saturating_sub(inserted[edit].start, query_.size());
    };
    size_t edit = 0;
    ptrdiff_t growth = 0;
    size_t next = 0;     // The first old match that the stretches have not passed.
    size_t reached = 0;  // In the new text, where the last stretch ended.
    // Each stretch replaces the old matches of its bytes of the old text by those found.
    std::vector<RangeList::Replacement> stretches;
    StretchSearch search(text_, query_, case_insensitive_);
    while (edit < shifts.size()) {
        const size_t first_edit = edit;
        const ptrdiff_t growth_before = growth;
        const size_t kept = std::max(next, old.first_ending_after(shifts[edit].range.start));
        const size_t last_kept_end = kept > next ? offset_by(old[kept - 1].end, growth) : 0;
        std::vector<Range> found;
        Range unknown{window_start(edit), inserted[edit].end};
        growth += shifts[edit++].delta();
        next = kept;
        size_t old_reached = 0;
        while (true) {
            const size_t after = found.empty() ? std::max(reached, last_kept_end) : found.back().end;
            search.find(unknown, after, [&](Range match) { found.push_back(match); });
            reached = std::max(unknown.end, found.empty() ? 0 : found.back().end);
            if (edit < shifts.size() && window_start(edit) < reached) {
                unknown = {reached, std::max(reached, inserted[edit].end)};
                growth += shifts[edit++].delta();
                continue;
            }
            old_reached = offset_by(reached, -growth);
            next = std::max(next, old.first_ending_after(old_reached));
            if (next == old.size() || old[next].start >= old_reached)
                break;
            // An old match overlaps the end of the stretch, which goes on to its end. It is as long as the
            // query, and so ends before the next edit.
            unknown = {reached, offset_by(old[next].end, growth)};
        }

        size_t start = shifts[first_edit].range.start;
        if (!found.empty())
            start = std::min(start, offset_by(found.front().start, -growth_before));
        if (next > kept)
            start = std::min(start, old[kept].start);
        const size_t new_size = offset_by(old_reached, growth) - offset_by(start, growth_before);
        stretches.push_back({{start, old_reached}, new_size, std::move(found)});
    }
    if (stretches.size() < stretches_replaced_at_once) {
        // The stretches before each are in place: from there on, the list counts in the new text.
        ptrdiff_t moved = 0;
        for (const RangeList::Replacement& stretch : stretches) {
            matches_.replace(stretch.bytes.shifted(moved), stretch.size, stretch.inserted);
            moved += signed_diff(stretch.size, stretch.bytes.size());
        }
    } else {
        matches_.replace(stretches);
    }
    // Typing with Find open goes on from where it is typed: the current match is the first that ends after
    // the edit's start, where the caret is, and not the first of the whole text.
    const size_t here = matches_.first_ending_after(shifts.front().range.start);
    current_ = here < matches_.size() ? here : 0;
}

std::optional<Range> SearchMatcher::current_match() const {
    return matches_.empty() ? std::nullopt : std::optional(matches_[current_]);
}

std::string SearchMatcher::label() const {
    if (partial_)
        return "…";
    return fmt::format("{}/{}", matches().empty() ? 0 : current_ + 1, matches().size());
}

void SearchMatcher::set_current(size_t index) {
    current_ = matches().empty() ? 0 : std::min(index, matches().size() - 1);
}

void SearchMatcher::update_cursor_by_offset(size_t offset) {
    set_current(matches_.first_ending_at_or_after(offset));
}

std::optional<Range> SearchMatcher::next() {
    current_ = current_ + 1 < matches().size() ? current_ + 1 : 0;
    return current_match();
}

std::optional<Range> SearchMatcher::next_back() {
    set_current(current_ > 0 ? current_ - 1 : matches().size());
    return current_match();
}

std::optional<Range> SearchMatcher::peek() const {
    return matches().empty() ? std::nullopt : std::optional(matches_[(current_ + 1) % matches_.size()]);
}

}  // namespace quorbin::tamsi::base::input
