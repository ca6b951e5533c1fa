/*
 * Runs a query over a syntax tree through the runtime's cursor and filters the matches by the
 * query's text predicates. `start` puts query, text and budget into the shared `State` and sets
 * the cursor going; `next_match` then resumes it until a match passes. The query is held by
 * pointer, so it must outlive the iteration.
 */
#include "syntax/query.h"
#include "syntax/raw.h"
#include "syntax/text_predicate.h"

#include <algorithm>
#include <limits>

namespace quorbin::syntax {

struct QueryCursor::State {
    // Called by the runtime while it searches; true halts it. The answer is kept so that a search
    // cut short can be told from one that ran out of matches.
    static bool should_stop(TSQueryCursorState* progress) {
        auto& state = *static_cast<State*>(progress->payload);
        state.gave_up = state.budget.is_spent();
        return state.gave_up;
    }

    // The comma makes `use_node_heap` run before the runtime allocates the cursor.
    std::unique_ptr<TSQueryCursor, decltype(&ts_query_cursor_delete)> raw{
        (use_node_heap(), ts_query_cursor_new()), ts_query_cursor_delete};
    /// The runtime keeps a pointer to these.
    const TSQueryCursorOptions raw_options{.payload = this, .progress_callback = should_stop};
    const Query* query = nullptr;
    Source text = "";
    Budget budget;
    bool gave_up = false;
    std::vector<Capture> captures;
};

// On the heap, so that moving a cursor leaves the address in `raw_options` valid.
QueryCursor::QueryCursor() : state_(std::make_unique<State>()) {}
QueryCursor::QueryCursor(QueryCursor&&) noexcept = default;
QueryCursor& QueryCursor::operator=(QueryCursor&&) noexcept = default;
QueryCursor::~QueryCursor() = default;

void QueryCursor::start(const Query& query, Node root, Source text, QueryOptions options) {
    constexpr auto unlimited = std::numeric_limits<std::uint32_t>::max();
    const Range range = options.range.value_or(Range{0, unlimited});
    // The runtime reads an end of 0 as no end at all, and ignores a range that is upside down.
    const bool matches_nothing = range.end == 0 || range.end < range.start;

    State& state = *state_;
    // Without a query `next_match` ends at once, as for the range 5 to 3.
    state.query = matches_nothing ? nullptr : &query;
    state.text = text;
    state.budget = std::move(options.budget);
    state.gave_up = false;
    ts_query_cursor_set_byte_range(state.raw.get(), narrow(range.start), narrow(range.end));
    ts_query_cursor_set_max_start_depth(state.raw.get(), options.max_start_depth.value_or(unlimited));
    ts_query_cursor_exec_with_options(state.raw.get(), query.raw_.get(), to_raw(root), &state.raw_options);
}

std::optional<Match> QueryCursor::next_match() {
    State& state = *state_;
    const auto holds = [&](const TextPredicate& predicate) {
        return predicate.holds(state.captures, state.text);
    };
    TSQueryMatch found;
    while (state.query && !state.gave_up && ts_query_cursor_next_match(state.raw.get(), &found)) {
        state.captures.clear();
        for (const TSQueryCapture& capture : std::span(found.captures, found.capture_count))
            state.captures.push_back({from_raw(capture.node), capture.index});
        // A pattern without predicates passes.
        if (std::ranges::all_of(state.query->predicates_[found.pattern_index], holds))
            return Match{found.pattern_index, state.captures};
    }
    return std::nullopt;
}

bool QueryCursor::gave_up() const {
    return state_->gave_up;
}

}  // namespace quorbin::syntax
