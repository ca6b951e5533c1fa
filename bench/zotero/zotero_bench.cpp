/*
 * Times reading a generated Zotero database from disk and searching the library made from it.
 * data_folder writes the database to a temporary folder with SQLite, and each benchmark calls it
 * before its loop, so that generating the rows isn't timed.
 */
#include "benchmarking/target.h"
#include "os/temporary.h"
#include "schema.h"
#include "zotero/database.h"
#include "zotero/library.h"

#include <sqlite3.h>

#include <string>

namespace quorbin::zotero {
namespace {

/// 20,000 items, each with a title, a date, a volume and three authors.
constexpr const char* large_library = R"(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO items SELECT i, 1, 1 FROM n;
    INSERT INTO itemDataValues SELECT 3 * itemID, 'On the growth of sparse lattices under load, volume ' || itemID FROM items;
    INSERT INTO itemDataValues SELECT 3 * itemID + 1, (1950 + itemID % 70) || '-01-01' FROM items;
    INSERT INTO itemDataValues SELECT 3 * itemID + 2, itemID % 40 FROM items;
    INSERT INTO itemData SELECT valueID / 3, valueID % 3 + 1, valueID FROM itemDataValues;
    INSERT INTO creators SELECT valueID, 'Orlan', 'Tessby' || (valueID % 5000) FROM itemDataValues;
    INSERT INTO itemCreators SELECT creatorID / 3, creatorID, 1, creatorID % 3 FROM creators;
)";

// The schema must run first, then the inserts in order, as later ones select from tables filled
// earlier. Ids carry the links: item 7 owns values 21, 22 and 23, and dividing by 3 gives the item
// back while the remainder picks the field or the author's position.
os::TemporaryFolder data_folder() {
    auto folder = os::TemporaryFolder::create("zotero-bench-").value();
    sqlite3* handle = nullptr;
    sqlite3_open((folder.path() / "zotero.sqlite").c_str(), &handle);
    const std::string sql = test_sql("schema.sql") + large_library;
    sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    return folder;
}

void read_library(benchmark::State& state) {
    const auto folder = data_folder();
    for (auto _ : state)
        state.counters["items"] = static_cast<double>(Library(database::read(folder.path()).value()).size());
    bench::set_target(state, "under 1000 ms");
}
BENCHMARK(read_library)->Unit(benchmark::kMillisecond);

void search_library(benchmark::State& state) {
    // The folder is a temporary that lasts to the end of this statement, long enough for the read.
    // The searches then use only `library`.
    const Library library(database::read(data_folder().path()).value());
    // Every title contains "lattices" and every author's surname starts with "Tessby", so only
    // "19" can tell items apart.
    for (auto _ : state)
        benchmark::DoNotOptimize(library.search("tessby lattices 19", 200));
    bench::set_target(state, "under 10 ms");
}
BENCHMARK(search_library)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::zotero
