/*
 * Checks how Zotero records become BibTeX: escaped text, unique keys, fields chosen by type, and a
 * place in an existing bibliography. Records are built in memory, so no database is involved. The
 * placement tests parse BibTeX source first, and the last one parses what `bibtex` itself wrote,
 * so writer and matcher have to agree.
 */
#include "latex/bibtex/reader.h"
#include "support/strings.h"
#include "zotero/records.h"
#include "zotero/text.h"

#include <gtest/gtest.h>

namespace quorbin::zotero {
namespace {

using records::Record;
using enum Place::Kind;

// Without a key of its own this record gets `dedade2019small`: surname, year, and the title's
// first word after `The`.
Record study(int64_t id = 1, std::optional<std::string> key = std::nullopt) {
    return {id,
            "book",
            {{"Ama", "Dedade", "author"}},
            {{"title", "The Small Study"}, {"date", "2019-03"}},
            std::move(key)};
}

// The item comes in with the key `own`, so any other key in the result was either found in the
// bibliography or made by adding a suffix.
Place place_in(const Record& record, std::string_view bibliography) {
    latex::BibEntries entries;
    for (auto& [key, entry] : latex::bibtex::entries(bibliography, "refs.bib"))
        entries.emplace(key, entry);
    return place(records::item(record, "own"), entries);
}

TEST(FieldText, EscapesSpecialsAndPairsEveryBrace) {
    // A brace pairs only with one of its own kind: in `{b\}` the plain and the escaped brace don't
    // match, so both become text commands. Existing escapes such as `\%` stay as they are, but a
    // backslash at the very end is spelled out.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {" 5%\n of  {DNA}} a_b #$&", R"(5\% of {DNA}\textbraceright{} a\_b \#\$\&)"},
        {R"(\{a \% \é\)", R"(\textbraceleft{}a \% \é\textbackslash{})"},
        {R"(\{a\} {b\})", R"(\{a\} \textbraceleft{}b\textbraceright{})"},
        {"", ""},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(records::field_text(value), text);
}

TEST(Items, KeysAreUniqueAndOwnKeysWin) {
    // Results come in order of ID. Item 2 keeps `same`, so item 3 falls back to `dedade2019small`.
    // Item 4 skips the suffix `a`, which item 5 owns, and gets `b`; item 6 gets `c`.
    const auto items = records::items(
        {study(5, "dedade2019smalla"), study(4), study(3, "same"), study(2, "same"), study(6)});
    EXPECT_EQ(join(items, " ", &Item::key),
              "same dedade2019small dedade2019smallb dedade2019smalla dedade2019smallc");
    // Suffixes count from zero: 0 to 25 are `a` to `z`, 26 to 701 are `aa` to `zz`, and 702 starts
    // `aaa`.
    EXPECT_EQ(suffixed("k", 26) + suffixed("k", 701) + suffixed("k", 702), "kaakzzkaaa");
    // The editor stands in for a missing author, `0000` isn't taken as a year, and `On` and `The`
    // are skipped.
    EXPECT_EQ(records::generated_key({1,
                                      "book",
                                      {{"", "MÜß", "editor"}},
                                      {{"title", "On The-Œuvre: x"}, {"date", "0000-00 1984"}},
                                      {}}),
              "muss1984oeuvre");
}

TEST(Items, TypeDecidesTheFields) {
    Record record = {1,
                     "journalArticle",
                     {{"E", "Ditor", "editor"}, {"T", "Ranslator", "translator"}},
                     {{"publicationTitle", "A & B"},
                      {"issue", " "},
                      {"reportNumber", "7"},
                      {"date", "19th century"},
                      {"url", " http://x/a_b {c}\\ "},
                      {"thesisType", "MASTER of Arts"}},
                     {}};
    // The blank issue, the date without a year and the report number all drop out. The URL is
    // percent-encoded where braces or a backslash would do harm, and its `_` stays unescaped.
    EXPECT_EQ(records::item(record, "k").bibtex("k"), "@article{k,\n  editor = {Ditor, E},\n  journal = {A "
                                                      "\\& B},\n  url = {http://x/a_b%20%7Bc%7D%5C},\n}\n");
    record.type = "thesis";
    EXPECT_EQ(records::item(record, "k").entry_type, "mastersthesis");
    EXPECT_EQ(join(records::item(record, "k").fields, " ", &Item::Field::name), "editor url");

    record.creators = {{"Orlan", "Tessby", "author"},
                       {"", "Quell", "author"},
                       {"J.", "Dorn", "author"},
                       {"A", "B", "author"}};
    EXPECT_EQ(records::item(record, "k").entry.authors, "Orlan Tessby, Quell, J. Dorn et al.");
}

TEST(Place, ReusesTheKeyOfTheSameWorkOnly) {
    // A missing year or author doesn't prevent a match, but a different one does. In the last case
    // both entries differ and occupy `own` and `owna`, so the new key is `ownb`.
    const std::pair<std::string_view, Place> cases[] = {
        {"", {New, "own"}},
        {"@book{x, title={the SMALL-study!}}", {Existing, "x"}},
        {"@book{a, title={The Small Study}}\n@book{own, title={The Small Study}}", {Existing, "own"}},
        {"@book{own, title={The Small Study}, year=2020}\n@book{owna, title={The Small Study}, "
         "author={Other, A}}",
         {New, "ownb"}},
    };
    for (const auto& [bibliography, expected] : cases)
        EXPECT_EQ(place_in(study(), bibliography), expected) << bibliography;
}

TEST(Place, AnUntitledItemNeedsItsKeyOrBothYearAndSurname) {
    Record untitled = study();
    untitled.fields.erase("title");
    EXPECT_EQ(place_in(untitled, "@misc{x}\n@misc{y, year=2019}"), (Place{New, "own"}));
    EXPECT_EQ(place_in(untitled, "@misc{x, year=2019, author={A. Dedade}}"), (Place{Existing, "x"}));
    EXPECT_EQ(place_in(untitled, "@misc{own}"), (Place{Existing, "own"}));
}

TEST(Place, FindsEntriesThatItWroteItself) {
    Record record = study();
    record.creators = {{"", "Food and Drug Office", "author"}};
    record.fields["title"] = "Sets { and more";
    // The entry is stored as `owna`, so it can't be found by key. The match must survive the
    // spelled-out lone brace in the title and the `and` inside a single name.
    EXPECT_EQ(place_in(record, records::item(record, "own").bibtex("owna")), (Place{Existing, "owna"}));
}

}  // namespace
}  // namespace quorbin::zotero
