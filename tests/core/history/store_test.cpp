/*
 * Checks the project history store against real files in a temporary folder. Taking a version
 * reads the project's text files, keeps their bytes as gzip blobs named by SHA-256, and records
 * path-to-blob maps in a JSON-lines index. The fixture creates a fresh folder and store for every
 * test; its helpers write main.tex, take a version and read it back, or edit the index directly to
 * simulate elapsed time. Results are layered: must unwraps a success, and the optional inside is
 * empty when nothing changed, so a bare EXPECT_FALSE on a take means an error.
 */
#include "core/history/index.h"
#include "core/history/store.h"
#include "os/files.h"
#include "support/gzip.h"
#include "support/hash.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <thread>

namespace quorbin::core::history {
namespace {

using test::error_of;
using test::must;
using Contents = std::map<std::string, std::string>;

constexpr const char* index_file = ".quorbin/history/index.jsonl";

// The first two hex digits become a folder and the other 62 the file name, so a hash starting
// "ab12" lives at objects/ab/12 and so on.
std::string blob_file(std::string_view bytes) {
    return ".quorbin/history/objects/" + sha256_hex(bytes).insert(2, "/");
}

struct HistoryStore : ::testing::Test {
    // Needs a main_text that changes the project: an unchanged one makes take succeed with an
    // empty optional, and value() would then throw.
    Version take(Reason why, std::string_view main_text) {
        folder.write("main.tex", main_text);
        return must(store.take(why)).value();
    }

    Contents contents(const Version& version) {
        Contents found;
        // Going through the store's own reader compares real bytes, so a wrong or lost blob fails
        // the test even when the recorded hash looks right.
        for (const auto& [path, blob] : version.files)
            found[path] = must(store.read_bytes(blob));
        return found;
    }

    /// Moves the last version in time, and returns its new id.
    VersionId shift_last(int64_t minutes) {
        auto versions = must(store.versions());
        // An id is also a time in milliseconds, so -4 minutes subtracts 240,000. The rewritten
        // index takes effect because the store reads the file again on its next call.
        versions.back().id += minutes * 60'000;
        folder.write(index_file, index::write(versions));
        return versions.back().id;
    }

    bool has_blob(std::string_view bytes) { return os::exists(folder / blob_file(bytes)); }

    // Must stay declared before the store, whose initializer uses its path; members are
    // initialized in declaration order.
    test::TemporaryFolder folder;
    Store store{folder.path()};
};

TEST_F(HistoryStore, RecordsTheExactBytesOfTextFilesOnly) {
    // Two paths share the content "text", and latin.tex holds the single byte E9, which is not
    // valid UTF-8. read_bytes must return that byte unchanged, while read turns it into UTF-8 and
    // keeps the CRLF.
    const Contents text{
        {"a/copy.tex", "text"}, {"empty.tex", ""}, {"latin.tex", "caf\xE9\r\n"}, {"main.tex", "text"}};
    for (const auto& [path, bytes] : text)
        folder.write(path, bytes);
    // The explicit length keeps the zero byte in the string; without it the content would end at
    // "a" and count as text.
    folder.write("binary.png", std::string("a\0b", 3));
    // One byte more than 2 MiB (2,097,152).
    folder.write("large.tex", std::string(2'097'153, 'x'));
    folder.write(".git/config", "x");
    must(os::create_link("main.tex", folder / "link.tex"));

    const auto version = must(store.take(Reason::Opened)).value();
    EXPECT_EQ(contents(version), text);
    EXPECT_EQ(must(store.read(version.files.at("latin.tex"))), "café\r\n");
    EXPECT_EQ(must(gzip::decompress(folder.read(blob_file("text")))), "text");
    // A different reason alone does not make a version: the files are the same, so the call
    // succeeds with nothing recorded.
    EXPECT_FALSE(must(store.take(Reason::Edited)));
    EXPECT_EQ(must(store.versions()), std::vector{version});
}

TEST_F(HistoryStore, WhatACompileWroteBesideADocumentIsNoVersionOfIt) {
    // A log, a table of contents or a bibliography beside a document that is only input are the user's own.
    const Contents work{{"chapters/intro.tex", "intro"},
                        {"chapters/intro.log", "measurements"},
                        {"chapters/intro.bbl", "a bibliography by hand"},
                        {"main.tex", "\\documentclass{book}"},
                        {"main.bbl", "kept for the publisher"},
                        {"notes.log", "a log of mine"},
                        {"results.tex", "\\verbatiminput{results.out}"},
                        {"results.out", "what the program printed"}};
    for (const auto& [path, bytes] : work)
        folder.write(path, bytes);
    // These must be left out while main.bbl and chapters/intro.log stay, so the extension alone
    // does not decide: a .log is dropped beside main.tex, which has a \documentclass, but kept
    // beside intro.tex, which has none.
    for (const char* output :
         {"main.aux", "main.log", "main.toc", "main.fdb_latexmk", "main.synctex.gz", "chapters/intro.aux"})
        folder.write(output, "written by TeX");
    EXPECT_EQ(contents(must(store.take(Reason::Compiled)).value()), work);
}

TEST_F(HistoryStore, AnEmptyProjectIsRecordedOnceAndAMissingOneNever) {
    EXPECT_TRUE(must(store.take(Reason::Opened)));
    EXPECT_FALSE(must(store.take(Reason::Opened)));
    // No must here: a missing project folder is an error, unlike the unchanged project above, and
    // the attempt must not create the folder.
    EXPECT_FALSE(Store(folder / "moved").take(Reason::Compiled));
    EXPECT_FALSE(os::exists(folder / "moved"));
}

TEST_F(HistoryStore, CompilesCoalesceForFiveMinutesUnlessLabelled) {
    take(Reason::Compiled, "one");
    const auto first_id = shift_last(-4);
    // Four minutes is inside the window, so "two" replaces "one" under the same id, and the blob
    // that no version uses any more goes away.
    EXPECT_EQ(take(Reason::Compiled, "two").id, first_id);
    EXPECT_FALSE(has_blob("one"));

    // The version is now six minutes old, so "three" starts a new one. Its label then keeps "four"
    // from replacing it, and "five" and "six" stay apart because an edit and a compile do not
    // merge.
    shift_last(-2);
    must(store.label_version(take(Reason::Compiled, "three").id, "Sent"));
    take(Reason::Compiled, "four");
    take(Reason::Edited, "five");
    take(Reason::Compiled, "six");
    std::string texts;
    for (const auto& version : must(store.versions()))
        texts += contents(version).at("main.tex") + " ";
    EXPECT_EQ(texts, "two three four five six ");
}

TEST_F(HistoryStore, IdsIncreaseWhenTheClockGoesBack) {
    take(Reason::Edited, "one");
    const auto future = shift_last(600);
    // With the last id ten hours ahead, the current time would sort before it, so the new id is
    // the last one plus one millisecond.
    EXPECT_EQ(take(Reason::Edited, "two").id, future + 1);
}

TEST_F(HistoryStore, BeforeAnOutsideChangeTheDiskIsNotTrusted) {
    folder.write("deleted.tex", "old");
    take(Reason::Opened, "old");
    must(os::remove_file(folder / "deleted.tex"));
    folder.write("main.tex", "theirs");
    folder.write("new.tex", "theirs");
    folder.write("other.tex", "untouched");
    // Disk content of a path in changed is ignored: saved text wins, then the last version, and
    // with neither the path is left out. So gone.tex is "ours", main.tex is "old" and new.tex is
    // absent, while other.tex, unnamed and not seen before, comes from disk.
    const Before before{.changed = {"deleted.tex", "gone.tex", "main.tex", "new.tex"},
                        .saved = {{"gone.tex", "ours"}}};
    EXPECT_EQ(
        contents(must(store.take(Reason::Edited, before)).value()),
        (Contents{
            {"deleted.tex", "old"}, {"gone.tex", "ours"}, {"main.tex", "old"}, {"other.tex", "untouched"}}));
}

TEST_F(HistoryStore, BeforeAnOutsideChangeFilesItDoesNotNameYetKeepTheLastVersion) {
    // A script over every chapter has gone past the ones that the change names by the time it is recorded.
    for (const char* chapter : {"ch01.tex", "ch03.tex", "ch73.tex", "ch75.tex"})
        folder.write(chapter, "old");
    take(Reason::Opened, "main");
    for (const char* chapter : {"ch01.tex", "ch03.tex", "ch73.tex"})
        folder.write(chapter, "new");
    must(os::remove_file(folder / "ch75.tex"));
    folder.write("ch77.tex", "new");
    const Before before{.changed = {"ch01.tex", "ch03.tex"}, .saved = {{"main.tex", "ours"}}};
    // ch73 and ch75 are not named, yet keep their old text because the last version has them; ch77
    // is in no version, so the disk is the only source.
    EXPECT_EQ(contents(must(store.take(Reason::Edited, before)).value()), (Contents{{"ch01.tex", "old"},
                                                                                    {"ch03.tex", "old"},
                                                                                    {"ch73.tex", "old"},
                                                                                    {"ch75.tex", "old"},
                                                                                    {"ch77.tex", "new"},
                                                                                    {"main.tex", "ours"}}));
    // Without a Before the disk counts again: ch75 is gone, and main.tex is "main" because the
    // saved text was never written to disk.
    EXPECT_EQ(contents(must(store.take(Reason::Edited)).value()), (Contents{{"ch01.tex", "new"},
                                                                            {"ch03.tex", "new"},
                                                                            {"ch73.tex", "new"},
                                                                            {"ch77.tex", "new"},
                                                                            {"main.tex", "main"}}));
}

TEST_F(HistoryStore, PruningKeepsLabelsAndDeletesOnlyOurUnusedBlobs) {
    store = Store(folder.path(), {.max_versions = 2});
    const auto first = take(Reason::Edited, "one");
    const auto second = take(Reason::Edited, "two");
    must(store.label_version(first.id, "Draft"));
    const test::TemporaryFolder outside;
    // Together with the link objects/ab below, this 62-character name looks exactly like an unused
    // blob, so pruning that followed links would delete a file outside the project.
    const auto foreign = outside.write(std::string(62, 'a'), "precious");
    must(os::create_link(outside.path(), store.folder() / "objects/ab"));
    const auto stray = folder.write(".quorbin/history/objects/cd/notes.txt", "precious");

    // A third version exceeds the limit of two. The oldest is labelled, so the second is dropped
    // instead.
    const auto third = take(Reason::Edited, "three");
    EXPECT_EQ(must(store.versions()),
              (std::vector{Version{first.id, first.why, first.files, {"Draft"}}, third}));
    EXPECT_TRUE(has_blob("one"));
    EXPECT_FALSE(has_blob("two"));
    EXPECT_TRUE(os::exists(foreign));
    EXPECT_TRUE(os::exists(stray));
    EXPECT_EQ(error_of(store.label_version(second.id, "Late")), "that version is no longer in the history");
}

TEST_F(HistoryStore, BlobSizesOnDiskDrivePruning) {
    // The limit counts compressed bytes. The three texts total nine raw bytes, below even one gzip
    // file's 18 bytes of header and trailer, so counting raw sizes would prune nothing.
    store = Store(folder.path(), {.max_bytes = 2 * gzip::compress("one").size()});
    for (auto text : {"one", "two", "six"})
        take(Reason::Edited, text);
    EXPECT_EQ(must(store.versions()).size(), 2);
    EXPECT_FALSE(has_blob("one"));
}

TEST_F(HistoryStore, TooMuchTextFailsAndRemovesOnlyTheNewBlobs) {
    const auto first = take(Reason::Opened, "old");
    Before crowded;
    // With main.tex from disk this makes 2001 files, one too many; erasing z0.tex below gives
    // exactly 2000, which is accepted. All share one blob, so the file count is what fails.
    for (int i = 0; i < 2000; ++i)
        crowded.saved[fmt::format("z{}.tex", i)] = "new";
    EXPECT_EQ(error_of(store.take(Reason::Edited, crowded)),
              "the project has more text than history keeps (2000 files or 25 MB)");
    EXPECT_FALSE(Store(folder.path(), {.max_bytes = 10}).take(Reason::Edited, {.saved = {{"a.tex", "new"}}}));
    EXPECT_FALSE(has_blob("new"));
    EXPECT_TRUE(has_blob("old"));
    EXPECT_EQ(must(store.versions()), std::vector{first});

    crowded.saved.erase("z0.tex");
    EXPECT_EQ(must(store.take(Reason::Edited, crowded)).value().files.size(), 2000);
}

// A folder full of other programs' files fails on every change: it must not write and sync blobs each time.
TEST_F(HistoryStore, ASnapshotOverTheLimitsStoresNothingBeforeFailing) {
    folder.write("a.tex", "first");
    folder.write("b.tex", "second");
    folder.write(".quorbin/history/objects", "not a folder, so any blob written would fail");
    // The exact message matters: a blob write would have failed on the objects file with another
    // error. It says 0 MB because 16 bytes round down to whole megabytes.
    EXPECT_EQ(error_of(Store(folder.path(), {.max_bytes = 16}).take(Reason::Opened)),
              "the project has more text than history keeps (2000 files or 0 MB)");
}

TEST_F(HistoryStore, RecordingGoesOnAfterALineTornInsideACharacter) {
    const auto first = take(Reason::Opened, "one");
    // C3 starts a two-byte UTF-8 character, and no newline follows. The next record must not be
    // joined to this fragment, or the second version would be unreadable too.
    must(os::append_file(folder / index_file, "{\"label\":\"caf\xC3"));
    const auto second = take(Reason::Edited, "two");
    EXPECT_EQ(must(store.versions()), (std::vector{first, second}));
}

// A project may come from anyone: its history is written only inside it.
TEST_F(HistoryStore, AHistoryFolderLinkedInsideWorksButNoLinkIsWrittenThroughToOutside) {
    const test::TemporaryFolder outside;
    must(os::create_folders(folder / ".quorbin"));
    must(os::create_link(outside.path(), store.folder()));
    EXPECT_FALSE(store.take(Reason::Opened));
    EXPECT_TRUE(must(os::list_folder(outside.path())).empty());

    must(os::remove_file(store.folder()));
    must(os::create_folders(folder / "kept"));
    // A relative link resolves from the folder that holds it, so this one points to kept inside
    // the project and is allowed.
    must(os::create_link("../kept", store.folder()));
    EXPECT_EQ(contents(take(Reason::Opened, "one")).at("main.tex"), "one");

    must(os::remove_file(folder / index_file));
    must(os::create_link(outside.write("profile", "precious\n"), folder / index_file));
    EXPECT_FALSE(store.take(Reason::Edited));
    EXPECT_EQ(outside.read("profile"), "precious\n");
}

TEST_F(HistoryStore, RefusesForeignOversizedAndBinaryBlobs) {
    // Split after two characters like a real hash, this id would lead to an existing gzip file
    // outside the objects folder. It must be reported missing, not read.
    const auto escape = "ab" + folder.write("secret.gz", gzip::compress("secret")).string();
    EXPECT_EQ(error_of(store.read_bytes(escape)), "history blob " + escape + " is missing");
    EXPECT_EQ(error_of(store.read_bytes("")), "history blob  is missing");

    const std::string zeros(1001, '\0');
    const auto blob = sha256_hex(zeros);
    EXPECT_TRUE(error_of(store.read(blob)).starts_with("history blob " + blob + " is missing: "));
    folder.write(blob_file(zeros), gzip::compress(zeros));
    EXPECT_EQ(error_of(store.read(blob)), "history blob " + blob + " is not text");
    // The blob's 1001 bytes are fewer than max_bytes and still refused, so the bound for a single
    // blob is tighter than the total.
    EXPECT_TRUE(error_of(Store(folder.path(), {.max_bytes = 2000}).read_bytes(blob))
                    .starts_with("reading a history blob"));
}

TEST_F(HistoryStore, ConcurrentTakesRunOneAtATime) {
    std::vector<std::jthread> writers;
    writers.reserve(8);
    // Every thread saves a different text, so no take finds the project unchanged and all eight
    // must add a version.
    for (int i = 0; i < 8; ++i)
        writers.emplace_back(
            [&, i] { EXPECT_TRUE(store.take(Reason::Edited, {.saved = {{"a", std::to_string(i)}}})); });
    // Destroying a jthread joins it, so all takes have finished before the index is read.
    writers.clear();
    std::set<VersionId> ids;
    for (const auto& version : must(store.versions()))
        ids.insert(version.id);
    // The set drops duplicates, so a lost version or an id given out twice would leave fewer than
    // eight.
    EXPECT_EQ(ids.size(), 8);
}

}  // namespace
}  // namespace quorbin::core::history
