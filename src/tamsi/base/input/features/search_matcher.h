#pragma once

#include "support/function_ref.h"
#include "support/range_list.h"
#include "support/rope.h"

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

    /// In text order, without overlaps.
    const RangeList& matches() const { return matches_; }
    /// Zero if there is no match.
    size_t current() const { return current_; }
    std::optional<Range> current_match() const;
    /// "3/17", or "0/0".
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
    /// Calls `found` with each match that starts in `starts`, at or after `after`, in order.
    void find_matches(Range starts, size_t after, FunctionRef<void(Range)> found) const;

    Rope text_;
    std::string query_;
    bool case_insensitive_ = true;
    RangeList matches_;
    size_t current_ = 0;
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

    const std::string& query() const { return matcher.query(); }
};

}  // namespace quorbin::tamsi::base::input
