#pragma once

#include "zotero/item.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::zotero::records {

struct Creator {
    /// Empty for a name that is one unit, such as an institution's.
    std::string first_name;
    std::string last_name;
    /// "author", "editor", "translator" and so on.
    std::string type;
};

/// An item as Zotero stores it, in Zotero's names.
struct Record {
    int64_t id = 0;
    std::string type;
    std::vector<Creator> creators;
    std::map<std::string, std::string, std::less<>> fields;
    /// The citation key that Zotero or Better BibTeX gives it.
    std::optional<std::string> key;

    /// Empty if there is no such field.
    std::string_view field(std::string_view name) const;
};

/// The first four digits in a row of the record's date, other than "0000"; else empty.
std::string year(const Record& record);

/// Surname, year and the first telling word of the title: "dedade2019small".
std::string generated_key(const Record& record);

Item item(const Record& record, std::string key);

/// One item for each record, by id. A generated key never takes a record's own, and the lowest id wins a
/// contested one.
std::vector<Item> items(std::vector<Record> records);

}  // namespace quorbin::zotero::records
