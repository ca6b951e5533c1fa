/*
 * Exercises the path from a Zotero data folder to citation keys, using real SQLite files in
 * temporary folders. The first test needs no database: it writes profile files and reads the
 * chosen folder back out of an error. The others share a fixture whose open connection holds
 * `zotero.sqlite`, so rows go in through that handle while the code under test works from a
 * snapshot. TMPDIR points at a second folder, which shows what snapshots leave behind.
 */
#include "os/system.h"
#include "schema.h"
#include "support/strings.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "zotero/data_folder.h"
#include "zotero/database.h"
#include "zotero/library.h"
#include "zotero/snapshot.h"

#include <sqlite3.h>

namespace quorbin::zotero {
namespace {

using test::error_of;
using test::must;

TEST(DataFolder, FollowsTheDefaultProfileAndOtherwiseFallsBack) {
    const test::TemporaryFolder home;
    const Path root = database::profiles_folder(home.path());
    // `folder` goes in as a JavaScript literal with its quotes. The uneven blanks and line endings
    // are part of the test.
    const auto prefs = [](std::string_view use, std::string_view folder) {
        return fmt::format("user_pref(\"extensions.zotero.useDataDir\", {});\r\n"
                           "  user_pref(\"extensions.zotero.dataDir\", {} ) ;\n",
                           use, folder);
    };
    const std::string one = "[Profile0]\nPath = p\n[General]\nPath=other\n";
    const std::string moved = prefs("true", R"("/data")");
    // Two profiles with no default fall back to `~/Zotero`, as do a lone surrogate, an unclosed
    // string, an empty string and a file whose first call lacks its `)`.
    const struct {
        std::string profiles, preferences, shown;
    } cases[] = {
        {one, moved, "/data"},
        {"[Profile0]\nPath=q\n[Profile1]\nPath=p\nDefault=1\n", moved, "/data"},
        {fmt::format("[Profile0]\nIsRelative=0\nPath={}\n", root / "p"), moved, "/data"},
        {"[Profile0]\nPath=p\n[Profile1]\nPath=p\n", moved, "~/Zotero"},
        {"", moved, "~/Zotero"},
        {one, prefs("false", R"("/data")"), "~/Zotero"},
        {one, prefs("true", R"("/a\"\\\u00e9\x41")"), "/a\"\\éA"},
        {one, prefs("true", R"("/a\ud800")"), "~/Zotero"},
        {one, prefs("true", R"("/a\")"), "~/Zotero"},
        {one, prefs("true", R"("")"), "~/Zotero"},
        {one, "user_pref(\"extensions.zotero.useDataDir\", true\n" + moved, "~/Zotero"},
    };
    // Preferences exist only under `p`, so an error naming `/data` proves that `p` was the profile
    // picked.
    for (const auto& [profiles, preferences, shown] : cases) {
        home.write(root / "profiles.ini", profiles);
        home.write(root / "p/prefs.js", preferences);
        EXPECT_EQ(error_of(database::locate(home.path())), "Zotero not found in " + shown)
            << profiles << preferences;
    }
}

/// Stands in for a running Zotero, which keeps its database open, locked and with a log.
class Database : public ::testing::Test {
protected:
    using Handle = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

    Database() {
        run(zotero, test_sql("schema.sql").c_str());
        // Exclusive locking comes before WAL so that SQLite keeps its log index in memory. The
        // data folder then holds two files, the database and its log, with no `-shm` file.
        run(zotero, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL;");
    }

    // SQLite takes the empty file for an empty database, so the schema can be loaded straight into
    // it.
    Handle open(std::string_view name) {
        sqlite3* handle = nullptr;
        sqlite3_open(home.write(data / name, "").c_str(), &handle);
        return {handle, sqlite3_close};
    }

    // A failed ASSERT returns from this function only, so the calling test goes on after the
    // failure is recorded.
    static void run(const Handle& handle, const char* sql) {
        ASSERT_EQ(sqlite3_exec(handle.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle.get());
    }

    std::string keys() { return join(must(database::read(data)), " ", &Item::key); }
    std::string temporary_names() {
        return join(must(os::list_folder(temporary.path())), " ", &os::FolderEntry::name);
    }

    // The order of these members matters: each initialiser uses earlier ones, and destruction runs
    // backwards, so the connection closes before its folder goes.
    test::TemporaryFolder home;
    test::TemporaryFolder temporary;
    test::ScopedVariable temporary_variable{"TMPDIR", temporary.path().string()};
    Path data = home / "Zotero";
    Handle zotero = open("zotero.sqlite");
};

TEST_F(Database, ReadsCitableItemsFromTheLogAndLeavesNoTrace) {
    // Item 7 repeats the title and an author of item 1 but is deleted, so no `dedade2019smalla`
    // may appear. The last column of `itemCreators` is the position, which puts Dedade before Lab.
    // The real number 2.0 must print as 2.
    run(zotero, R"(
        INSERT INTO items VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 2, 1), (5, 3, 1), (6, 4, 1), (7, 1, 1);
        INSERT INTO deletedItems VALUES (7);
        INSERT INTO itemDataValues VALUES (1, 'The Small Study'), (2, 2019), (3, 2.0), (4, NULL);
        INSERT INTO itemData VALUES (1, 1, 1), (1, 2, 2), (1, 3, 3), (2, 1, 4), (7, 1, 1);
        INSERT INTO creators VALUES (1, NULL, 'Lab'), (2, 'Ama', 'Dedade');
        INSERT INTO itemCreators VALUES (1, 1, 1, 1), (1, 2, 1, 0), (7, 1, 1, 0);)");
    // The writer is still open and these few rows are far below SQLite's automatic checkpoint, so
    // they are in the log alone. Copying just the main file would give empty tables.
    const database::Stamp before = database::stamp(data);
    const std::vector<Item> items = must(database::read(data));

    ASSERT_EQ(join(items, " ", &Item::key), "dedade2019small anon");
    EXPECT_EQ(items[0].bibtex("k"),
              "@book{k,\n  author = {Dedade, Ama and {Lab}},\n  title = {The Small Study},\n"
              "  year = {2019},\n  volume = {2},\n}\n");
    EXPECT_EQ(database::stamp(data), before);
    EXPECT_EQ(must(os::list_folder(data)).size(), 2u);
    EXPECT_EQ(temporary_names(), "");

    const SharedLibrary shared = must(library::library_in(home.path()));
    EXPECT_EQ(shared, must(library::library_in(home.path())));
    // Both keys contain an `a`, but with a limit of 1 the one that starts with it must win over
    // the earlier item.
    EXPECT_EQ(join(shared->search("SMALL 2019", 5), " ", &Item::key), "dedade2019small");
    EXPECT_EQ(join(shared->search("a", 1), " ", &Item::key), "anon");
}

TEST_F(Database, TakesTheFirstValidKeyOfFieldPlugInAndExtra) {
    // Item 2 has a blank in its field key, so the plug-in's `two` is next. Item 4 has an empty
    // `Citation Key:` line first, which hides `late` and leaves a generated key.
    run(zotero, R"(
        INSERT INTO items VALUES (1, 1, 1), (2, 1, 1), (3, 1, 1), (4, 1, 1);
        INSERT INTO itemDataValues VALUES (1, 'field'), (2, 'has space'),
            (3, 'x' || char(10) || '  Citation Key: extra '), (4, 'Citation Key:' || char(10) || 'Citation Key: late');
        INSERT INTO itemData VALUES (1, 4, 1), (2, 4, 2), (2, 5, 3), (3, 5, 3), (4, 5, 4);)");
    const Handle plug_in = open("better-bibtex.sqlite");
    run(plug_in, "CREATE TABLE citationkey (itemID, citationKey); INSERT INTO citationkey VALUES (1, 'one'), "
                 "(2, 'two');");
    EXPECT_EQ(keys(), "field two extra anon");

    // One row without a key discards the whole plug-in table. Item 2 then takes `extra` from its
    // Extra text, so item 3 loses that key and gets `anon`, which pushes item 4 to `anona`.
    run(plug_in, "INSERT INTO citationkey VALUES (3, NULL);");
    EXPECT_EQ(keys(), "field extra anon anona");
}

TEST_F(Database, ReportsDamageAndEndlessChangeWithoutLeavingACopy) {
    int stamps = 0;
    // Every call gives a new stamp, so no two ever agree and `take` has to give up by itself.
    const auto changing = [&](const Path&) { return database::Stamp(++stamps); };
    EXPECT_EQ(error_of(database::Snapshot::take(data, changing)),
              "Zotero kept changing its database while it was copied");
    EXPECT_EQ(stamps, 6);

    // Closing the last connection also removes the log, which frees its name for the folder
    // created below.
    zotero.reset();
    home.write(data / "zotero.sqlite", std::string(4096, 'x'));
    EXPECT_EQ(error_of(library::library_in(home.path())),
              "Couldn't read the Zotero library: file is not a database");
    // A folder in place of the log makes the copy fail, and even then nothing may stay in the
    // temporary folder.
    must(os::create_folder(data / "zotero.sqlite-wal"));
    EXPECT_TRUE(
        error_of(database::read(data)).starts_with(fmt::format("copying {}/zotero.sqlite-wal: ", data)));
    EXPECT_EQ(temporary_names(), "");
}

TEST_F(Database, SnapshotsArePrivateAndOnlyAbandonedFoldersAreSwept) {
    // The first number in the name is a process ID. This one is too large for a live process, so
    // the folder counts as abandoned.
    const Path abandoned = temporary.write("qrb-zotero-snapshot-2147483647-0/zotero.sqlite", "");
    const Path link = temporary / "qrb-zotero-snapshot-2147483647-1";
    must(os::create_link(data, link));
    // These must survive: the target of a link, a name without a process ID, and a folder of this
    // running process.
    const Path kept[] = {
        link / "zotero.sqlite", temporary.write("qrb-zotero-snapshot-x/file", ""),
        temporary.write(fmt::format("qrb-zotero-snapshot-{}-999/file", os::process_id()), "")};

    const auto snapshot = must(database::Snapshot::take(data));
    EXPECT_EQ(must(os::metadata(snapshot.path())).permissions & 0777, 0700u);
    EXPECT_FALSE(os::exists(abandoned.parent_path()));
    for (const Path& path : kept)
        EXPECT_TRUE(os::exists(path)) << path;
}

}  // namespace
}  // namespace quorbin::zotero
