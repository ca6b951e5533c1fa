/*
 * Checks Rope against a std::string that receives the same edits, over random text that mixes
 * characters of one to four bytes with carriage returns and line feeds. One helper puts the same
 * questions about an offset to the rope and to plain functions over the string, and several tests
 * call it after edits and at the ends. The rest covers many replacements at once, the ends two
 * versions share, points looked up in bulk, snapshots and flattened text. The generators start
 * from fixed seeds, so a failure repeats.
 */
#include "support/rope.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <ranges>
#include <thread>

namespace quorbin {
namespace {

// `chars` counts characters, so the text has more bytes than that as a rule. A "\r" may land
// before a "\n" or stand alone.
std::string random_text(std::mt19937& random, size_t chars) {
    constexpr std::string_view alphabet[] = {"a", "b", " ", "\n", "\r", "é", "€", "😀", "\u2028"};
    std::string text;
    while (chars-- > 0)
        text += alphabet[random() % std::size(alphabet)];
    return text;
}

void expect_same_answers(const Rope& rope, std::string_view text, size_t offset) {
    SCOPED_TRACE(offset);
    // The character boundaries on either side of the offset, equal when it lies on one. For offset
    // 1 inside a leading "😀" they are 0 and 4.
    const size_t left = utf8::floor_boundary(text, offset);
    const size_t right = utf8::ceil_boundary(text, offset);
    EXPECT_EQ(rope.clip_offset(offset, Bias::Left), left);
    EXPECT_EQ(rope.clip_offset(offset, Bias::Right), right);
    // Inside a character there is none to give, neither at the offset nor before it.
    EXPECT_EQ(rope.char_at(offset), left == right ? utf8::char_at(text, left) : std::nullopt);
    EXPECT_EQ(rope.char_before(offset), left == right ? utf8::char_before(text, left) : std::nullopt);

    const Range line{line_start(text, left), line_end(text, left)};
    // The row is the number of line feeds before the offset and the column is in bytes, both taken
    // from the boundary to the left.
    const TextPoint point{count_occurrences(text.substr(0, left), "\n"), left - line.start};
    EXPECT_EQ(rope.offset_to_point(offset), point);
    // A column that falls inside a character goes back to its start, and one past the line stops
    // at the line's end.
    EXPECT_EQ(rope.point_to_offset({point.row, offset - line.start}), left);
    EXPECT_EQ(rope.point_to_offset({point.row, SIZE_MAX}), line.end);
    EXPECT_EQ(rope.slice_line(point.row), slice(text, line));

    // Character indexes round up where points and UTF-16 offsets round down. For offset 1 inside a
    // leading "😀", the index is 1 and leads back to 4, while the UTF-16 offset is 0 and leads back
    // to 0.
    const size_t chars = utf8::to_utf32(text.substr(0, right)).size();
    const Utf16 units{utf8::to_utf16(text.substr(0, left)).size()};
    EXPECT_EQ(rope.offset_to_char_index(offset), chars);
    EXPECT_EQ(rope.char_index_to_offset(chars), right);
    EXPECT_EQ(rope.offset_to_utf16(offset), units);
    EXPECT_EQ(rope.utf16_to_offset(units), left);

    std::string scratch;
    EXPECT_EQ(rope.view(Range::sized(offset, 300), scratch), slice(text, Range::sized(offset, 300)));
}

TEST(Rope, AgreesWithAStringThroughRandomEdits) {
    std::mt19937 random;
    std::string text = random_text(random, 20'000);
    Rope rope(text);
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        // Every tenth edit spans thousands of bytes, others hundreds, and most just a few, as in
        // typing. The start may lie up to 8 bytes past the end of the text.
        const size_t scale = step % 10 == 0 ? 9'000 : step % 3 == 0 ? 400 : 3;
        const Range range = Range::sized(random() % (text.size() + 9), random() % (2 * scale));
        const std::string inserted = random_text(random, random() % scale);
        const Rope snapshot = rope;
        const std::string before = text;

        rope.replace(range, inserted);
        // The rope widens a range to whole characters, so the string must be edited from the
        // boundary before the start to the one after the end.
        const size_t start = utf8::floor_boundary(text, range.start);
        text.replace(start, utf8::ceil_boundary(text, range.end) - start, inserted);

        ASSERT_TRUE(rope.to_string() == text && rope == Rope(text) && snapshot == before);
        EXPECT_EQ(rope == snapshot, text == before);
        EXPECT_EQ(rope.lines_len(), count_occurrences(text, "\n") + 1);
        // The last offset is where one piece ends, so that a lookup there has to settle which side
        // it belongs to.
        for (const size_t offset : {range.start, random() % (text.size() + 1), rope.chunk_at(start).end()})
            expect_same_answers(rope, text, offset);
    }
}

// Many replacements at once: close together, so that several fall in one piece, side by side, as the matches
// of "a" in "aaa", or far apart, at the ends of the text and of its pieces, and over most of it.
TEST(Rope, MakesManyReplacementsAtOnceAsItMakesThemOneByOne) {
    std::mt19937 random;
    std::string text = random_text(random, 20'000);
    Rope rope(text);
    for (int step = 0; step < 200 && !HasFailure(); ++step) {
        const size_t gap = step % 7 == 0 ? 3'000 : step % 2 == 0 ? 300 : 4;
        std::vector<std::pair<Range, std::string>> wanted;
        // With 0 here the next range may begin right where the last one ended.
        const size_t least_gap = step % 3 == 1 ? 0 : 1;
        // The end of the text is included, so that an insertion there can occur.
        for (size_t at = step % 5 == 0 ? 0 : random() % gap; at <= text.size();
             at += least_gap + random() % gap) {
            at = utf8::ceil_boundary(text, at);
            const size_t size = random() % 3 == 0 ? 0 : random() % (step % 11 == 0 ? 900 : 6);
            const Range range{at, utf8::ceil_boundary(text, std::min(at + size, text.size()))};
            wanted.emplace_back(range, random_text(random, random() % 4));
            at = range.end;
        }
        const Rope snapshot = rope;
        const std::string before = text;
        std::vector<Rope::Replacement> replacements;
        for (const auto& [range, inserted] : wanted)
            replacements.push_back({range, inserted});
        rope.replace(replacements);
        // The ranges count in the text before all edits, so they are applied from the last, which
        // leaves the offsets of earlier ones valid. Two insertions at one offset keep their order,
        // as the earlier is put in front of the later.
        for (const auto& [range, inserted] : wanted | std::views::reverse)
            text.replace(range.start, range.size(), inserted);

        ASSERT_TRUE(rope.to_string() == text && rope == Rope(text) && snapshot == before) << step;
        EXPECT_EQ(rope.lines_len(), count_occurrences(text, "\n") + 1);
        for (const size_t offset : {size_t(0), random() % (text.size() + 1), text.size()})
            expect_same_answers(rope, text, offset);
    }
}

std::pair<size_t, size_t> common_ends_of(std::string_view a, std::string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    size_t prefix = 0;
    while (prefix < limit && a[prefix] == b[prefix])
        ++prefix;
    size_t suffix = 0;
    // The suffix takes only what the prefix left of the shorter text, so the two never overlap:
    // "aXa" and "aa" share 1 and 1, not 1 and 2.
    while (suffix < limit - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    return {prefix, suffix};
}

// Versions share pieces with the one they were edited from, which are passed unread; the bytes after them,
// and texts that share no piece, are compared as bytes.
TEST(Rope, TellsTheEndsThatTwoVersionsShare) {
    std::mt19937 random(7);
    std::string text = random_text(random, 30'000);
    Rope rope(text);
    for (int step = 0; step < 300 && !HasFailure(); ++step) {
        const Rope before = rope;
        const std::string was = text;
        // A few edits between the two versions, as between two pauses in typing, some of them undoing one.
        for (int edit = 0, edits = int(random() % 4); edit <= edits; ++edit) {
            const size_t scale = step % 7 == 0 ? 2'000 : 3;
            const Range range = Range::sized(random() % (text.size() + 1), random() % scale);
            // Such steps put in what the rope already reads there, so that a version can be edited
            // and still read alike.
            const bool same = step % 11 == 0;
            const std::string inserted = same ? rope.slice(range) : random_text(random, random() % scale);
            rope.replace(range, inserted);
            const size_t start = utf8::floor_boundary(text, range.start);
            text.replace(start, utf8::ceil_boundary(text, range.end) - start, inserted);
        }
        ASSERT_EQ(rope.to_string(), text);
        EXPECT_EQ(Rope::common_ends(before, rope), common_ends_of(was, text)) << step;
        EXPECT_EQ(Rope::common_ends(rope, before), common_ends_of(text, was)) << step;
        EXPECT_EQ(Rope::common_ends(Rope(was), rope), common_ends_of(was, text)) << step;
    }
    // For equal texts the prefix takes everything and leaves the suffix 0.
    const auto alike = std::pair{text.size(), size_t{0}};
    EXPECT_EQ(Rope::common_ends(rope, rope), alike);
    EXPECT_EQ(Rope::common_ends(Rope(), rope), (std::pair<size_t, size_t>{0, 0}));
    EXPECT_EQ(Rope::common_ends(Rope("aXa"), Rope("aa")), (std::pair<size_t, size_t>{1, 1}));
}

// Offsets close together are found within a piece, others pieces apart, some inside a character, past the end
// or on a line whose start lies pieces back; each must be where a lookup of its own puts it.
TEST(Rope, FindsManyAscendingPointsInOneWalkAsItFindsEachAlone) {
    std::mt19937 random(11);
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        std::string text = random_text(random, 6'000);
        if (round % 3 == 0)
            text.replace(2'000, 3'000, std::string(3'000, 'a'));  // One line over several pieces.
        Rope rope(text);
        rope.replace(Range::sized(random() % text.size(), 50), "x\ny");  // Pieces of uneven sizes.
        const size_t spread = round % 4 == 0 ? 4 : round % 4 == 1 ? 60 : 3'000;
        std::vector<size_t> offsets;
        // A step of 0 repeats an offset, and the last ones may lie up to 2 bytes past the end.
        for (size_t offset = random() % spread; offset < rope.size() + 3; offset += random() % spread) {
            offsets.push_back(offset);
            if (random() % 5 == 0)
                offsets.push_back(offset);
        }
        std::vector<TextPoint> alone;
        for (const size_t offset : offsets)
            alone.push_back(rope.offset_to_point(offset));
        EXPECT_EQ(rope.offsets_to_points(offsets), alone) << round;
    }
    EXPECT_EQ(Rope().offsets_to_points(std::vector<size_t>{0, 1}), (std::vector<TextPoint>{{0, 0}, {0, 0}}));
    // Out of order, a point is still right, if looked up alone.
    EXPECT_EQ(Rope("ab\ncd").offsets_to_points(std::vector<size_t>{4, 1}),
              (std::vector<TextPoint>{{1, 1}, {0, 1}}));
}

TEST(Rope, AnswersAtAndPastTheEnds) {
    for (const std::string_view text : {"", "\n", "ab\r\ncd", "😀a\n"}) {
        const Rope rope(text);
        for (size_t offset = 0; offset < text.size() + 2; ++offset)
            expect_same_answers(rope, text, offset);
        // A row past the last one gives an empty range at the end of the text.
        EXPECT_EQ(rope.line_range(SIZE_MAX), Range::at(text.size()));
        EXPECT_EQ(rope.utf16_to_offset(Utf16{SIZE_MAX}), text.size());
    }
    // Unit 1 lies between the two halves of the emoji's surrogate pair, so it goes back to the
    // start of the character.
    EXPECT_EQ(Rope("😀a").utf16_to_offset(Utf16{1}), 0u);
    EXPECT_NE(Rope("ab"), Rope("ac"));
}

TEST(Rope, KeepsItsChunksLargeAndItsBytesIntact) {
    Rope rope(repeat("x", 20'000));
    // Each round erases 190 bytes and steps over 10, so 100 rounds leave 1,000 of the 20,000
    // bytes. Remnants that were never merged would far exceed the pieces allowed below.
    for (size_t offset = 0; offset < rope.size(); offset += 10)
        rope.erase(Range::sized(offset, 190));
    EXPECT_LE(rope.chunks({0, rope.size()}).size(), 6u);

    // Continuation bytes alone offer no character boundary at which to divide the text, yet each
    // byte must come back.
    const std::string not_utf8(5'000, '\x80');
    EXPECT_EQ(Rope(not_utf8).to_string(), not_utf8);
}

TEST(Rope, ASnapshotIsReadWhileTheOriginalChanges) {
    const std::string text = repeat("line\n", 10'000);
    Rope rope(text);
    // The thread has its own copy of the rope and only refers to `text`, which is not modified.
    // Being declared last, it is joined before `text` and `rope` are destroyed.
    const std::jthread reader([&text, snapshot = rope] {
        for (int round = 0; round < 100; ++round)
            EXPECT_TRUE(snapshot == text);
    });
    for (size_t offset = 0; offset < text.size(); offset += 100)
        rope.insert(offset, "é");
}

TEST(Rope, AVersionIsFlattenedOnceWhileItsTextIsHeld) {
    Rope rope(repeat("line\n", 10'000));
    const Rope snapshot = rope;
    auto text = flat_text(rope);
    EXPECT_EQ(*text, rope.to_string());
    // Compares the pointers, not the strings: an unedited copy is the same version and must give
    // the same flattened object.
    EXPECT_EQ(flat_text(snapshot), text);

    rope.insert(5, "new ");
    const auto edited = flat_text(rope);
    EXPECT_EQ(*edited, snapshot.to_string().insert(5, "new "));
    // The version before is still shared while it is held, beside the new one.
    EXPECT_EQ(flat_text(snapshot), text);
    EXPECT_EQ(flat_text(rope), edited);

    // A rope that reads the same but was built apart is another version, of the same text.
    EXPECT_EQ(*flat_text(Rope(*text)), *text);
    // Watches the string without holding it. Once `text` lets go it must be gone, so neither rope
    // may keep it alive, and asking again has to build the same text anew.
    const std::weak_ptr<const std::string> dropped = text;
    const std::string was = *text;
    text.reset();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(*flat_text(snapshot), was);
}

}  // namespace
}  // namespace quorbin
