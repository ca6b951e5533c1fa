#pragma once

#include "platform/task/task.h"
#include "support/function_ref.h"
#include "support/range_list.h"
#include "support/rope.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {

struct EditBatch;

/// Finds every occurrence of a literal query in a text, and keeps one of them current. Copies are cheap and
/// share the matches.
class SearchMatcher {
public:
    const std::string& query() const { return query_; }
    /// Only ASCII letters have a case here.
    bool case_insensitive() const { return case_insensitive_; }

    /// These two search again if anything changed, and then make the first match current. They return whether
    /// they did.
    bool update_query(std::string_view query, bool case_insensitive);
    bool update(const Rope& text);
    /// The same as `update` with the text after `batch`, but it searches only around the edits.
    void follow_edits(const EditBatch& batch);
    /// `update` and `update_query` at once, for a query being typed: in a long text it searches only around
    /// `near` and leaves the rest to `WholeSearch`, so that a key costs as much in a book as in a letter. The
    /// first match that ends at or after `near` is current. Returns whether it searched.
    bool update_near(const Rope& text, std::string_view query, bool case_insensitive, size_t near);

    /// Whether only the text around the caret has been searched, so that the matches are those of that part.
    bool is_partial() const { return partial_; }
    /// The search of the whole text as it is now, which may run on any thread.
    struct WholeSearch {
        Rope text;
        std::string query;
        bool case_insensitive = true;
        uint64_t version = 0;

        RangeList run() const;
    };
    WholeSearch whole_search() const;
    /// Takes what `search` found if the text and the query are still those it searched, and returns whether
    /// it did. The current match stays the one nearest the caret.
    bool finish(const WholeSearch& search, RangeList matches);
    /// Searches the rest of the text at once.
    void complete();

    /// In text order, without overlaps.
    const RangeList& matches() const { return matches_; }
    /// Zero if there is no match.
    size_t current() const { return current_; }
    std::optional<Range> current_match() const;
    /// "3/17", or "0/0"; "…" while the search is partial.
    std::string label() const;

    /// An index past the last match counts as the last.
    void set_current(size_t index);
    /// Makes the first match that ends at or after `offset` current, or else the last.
    void update_cursor_by_offset(size_t offset);

    /// These step the current match, round the ends of the text, and return it.
    std::optional<Range> next();
    std::optional<Range> next_back();
    /// What `next` would return.
    std::optional<Range> peek() const;

private:
    void update_matches();
    /// Takes `matches` as the matches, and frees those of before on the drop thread.
    void replace_matches(RangeList matches);
    /// Calls `found` with each match that starts in `starts`, at or after `after`, in order.
    void find_matches(Range starts, size_t after, FunctionRef<void(Range)> found) const;

    Rope text_;
    std::string query_;
    bool case_insensitive_ = true;
    RangeList matches_;
    size_t current_ = 0;
    /// Grows with every change of the text, the query or the matches.
    uint64_t version_ = 0;
    bool partial_ = false;
    /// Where a partial search began, around which the current match was chosen.
    size_t near_ = 0;
};

/// The search of one input.
struct SearchSession {
    SearchMatcher matcher;
    std::string replacement;
    /// Where the caret was when the query last changed. The current match was chosen from there.
    std::optional<size_t> anchor;
    /// Grows with every request to open the search, so that an open panel can tell it is asked for again.
    uint64_t open_count = 0;
    /// Whether the find panel is shown, and with its replace row.
    bool open = false;
    bool replace_mode = false;
    /// Whether the matches are drawn, and follow the text.
    bool active = false;
    /// Searches the rest of a text that the matcher searched only in part.
    Task<> rest;

    const std::string& query() const { return matcher.query(); }
};

}  // namespace quorbin::tamsi::base::input
