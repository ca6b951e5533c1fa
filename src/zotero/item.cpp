/*
 * Writes items as BibTeX and decides under which key to cite them in an existing bibliography.
 * `place` reduces the item and each entry it compares to a `Work`, looks for a match first under
 * the item's own key and then among all entries, and otherwise picks a key that is still free.
 */
#include "zotero/item.h"

#include "latex/bibtex/reader.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "zotero/text.h"

#include <fmt/core.h>

#include <algorithm>

namespace quorbin::zotero {
namespace {

/// A title without its case, spacing and punctuation.
std::string same_title(std::string_view title) {
    // "Small-World Nets" and "small world nets" both become "smallworldnets".
    std::string letters;
    for (const auto [c, offset, size] : utf8::chars(title)) {
        if (unicode::is_alphanumeric(c))
            utf8::append(letters, unicode::fold_case(c));
    }
    return letters;
}

std::string first_surname(std::string_view authors) {
    // Takes the last word before the first comma: "Ludwig van Beethoven, Ann Lee" gives the word
    // "Beethoven".
    const auto words = split_whitespace(authors.substr(0, authors.find(',')));
    return words.empty() ? std::string() : records::ascii_word(words.back());
}

/// What tells one work from another, however its entry was typed.
struct Work {
    explicit Work(const latex::BibEntry& entry)
        : title(same_title(entry.title)), year(entry.year), surname(first_surname(entry.authors)) {}

    /// Whether nothing speaks against the two being one work.
    bool agrees_with(const Work& other) const {
        const auto agree = [](std::string_view a, std::string_view b) {
            return a.empty() || b.empty() || a == b;
        };
        // Titles must be equal, even if both are empty. A year or surname missing on one side is
        // no contradiction, but 2019 against 2020 is.
        return title == other.title && agree(year, other.year) && agree(surname, other.surname);
    }

    /// Whether enough also speaks for it, which a missing title does not.
    bool is_same_as(const Work& other) const {
        const auto is_named = [](const Work& work) { return !work.year.empty() && !work.surname.empty(); };
        // The titles are equal by now, so checking one is enough. Without titles, both works need
        // a year and a surname.
        return agrees_with(other) && (!title.empty() || (is_named(*this) && is_named(other)));
    }

    std::string title;
    std::string year;
    std::string surname;
};

/// Escaping changes how some titles and names read back, and an entry that we wrote must be found again.
std::vector<Work> readings_of(const Item& item) {
    std::vector<Work> readings = {Work(item.entry)};
    for (const auto& written : latex::bibtex::entries(item.bibtex(item.key), ""))
        readings.emplace_back(written.entry);
    return readings;
}

}  // namespace

std::string Item::bibtex(std::string_view cited_key) const {
    std::string text = fmt::format("@{}{{{},\n", entry_type, cited_key);
    for (const Field& field : fields)
        text += fmt::format("  {} = {{{}}},\n", field.name, field.value);
    return text + "}\n";
}

Place place(const Item& item, const latex::BibEntries& entries) {
    const std::vector<Work> readings = readings_of(item);
    const auto describes = [&](const latex::BibEntry& entry, bool (Work::*test)(const Work&) const) {
        const Work work(entry);
        return std::ranges::any_of(readings, [&](const Work& reading) { return (work.*test)(reading); });
    };

    // A shared key is evidence in itself, so here the weaker test will do. Under other keys the
    // entry has to pass the stricter one.
    if (const auto own = entries.find(item.key);
        own != entries.end() && describes(own->second, &Work::agrees_with))
        return {Place::Kind::Existing, item.key};
    for (const auto& [key, entry] : entries) {
        if (describes(entry, &Work::is_same_as))
            return {Place::Kind::Existing, key};
    }
    size_t next_suffix = 0;
    // The plain key comes first. If another work holds "lee2020", the search goes on with
    // "lee2020a".
    return {Place::Kind::New, free_key(item.key, entries, next_suffix)};
}

std::string suffixed(std::string_view base, size_t index) {
    constexpr size_t letters = 26;
    std::string key(base);
    // Counts without a zero digit, hence the `- 1`, and puts each letter before the last one.
    // Index 25 gives "z"; index 26 starts with `rest` 27, writes "a", goes on with 1 and writes
    // another, giving "aa".
    for (size_t rest = index + 1; rest > 0; rest = (rest - 1) / letters)
        key.insert(base.size(), 1, static_cast<char>('a' + (rest - 1) % letters));
    return key;
}

}  // namespace quorbin::zotero
