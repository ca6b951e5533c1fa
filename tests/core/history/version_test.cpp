/*
 * Checks version history: the index text it is stored as, which versions pruning keeps, how two
 * versions' files compare, the line diff and the wording of an age. Versions are built by hand and
 * passed straight to the functions, so no disk or clock is involved. A version maps file names to
 * blob names, and pruning and change listing compare those names and never a file's text. The diff
 * cases go through `shown`, which turns rows into one short string, apart from the large random
 * case, which walks the rows itself.
 */
#include "core/history/diff.h"
#include "core/history/index.h"
#include "core/history/version.h"
#include "support/diff.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <random>

namespace quorbin::core::history {
namespace {

// A version is one JSON object per line, and each of its labels follows as a line of its own that
// points back through "on". The line break in "Sent\n" is stored escaped, so a record never
// spreads over two lines. Files come out in byte order whatever order they were given in: "é"
// starts with byte 0xC3 and so follows "z".
TEST(HistoryIndex, WritesTheStoredFormatAndReadsItBack) {
    const std::vector<Version> versions{
        {1718000000000, Reason::Edited, {{"é.tex", "b"}, {"z/\"a\".tex", "a"}}, {"Sent\n", "Final"}},
        {1718000000001, Reason::Restored, {}, {}}};
    const std::string text = R"({"id":1718000000000,"why":"edited","files":{"z/\"a\".tex":"a","é.tex":"b"}}
{"label":"Sent\n","on":1718000000000}
{"label":"Final","on":1718000000000}
{"id":1718000000001,"why":"restored","files":{}}
)";
    EXPECT_EQ(index::write(versions), text);
    EXPECT_EQ(index::read(text), versions);
}

// The readable line is made awkward on purpose: it has an unknown key and ends in "\r\n", and must
// still be accepted.
TEST(HistoryIndex, AnUnreadableLineCostsOnlyItself) {
    const std::string good = R"({"more":0,"id":1,"why":"opened","files":{"a":"b"}})"
                             "\r\n";
    const Version version{1, Reason::Opened, {{"a", "b"}}, {}};
    // Each entry breaks one rule: a cut-off line, an unknown reason, a negative id, a repeated
    // key, a blob name that isn't a string, missing files, text after the object, and a label for
    // an id that no version has.
    for (std::string bad : {
             "",
             // A name cut inside a character: a raw string cannot hold the lone byte, so it is joined on.
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
             R"({"id":2,"why":"edited","files":{"caf)"
             "\xC3",
             R"({"id":2,"why":"other","files":{}})",
             R"({"id":-2,"why":"edited","files":{}})",
             R"({"id":2,"id":3,"why":"edited","files":{}})",
             R"({"id":2,"why":"edited","files":{"a":1}})",
             R"({"id":2,"why":"edited"})",
             R"({"id":2,"why":"edited","files":{}} x)",
             R"({"label":"on nothing","on":7})",
         }) {
        // The bad line stands both first and last, the last time without a line end, so neither
        // place may affect the version between them.
        EXPECT_EQ(index::read(fmt::format("{}\n{}{}", bad, good, bad)), std::vector{version}) << bad;
        EXPECT_EQ(index::last_files(good + bad), version.files) << bad;
    }
}

// `prune` returns the ids to keep, given a limit on the number of versions and one on total bytes.
// Labelled versions and the newest are never dropped, which is why limits of zero still leave 1
// and 4.
TEST(HistoryPrune, DropsTheOldestUnlabelledUntilTheLimitsAreMet) {
    const std::vector<Version> versions{{.id = 1, .files = {{"a", "named"}}, .labels = {"Draft"}},
                                        {.id = 2, .files = {{"a", "twice"}, {"b", "twice"}, {"c", "shared"}}},
                                        {.id = 3, .files = {{"c", "shared"}}},
                                        {.id = 4, .files = {{"c", "newest"}}}};
    // A blob counts once however many files or versions use it, so the total is 1 + 10 + 100 +
    // 1000 = 1111, and "unused" adds nothing. Dropping version 2 frees just the 10 of "twice", as
    // version 3 still holds "shared". That meets 1101 but not 1100, where version 3 has to go too.
    const BlobSizes sizes{{"named", 1}, {"twice", 10}, {"shared", 100}, {"newest", 1000}, {"unused", 9999}};
    using Ids = std::set<VersionId>;
    EXPECT_EQ(prune(versions, sizes, {4, 1111}), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(prune(versions, sizes, {3, 1111}), (Ids{1, 3, 4}));
    EXPECT_EQ(prune(versions, sizes, {4, 1101}), (Ids{1, 3, 4}));
    EXPECT_EQ(prune(versions, sizes, {4, 1100}), (Ids{1, 4}));
    EXPECT_EQ(prune(versions, sizes, {0, 0}), (Ids{1, 4}));
    // A blob of unknown size weighs nothing, so even a limit of zero bytes drops no version here.
    EXPECT_EQ(prune(versions, {}, {4, 0}), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(prune({}, sizes, {0, 0}), Ids());
}

// Additions and changes share one list in name order, and removals follow it. "a" and "b" hold the
// same blob, yet that is reported as a removal and an addition, not as a rename. "d" is equal in
// both and is left out. A null first version means there is nothing earlier, so each file is
// Added.
TEST(HistoryChanges, ListsRemovedFilesLast) {
    using enum ChangeKind;
    const Version first{.files = {{"a", "1"}, {"c", "2"}, {"d", "3"}}};
    const Version second{.files = {{"b", "1"}, {"c", "4"}, {"d", "3"}}};
    EXPECT_EQ(changes(&first, second), (std::vector<Change>{{"b", Added}, {"c", Changed}, {"a", Removed}}));
    EXPECT_EQ(changes(nullptr, first), (std::vector<Change>{{"a", Added}, {"c", Added}, {"d", Added}}));
}

/// Each row as "old:new" with its sign and text, or as the count of hidden lines in brackets.
std::string shown(std::string_view old_text, std::string_view new_text, size_t context) {
    std::string text;
    for (const auto& row : diff(old_text, new_text, context)) {
        // The sign is picked by the enum's value, so `LineKind` must keep the order Same, Added,
        // Removed. Line numbers start at 1, which leaves 0 free to mark the side that lacks the
        // line.
        if (const auto* line = std::get_if<DiffLine>(&row))
            text += fmt::format("{}:{}{}{} ", line->old_number.value_or(0), line->new_number.value_or(0),
                                "=+-"[static_cast<int>(line->kind)], line -> text);
        else
            text += fmt::format("[{}] ", std::get<Skipped>(row).count);
    }
    return text;
}

TEST(HistoryDiff, FoldsWhatIsFarFromAChange) {
    std::string before, after;
    for (char c = 'a'; c < 'a' + 20; ++c) {
        before += {c, '\n'};
        after += {c == 'j' ? 'J' : c, '\n'};
    }
    EXPECT_EQ(shown(before, after, 3), "[6] 7:7=g 8:8=h 9:9=i 10:0-j 0:10+J 11:11=k 12:12=l 13:13=m [7] ");
    EXPECT_EQ(shown(before, before, 3), "[20] ");
    EXPECT_EQ(shown("", "", 3), "");
    // The same texts with one and then two lines of context: with one, "b" lies out of reach of
    // both changes and is folded, and with two the contexts meet and nothing is hidden.
    EXPECT_EQ(shown("x\na\nb\nc\n", "a\nb\nc\ny\n", 1), "1:0-x 2:1=a [1] 4:3=c 0:4+y ");
    EXPECT_EQ(shown("x\na\nb\nc\n", "a\nb\nc\ny\n", 2), "1:0-x 2:1=a 3:2=b 4:3=c 0:4+y ");
    // The last line differs in its line ending alone. That counts as a change, though the text
    // shown leaves the ending out and both rows read "b".
    EXPECT_EQ(shown("a\r\nb", "a\r\nb\r\n", 3), "1:1=a 2:0-b 0:2+b ");
}

TEST(HistoryDiff, TwoLongTextsThatShareLinesInAnotherOrderComeOutCoarserInTime) {
    // Lines of two kinds in random orders: a shortest diff of these takes some thirty times as long.
    std::mt19937 random;
    std::string before, after;
    for (int line = 0; line < 100'000; ++line) {
        before += random() % 2 ? "a\n" : "b\n";
        after += random() % 2 ? "a\n" : "b\n";
    }
    const auto rows = diff(before, after, 3);
    // The rows still number every line of both texts in order, and a kept line is the same in both.
    const auto old_lines = line_tokens(before);
    const auto new_lines = line_tokens(after);
    size_t old_seen = 0, new_seen = 0, kept = 0;
    for (const auto& row : rows) {
        // Hidden lines are common to both texts, so they move both counters on.
        if (const auto* skipped = std::get_if<Skipped>(&row)) {
            old_seen += skipped->count;
            new_seen += skipped->count;
            kept += skipped->count;
            continue;
        }
        const auto& line = std::get<DiffLine>(row);
        if (line.kind != LineKind::Added) {
            ASSERT_EQ(line.old_number, ++old_seen);
            ASSERT_EQ(line.text + "\n", old_lines[old_seen - 1]);
        }
        if (line.kind != LineKind::Removed) {
            ASSERT_EQ(line.new_number, ++new_seen);
            ASSERT_EQ(line.text + "\n", new_lines[new_seen - 1]);
        }
        kept += line.kind == LineKind::Same;
    }
    // Catches rows that stop early, which the checks inside the loop would not notice.
    EXPECT_EQ(old_seen, old_lines.size());
    EXPECT_EQ(new_seen, new_lines.size());
    // Removing the whole old text and adding the whole new one would pass the checks above; at
    // least one kept line rules that out.
    EXPECT_GT(kept, 0u);
}

// Ages are in milliseconds, taken on both sides of each change of unit. 3'599'999 is just short of
// 60 minutes and still reads as 59.
TEST(HistoryAgo, RoundsDown) {
    const std::pair<uint64_t, const char*> cases[] = {{59'999, "just now"},       {60'000, "1 min ago"},
                                                      {3'599'999, "59 min ago"},  {3'600'000, "1 h ago"},
                                                      {86'399'999, "23 h ago"},   {86'400'000, "yesterday"},
                                                      {172'800'000, "2 days ago"}};
    for (auto [age, words] : cases)
        EXPECT_EQ(ago(1000 + age, 1000), words);
    // The moment lies after the present, as when a clock was set back. Plain unsigned subtraction
    // would wrap to an enormous age.
    EXPECT_EQ(ago(0, 500'000), "just now");
}

}  // namespace
}  // namespace quorbin::core::history
