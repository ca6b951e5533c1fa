#include "core/disk.h"
#include "core/text_file.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

namespace quorbin::core::text_file {
namespace {

using enum Encoding;
using test::error_of;

TEST(TextFile, IsWrittenBackAsItWasFound) {
    struct Case {
        std::string bytes;
        std::optional<Encoding> fallback;
        Encoding encoding;
        std::string text = bytes;
    };
    for (const auto& [bytes, fallback, encoding, text] : std::vector<Case>{
             {"", {}, Utf8},
             {"", Latin1, Latin1},
             {"\xEF\xBB\xBFé", Latin1, Utf8Bom, "é"},
             {"\xEF\xBB\xBF\xE9", {}, Latin1, "ï»¿é"},
             {"\x80\x81", Utf8, Windows1252, "€\u0081"},
             {R"(\usepackage[T1, latin1] {inputenc})", {}, Latin1},
             {R"(\usepackage[latin1]{inputenc} é)", {}, Utf8},
             {R"(\usepackage[utf8,latin1]{inputenc})", Latin1, Utf8},
             {R"(\%\usepackage[ansinew]{inputenc})", {}, Windows1252},
             {R"(\\%\usepackage[latin1]{inputenc})", {}, Utf8},
             {"\\usepackage[latin9]{inputenc}\n\\usepackage[cp1252]{inputenc}", {}, Windows1252},
             {"\xE9\\usepackage[cp1252]{inputenc}", {}, Windows1252, "é\\usepackage[cp1252]{inputenc}"},
         }) {
        SCOPED_TRACE(bytes);
        auto decoded = decode(bytes, fallback).value();
        EXPECT_EQ(decoded.encoding, encoding);
        EXPECT_EQ(decoded.text, text);
        EXPECT_EQ(encode(text, encoding).value(), bytes);
    }
    EXPECT_EQ(encode("é€", Latin1).error().message(),
              "Latin-1 can't store “€”. Remove it or convert the file to UTF-8");
}

TEST(TextFile, RefusesWhatCannotBeEdited) {
    test::TemporaryFolder folder;
    EXPECT_TRUE(read(folder.write("a", std::string(size_limit, 'x'))));
    auto file = folder.write("a", std::string(size_limit + 1, 'x'));
    EXPECT_EQ(error_of(read(file)), file.string() + " is too large (2097153 bytes, limit 2097152)");
    EXPECT_EQ(error_of(read(folder.write("a", {"a\0b", 3}))), file.string() + " is not a text file");
    EXPECT_EQ(error_of(read("/dev/zero")), "can't read /dev/zero: not a regular file");
    EXPECT_EQ(declared_encoding("/dev/zero"), std::nullopt);
    EXPECT_TRUE(read(folder / "none").error().is_not_found());
}

TEST(TextFile, ConvertingRewritesTheDeclarationAndKeepsWhatTeXRead) {
    EXPECT_EQ(
        rewrite_inputenc_to_utf8(R"(\usepackage[ latin1 ,,cp1252]{inputenc}%\usepackage[latin1]{inputenc})"),
        R"(\usepackage[ utf8 ,,utf8]{inputenc}%\usepackage[latin1]{inputenc})");
    EXPECT_EQ(rewrite_inputenc_to_utf8(R"(\usepackage[utf8x]{inputenc})"), std::nullopt);

    auto converted = [](std::string option, std::string bytes) {
        auto [text, encoding] = *decode("\\usepackage[" + option + "]{inputenc}" + bytes);
        return convert_to_utf8(text + "α", encoding);
    };
    EXPECT_EQ(converted("latin9", "\xA4\xE9"), "\\usepackage[utf8]{inputenc}€éα");
    EXPECT_EQ(converted("applemac", "\x8E\x8D\xFF"), "\\usepackage[utf8]{inputenc}éçˇα");
    EXPECT_EQ(converted("latin1", "\xA4"), "\\usepackage[utf8]{inputenc}¤α");
    EXPECT_EQ(converted("latin9", "¤"), "\\usepackage[utf8]{inputenc}¤α");
}

TEST(Disk, TellsOwnWritesFromOutsideChanges) {
    auto bytes = [](const char* text) { return std::make_shared<const std::string>(text); };
    test::TemporaryFolder folder;
    Disk disk(bytes("opened"));
    auto start = disk.start_read();
    EXPECT_FALSE(disk.would_clobber(folder / "a") || disk.would_clobber(folder.write("a", "opened")));
    EXPECT_TRUE(disk.is_current(start));

    for (auto text : {"A", "B", "C"})
        disk.record_write(bytes(text));
    EXPECT_FALSE(disk.is_current(start));
    EXPECT_FALSE(disk.would_clobber(folder.write("a", "B")));
    EXPECT_EQ(*disk.confirmed(), "B");
    EXPECT_EQ(disk.pending().size(), 1u);

    EXPECT_TRUE(disk.would_clobber(folder.write("a", "A")));
    disk.keep_mine_over(bytes("A"));
    EXPECT_FALSE(disk.would_clobber(folder / "a"));
    EXPECT_TRUE(disk.pending().empty());
}

// A worker compares the file with a copy of the record, and the main thread takes its answer without
// comparing the megabytes again while the record is the one the worker saw. Once it changed, the answer may
// name a write that is no longer pending, or no longer ours, and the bytes are compared again.
TEST(Disk, TakesAWorkersComparisonOnlyWhileTheRecordIsAsItSaw) {
    auto bytes = [](const char* text) { return std::make_shared<const std::string>(text); };
    struct Case {
        const char* name;
        const char* on_disk;
        /// Done to the record between the worker's comparison and the main thread's answer.
        void (*meanwhile)(Disk&);
        bool ours;
        const char* confirmed;
    };
    const Case cases[] = {
        {"our second write", "B", [](Disk&) {}, true, "B"},
        {"another program's, as long", "X", [](Disk&) {}, false, "opened"},
        {"what was there before", "opened", [](Disk&) {}, true, "opened"},
        {"our first write confirmed meanwhile", "B", [](Disk& disk) { disk.confirm(0); }, true, "B"},
        {"kept over meanwhile", "B",
         [](Disk& disk) { disk.keep_mine_over(std::make_shared<const std::string>("Y")); }, false, "Y"},
        {"our second write failed meanwhile", "B",
         [](Disk& disk) { disk.forget(std::make_shared<const std::string>("B")); }, false, "opened"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Disk disk(bytes("opened"));
        disk.record_write(bytes("A"));
        disk.record_write(bytes("B"));
        const Disk::Match match = Disk(disk).match(test.on_disk);
        test.meanwhile(disk);
        EXPECT_EQ(disk.recognize(test.on_disk, match), test.ours);
        EXPECT_EQ(*disk.confirmed(), test.confirmed);
    }

    // While the record stands, the answer is taken as it is: the bytes are not compared again.
    Disk disk(bytes("opened"));
    disk.record_write(bytes("A"));
    const Disk::Match ours = disk.match("A");
    EXPECT_TRUE(disk.recognize("not compared", ours));
    EXPECT_EQ(*disk.confirmed(), "A");
    EXPECT_TRUE(disk.pending().empty());
}

// The stamp that our write left tells the file for ours without its bytes, for as long as the record holds
// that write. A stamp that none of our writes left tells nothing.
TEST(Disk, TellsOwnWritesByTheStampTheyLeft) {
    using Kind = Disk::Match::Kind;
    auto bytes = [](const char* text) { return std::make_shared<const std::string>(text); };
    const os::FileStamp first{.device = 1, .inode = 10, .size = 1};
    const os::FileStamp second{.device = 1, .inode = 11, .size = 1};
    Disk disk(bytes("opened"));
    const Disk::Bytes a = bytes("A");
    const Disk::Bytes b = bytes("B");
    disk.record_write(a);
    disk.record_write(b);
    disk.placed(a, first);
    EXPECT_FALSE(disk.match(second));
    auto match = disk.match(first);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->kind, Kind::Pending);
    EXPECT_EQ(disk.bytes_of(*match), a);
    EXPECT_TRUE(disk.recognize(*match));
    EXPECT_EQ(disk.confirmed(), a);
    EXPECT_EQ(disk.pending(), std::vector{b});
    EXPECT_EQ(disk.match(first)->kind, Kind::Confirmed);

    // The file shows the stamp of the newest write placed; once that fails, neither stamp tells it.
    disk.placed(b, second);
    EXPECT_EQ(disk.bytes_of(*disk.match(second)), b);
    disk.placed(b, first);
    EXPECT_FALSE(disk.match(second));
    EXPECT_EQ(disk.match(first)->kind, Kind::Pending);
    disk.forget(b);
    EXPECT_FALSE(disk.match(first));

    // Landed, a write keeps its stamp; found by its bytes, it brings none.
    const Disk::Bytes c = bytes("C");
    disk.record_write(c);
    disk.placed(c, second);
    disk.landed(c);
    EXPECT_EQ(disk.match(second)->kind, Kind::Confirmed);
    disk.record_write(bytes("D"));
    EXPECT_TRUE(disk.recognize("D"));
    EXPECT_FALSE(disk.match(second));
    disk.record_write(a);
    disk.placed(a, first);
    disk.keep_mine_over(bytes("X"));
    EXPECT_FALSE(disk.match(first));
}

}  // namespace
}  // namespace quorbin::core::text_file
