/*
 * Translates Zotero's records into BibTeX items. `items` settles the keys of all records first by
 * claim and then by generation, and `item` maps types, names and fields through the tables below.
 * Each item carries two forms of its data: converted values for the written entry, and plain text
 * for searching and showing.
 */
#include "zotero/records.h"

#include "support/ascii.h"
#include "support/string_map.h"
#include "support/strings.h"
#include "zotero/text.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace quorbin::zotero::records {
namespace {

// Theses are told apart in `entry_type`, and a type without a row here becomes "misc".
constexpr std::pair<std::string_view, std::string_view> entry_types[] = {
    {"journalArticle", "article"},   {"magazineArticle", "article"},
    {"newspaperArticle", "article"}, {"book", "book"},
    {"bookSection", "incollection"}, {"conferencePaper", "inproceedings"},
    {"report", "techreport"},        {"manuscript", "unpublished"},
};

constexpr std::string_view stop_words[] = {"a",   "an",  "on",  "of",  "in",  "to",   "at",
                                           "by",  "is",  "le",  "la",  "the", "for",  "and",
                                           "are", "der", "die", "das", "les", "with", "from"};

std::string year_in(std::string_view date) {
    constexpr size_t digits = 4;
    // Slides a window of four over the date, so "May 3, 1998" gives "1998" and "2019-05-00" gives
    // "2019". Adding on the left keeps a date shorter than four from underflowing.
    for (size_t at = 0; at + digits <= date.size(); ++at) {
        const std::string_view window = date.substr(at, digits);
        if (window != "0000" && std::ranges::all_of(window, ascii::is_digit))
            return std::string(window);
    }
    return {};
}

/// A BibTeX field, and the Zotero fields of which the first that is present fills it.
struct FieldRule {
    std::string_view name;
    std::array<std::string_view, 2> sources;
    std::string (*convert)(std::string_view) = field_text;
    /// The one entry type that has the field; empty if all do.
    std::string_view only_in = {};
};

// The order here is the order of the fields in the written entry, after the author and editor.
constexpr FieldRule field_rules[] = {
    {"title", {"title"}},
    {"year", {"date"}, year_in},
    {"journal", {"publicationTitle"}, field_text, "article"},
    {"booktitle", {"bookTitle", "proceedingsTitle"}},
    {"howpublished", {"websiteTitle"}},
    {"volume", {"volume"}},
    {"number", {"issue", "reportNumber"}},
    {"pages", {"pages"}},
    {"edition", {"edition"}},
    {"series", {"series"}},
    {"publisher", {"publisher"}},
    {"school", {"university"}},
    {"institution", {"institution"}},
    {"address", {"place"}},
    {"doi", {"DOI"}, link_text},
    {"isbn", {"ISBN"}},
    {"issn", {"ISSN"}},
    {"url", {"url"}, link_text},
};

std::string field_value(const Record& record, const FieldRule& rule) {
    for (const std::string_view source : rule.sources) {
        // The first source that is present decides, even if its value is blank; the second is not
        // tried then.
        if (const auto found = record.fields.find(source); found != record.fields.end())
            return rule.convert(found->second);
    }
    return {};
}

std::string_view entry_type(const Record& record) {
    // "Master's thesis" gives "mastersthesis". Any other description, or none, counts as a
    // doctoral one.
    if (record.type == "thesis")
        return ascii::find_ignoring_case(record.field("thesisType"), "master") ? "mastersthesis"
                                                                               : "phdthesis";
    for (const auto& [zotero_type, bibtex_type] : entry_types) {
        if (record.type == zotero_type)
            return bibtex_type;
    }
    return "misc";
}

std::string bibtex_names(const Record& record, std::string_view creator_type) {
    std::vector<std::string> names;
    for (const Creator& creator : record.creators) {
        if (creator.type != creator_type)
            continue;
        const std::string first = field_text(creator.first_name);
        const std::string last = field_text(creator.last_name);
        // Braces keep BibTeX from splitting an institution's name into parts or at an "and" inside
        // it. Other names are written as "Lovelace, Ada".
        names.push_back(first.empty() ? fmt::format("{{{}}}", last) : fmt::format("{}, {}", last, first));
    }
    return join(names, " and ");
}

std::string shown_authors(const Record& record) {
    constexpr size_t shown = 3;
    std::vector<std::string> names;
    for (const Creator& creator : record.creators) {
        if (creator.type != "author")
            continue;
        // Reached only when a fourth author turns up, so exactly three are listed without "et al."
        if (names.size() == shown)
            return join(names, ", ") + " et al.";
        // Trimming drops the space left over when there is no first name.
        names.emplace_back(trim(creator.first_name + ' ' + creator.last_name));
    }
    return join(names, ", ");
}

std::string key_name(const std::vector<Creator>& creators) {
    // Without an author, the first creator of any role lends the name, so an edited book gets its
    // editor's.
    auto named = std::ranges::find(creators, "author", &Creator::type);
    if (named == creators.end())
        named = creators.begin();
    const std::string name = creators.empty() ? std::string() : ascii_word(named->last_name);
    return name.empty() ? "anon" : name;
}

std::string key_word(std::string title) {
    // Makes compounds separate words: "a small-world problem" splits into four, "a" is skipped and
    // "small" is the result. A title of stop words alone adds nothing to the key.
    std::ranges::replace_if(title, [](char c) { return c == '-' || c == ':'; }, ' ');
    for (const std::string_view piece : split_whitespace(title)) {
        std::string word = ascii_word(piece);
        if (!word.empty() && std::ranges::count(stop_words, word) == 0)
            return word;
    }
    return {};
}

}  // namespace

// The view points into the record and is valid only while that field stays unchanged.
std::string_view Record::field(std::string_view name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string_view() : found->second;
}

std::string year(const Record& record) {
    return year_in(record.field("date"));
}

std::string generated_key(const Record& record) {
    // Missing parts simply drop out. With no creator, date or title, the key is "anon".
    return key_name(record.creators) + year(record) + key_word(std::string(record.field("title")));
}

Item item(const Record& record, std::string key) {
    Item made;
    made.key = std::move(key);
    made.entry_type = entry_type(record);
    made.entry = {{}, std::string(record.field("title")), shown_authors(record), year(record)};

    const auto add = [&](std::string_view name, std::string value) {
        // Absent fields arrive here as empty strings, so this one check keeps them out of the
        // entry.
        if (!is_blank(value))
            made.fields.push_back({name, std::move(value)});
    };
    for (const std::string_view role : {"author", "editor"})
        add(role, bibtex_names(record, role));
    for (const FieldRule& rule : field_rules) {
        if (rule.only_in.empty() || rule.only_in == made.entry_type)
            add(rule.name, field_value(record, rule));
    }
    return made;
}

std::vector<Item> items(std::vector<Record> records) {
    // Sorting by id makes both the claims below and the suffixes independent of the order in which
    // records arrive.
    std::ranges::stable_sort(records, {}, &Record::id);
    StringSet taken;
    // All own keys are claimed before any is generated. If records 3 and 7 both have "lee2020", 3
    // keeps it and 7 loses its own, to get a generated one below.
    for (Record& record : records) {
        if (record.key && !taken.insert(*record.key).second)
            record.key.reset();
    }

    // Remembers for each base where the search for a suffix stopped. Three records with the base
    // "lee2020small" get that key, then "lee2020smalla", then "lee2020smallb", without trying "a"
    // again for the third.
    StringMap<size_t> next_suffixes;
    std::vector<Item> made;
    made.reserve(records.size());
    for (Record& record : records) {
        if (!record.key) {
            const std::string base = generated_key(record);
            record.key = free_key(base, taken, next_suffixes[base]);
            taken.insert(*record.key);
        }
        made.push_back(item(record, *record.key));
    }
    return made;
}

}  // namespace quorbin::zotero::records
