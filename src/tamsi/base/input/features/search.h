#pragma once

#include <cstddef>
#include <string_view>

/// Finding and replacing in an input of any kind. The state of it is `InputBaseState::search`.
namespace quorbin::tamsi::base::input {

class InputBaseState;

enum class SearchMode { Find, Replace };

bool is_replaceable(const InputBaseState& state);

/// Asks for the find panel, with the selected text as the query if there is any. Returns whether the input is
/// searchable.
bool open_search(InputBaseState& state, SearchMode mode);
/// Hides the panel and the matches, and keeps the query.
void close_search(InputBaseState& state);

/// Shows the matches of `query`. If it is a new one, the first match that ends at or after the caret becomes
/// current and is scrolled into view; the selection stays.
void set_search_query(InputBaseState& state, std::string_view query, bool case_insensitive);

/// Searches on a worker the rest of a text that the matcher searched only around the caret, and then shows
/// every match; a change of the text or the query before the end starts it over.
void search_rest(InputBaseState& state);

/// Replaces the current match and reveals the next. Returns whether it did.
bool replace_current_search_match(InputBaseState& state, std::string_view replacement);
/// Replaces every match, as one edit. Returns how many there were.
size_t replace_all_search_matches(InputBaseState& state, std::string_view replacement);

}  // namespace quorbin::tamsi::base::input
