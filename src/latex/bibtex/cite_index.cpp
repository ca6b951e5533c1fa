/*
 * Ranks bibliography entries against a typed query. Building copies each entry and lowers its
 * texts; a search lowers the query's words, adds up the points of each row and sorts the rows that
 * match. The hits point into the rows, so the index must outlive them.
 */
#include "latex/bibtex/cite_index.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::bibtex {

bool starts_a_word(std::string_view text, std::string_view word) {
    // A match inside a word does not end the search: "ann" in "hannah ann" fails at 1 but holds at
    // 7.
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const auto before = utf8::char_before(text, at);
        if (!before || !unicode::is_alphanumeric(*before))
            return true;
    }
    return false;
}

/// The tests stand in order of their points, so the first that holds is the best.
int CiteIndex::CiteRow::score(std::string_view word) const {
    // Authors are stored given name first, so the first comma ends the first author. Without one,
    // the whole text is taken.
    const std::string_view first_author = std::string_view(lower_authors).substr(0, lower_authors.find(','));
    if (lower_key == word)
        return 1000;
    if (lower_key.starts_with(word))
        return 800;
    if (entry.year == word)
        return 600;
    if (starts_a_word(first_author, word))
        return 550;
    if (starts_a_word(lower_authors, word))
        return 500;
    if (lower_key.contains(word))
        return 400;
    // A lone "2" would match the year of nearly every recent entry, so a year's beginning needs
    // two characters.
    if ((entry.year.starts_with(word) && utf8::char_count(word) >= 2) || starts_a_word(lower_title, word))
        return 300;
    if (lower_authors.contains(word))
        return 250;
    return lower_title.contains(word) ? 150 : 0;
}

std::optional<int> CiteIndex::CiteRow::score(const std::vector<std::string>& words) const {
    int total = 0;
    for (const std::string& word : words) {
        const int points = score(word);
        // One word without a match rules the entry out. For key "knuth1984" and year "1984",
        // "knuth 1984" gets 800 + 600 = 1400. No words at all give 0, which still counts as a
        // match.
        if (points == 0)
            return std::nullopt;
        total += points;
    }
    return total;
}

CiteIndex CiteIndex::build(const BibEntries& entries) {
    CiteIndex index;
    index.rows_.reserve(entries.size());
    for (const auto& [key, entry] : entries)
        index.rows_.push_back({key, entry, unicode::to_lower(key), unicode::to_lower(entry.title),
                               unicode::to_lower(entry.authors)});
    return index;
}

std::vector<CiteIndex::Hit>
CiteIndex::search(std::string_view query, std::optional<std::string_view> skipped_file, size_t limit) const {
    std::vector<std::string> words;
    for (const std::string_view word : split_whitespace(query))
        words.push_back(unicode::to_lower(word));

    std::vector<std::pair<int, const CiteRow*>> scored;
    for (const CiteRow& row : rows_) {
        // Without a `skipped_file` the comparison is false for every row, so none is passed over.
        if (const auto points = row.entry.site.file == skipped_file ? std::nullopt : row.score(words))
            scored.emplace_back(*points, &row);
    }
    // The rows stand in the key order of the map they were built from, and a stable sort keeps
    // that order among equals.
    std::ranges::stable_sort(scored, std::greater(), [](const auto& pair) { return pair.first; });
    scored.resize(std::min(scored.size(), limit));

    std::vector<Hit> hits;
    hits.reserve(scored.size());
    for (const auto& [points, row] : scored)
        hits.push_back({row->key, &row->entry});
    return hits;
}

}  // namespace quorbin::latex::bibtex
