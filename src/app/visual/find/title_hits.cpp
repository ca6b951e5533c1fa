/*
 * Finds the query in one line of title text and turns each match into a background highlight, with
 * the caller's counter carrying the numbering on from line to line.
 */
#include "app/visual/find/title_hits.h"

#include "tamsi/base/input/features/search_matcher.h"

namespace quorbin::application::visual {

std::vector<Range> TitleHits::ranges(std::string_view line) const {
    if (query.empty())
        return {};
    tamsi::base::input::SearchMatcher matcher;
    matcher.update_query(query, !match_case);
    matcher.update(Rope(line));
    return matcher.matches().to_vector();
}

std::vector<Highlight> TitleHits::mark(std::string_view line, std::size_t& counter) const {
    std::vector<Highlight> marks;
    const auto found = ranges(line);
    for (std::size_t i = 0; i < found.size(); ++i) {
        HighlightStyle style;
        // With `counter` at 2 and three matches here, a `current` of 3 picks the second; an unset
        // `current` equals no index.
        style.background_color = current == counter + i ? current_color : hit_color;
        marks.push_back({found[i], style});
    }
    counter += found.size();
    return marks;
}

}  // namespace quorbin::application::visual
