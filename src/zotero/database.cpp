/*
 * Turns a copy of Zotero's database into citable items. `read` takes a snapshot, gathers each
 * item's type, fields and creators into one record by item id, then picks the key that the item
 * already has, if any. The records go on to `records::items`, which gives keys to the rest. A
 * failed query on the main database ends the whole read with its error.
 */
#include "zotero/database.h"

#include "latex/bibtex/reader.h"
#include "support/strings.h"
#include "zotero/data_folder.h"
#include "zotero/records.h"
#include "zotero/snapshot.h"
#include "zotero/sqlite.h"

namespace quorbin::zotero::database {
namespace {

using records::Record;
using RecordsById = std::map<int64_t, Record>;

// Decides which items exist for the rest of the read: no attachments, notes or annotations,
// nothing in the trash, and no libraries of other types, such as feeds.
constexpr const char* items_query =
    "SELECT i.itemID, t.typeName FROM items i "
    "JOIN itemTypesCombined t ON t.itemTypeID = i.itemTypeID "
    "JOIN libraries l ON l.libraryID = i.libraryID "
    "WHERE t.typeName NOT IN ('attachment', 'note', 'annotation') "
    "AND i.itemID NOT IN (SELECT itemID FROM deletedItems) AND l.type IN ('user', 'group')";

constexpr const char* fields_query = "SELECT d.itemID, f.fieldName, v.value FROM itemData d "
                                     "JOIN fieldsCombined f ON f.fieldID = d.fieldID "
                                     "JOIN itemDataValues v ON v.valueID = d.valueID";

// The order matters: creators are appended as their rows arrive, and the first author later shapes
// the generated key.
constexpr const char* creators_query =
    "SELECT ic.itemID, c.firstName, c.lastName, t.creatorType FROM itemCreators ic "
    "JOIN creators c ON c.creatorID = ic.creatorID "
    "JOIN creatorTypes t ON t.creatorTypeID = ic.creatorTypeID ORDER BY ic.itemID, ic.orderIndex";

Result<> add_field(Record& record, sqlite::Row row) {
    record.fields.insert_or_assign(TRY(row.text(1)), row.as_text(2));
    return {};
}

Result<> add_creator(Record& record, sqlite::Row row) {
    std::string type = TRY(row.text(3));
    record.creators.push_back({row.as_text(1), row.as_text(2), std::move(type)});
    return {};
}

Result<RecordsById> read_records(const sqlite::Connection& connection) {
    RecordsById records;
    TRY(connection.for_each_row(items_query, [&](sqlite::Row row) -> Result<> {
        Record record;
        record.id = TRY(row.integer(0));
        record.type = TRY(row.text(1));
        records[record.id] = std::move(record);
        return {};
    }));

    // The other two queries also return rows for items that `items_query` left out. Those are
    // passed over, so the items must be read first.
    const auto add_rows = [&](const char* query, Result<> (*add)(Record&, sqlite::Row)) {
        return connection.for_each_row(query, [&](sqlite::Row row) -> Result<> {
            const auto found = records.find(TRY(row.integer(0)));
            return found == records.end() ? Result<>() : add(found->second, row);
        });
    };
    TRY(add_rows(fields_query, add_field));
    TRY(add_rows(creators_query, add_creator));
    return records;
}

/// Before Zotero had a field for it, a key was pinned by a line in the "extra" field.
std::string_view key_in_extra(std::string_view extra) {
    for (const std::string_view line : lines(extra)) {
        if (const auto key = strip_prefix(trim(line), "Citation Key:"))
            return trim(*key);
    }
    return {};
}

std::optional<std::string> own_key(const Record& record, std::string_view better_bibtex_key) {
    // Tried in order of precedence. A candidate that is not a valid key gives way to the next
    // instead of ending the search.
    for (const std::string_view key :
         {record.field("citationKey"), better_bibtex_key, key_in_extra(record.field("extra"))}) {
        if (latex::bibtex::is_key(key))
            return std::string(key);
    }
    return std::nullopt;
}

}  // namespace

Result<std::vector<Item>> read(const Path& folder) {
    // Declared before the connection, so that the connection closes before the snapshot is
    // destroyed.
    const Snapshot snapshot = TRY(Snapshot::take(folder));
    const auto connection = TRY(with_context(sqlite::Connection::open(snapshot.path() / zotero_file),
                                             "opening the copy of {}", zotero_file));
    RecordsById by_id = TRY(read_records(connection));
    auto better_bibtex_keys = snapshot.better_bibtex_keys();

    std::vector<Record> keyed;
    keyed.reserve(by_id.size());
    for (auto& [id, record] : by_id) {
        // An item unknown to Better BibTeX gets an empty string here, and `own_key` moves on to
        // the next source. The key must be set before the record is moved away.
        record.key = own_key(record, better_bibtex_keys[id]);
        keyed.push_back(std::move(record));
    }
    return records::items(std::move(keyed));
}

}  // namespace quorbin::zotero::database
