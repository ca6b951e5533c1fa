#include "tamsi/base/input/features/search_matcher.h"

#include "support/ascii.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::tamsi::base::input {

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
    matches_.reset();
    if (query_.empty())
        return;

    // Folding ASCII moves no byte, so offsets in the folded text are those of the text.
    const auto needle = case_insensitive_ ? ascii::to_lower(query_) : query_;
    const auto haystack = case_insensitive_ ? ascii::to_lower(text_.to_string()) : text_.to_string();
    std::vector<Range> found;
    for (size_t start = haystack.find(needle); start != std::string::npos;
         start = haystack.find(needle, found.back().end))
        found.push_back(Range::sized(start, needle.size()));
    matches_ = std::make_shared<const std::vector<Range>>(std::move(found));
}

std::optional<Range> SearchMatcher::current_match() const {
    return matches().empty() ? std::nullopt : std::optional(matches()[current_]);
}

std::string SearchMatcher::label() const {
    return fmt::format("{}/{}", matches().empty() ? 0 : current_ + 1, matches().size());
}

void SearchMatcher::set_current(size_t index) {
    current_ = matches().empty() ? 0 : std::min(index, matches().size() - 1);
}

void SearchMatcher::update_cursor_by_offset(size_t offset) {
    const auto all = matches();
    set_current(size_t(std::ranges::lower_bound(all, offset, {}, &Range::end) - all.begin()));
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
    return matches().empty() ? std::nullopt : std::optional(matches()[(current_ + 1) % matches().size()]);
}

}  // namespace quorbin::tamsi::base::input
