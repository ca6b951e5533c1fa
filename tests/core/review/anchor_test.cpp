/*
 * Checks how a comment stays on its passage while the text around and inside it changes. An anchor
 * captures the passage with its surroundings; it is then found again by exact search, by carrying
 * its range over from the text it was made on, or by approximate search. The tests go from the
 * parts, words and context, to the whole, and end with the line and word comparison that carries
 * ranges from an old text to a new one. Most texts are put together from the few sentences below.
 */
#include "core/review/anchor.h"
#include "core/review/approximate.h"
#include "core/review/remap.h"
#include "core/review/words.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <random>

namespace quorbin::core::review {
namespace {

const std::string opening = "Earlier work has measured only the slow modes of such systems. ";
const std::string sentence = "We show that the bound holds in general.";
// One word differs from the sentence above, by another of the same length, so an exact search
// fails while the size of the range stays the same.
const std::string reworded = "We show that the limit holds in general.";
const std::string closing = " Nothing else is needed for any result of this chapter.";
const std::string filler = "\nLorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.\n";

// The part has to occur in the text, and its first occurrence is taken.
Range find(std::string_view text, std::string_view part) {
    return Range::sized(text.find(part), part.size());
}

Anchor anchor_on(std::string_view text, std::string_view part) {
    return Anchor::capture(text, find(text, part)).value();
}

std::string shown(std::string_view text, std::optional<Range> range) {
    return std::string(range ? slice(text, *range) : "nothing");
}

TEST(Words, AreProseEvenWhenTheRangeBeginsInsideMarkup) {
    std::string_view text = "\\section{Intro} (it's)~50\\% off\\\\line % hidden note\n日本x";
    // The words from the first occurrence of a part to the end of the text. The comments are
    // worked out on the whole text, so a range that begins inside one, as at "note", still knows
    // it.
    auto from = [&](std::string_view part) {
        return join(
            words_in(text, {text.find(part), text.size()}, Comments::of(text, Range::at(text.size()))), "|");
    };
    EXPECT_EQ(from("\\section"), "Intro|it's|50|off|line|日|本|x");
    EXPECT_EQ(from("tion"), "Intro|it's|50|off|line|日|本|x");
    // The percent sign here is escaped by the backslash just before the range, so it begins no
    // comment and "off" is kept.
    EXPECT_EQ(from("% off"), "off|line|日|本|x");
    EXPECT_EQ(from("ine"), "ine|日|本|x");
    EXPECT_EQ(from("note"), "日|本|x");
}

TEST(Anchor, CapturesContextAcrossLineEndsAndLongComments) {
    auto comment = "%" + repeat(" remark", 200) + "\n";
    auto anchor = anchor_on("a b c d e f g h i" + comment + "HERE" + comment + "j k", "HERE");
    // Eight words are kept on each side, which leaves out the "a". The 200 words of the comment in
    // between are not counted.
    EXPECT_EQ(join(anchor.words->before, ""), "bcdefghi");
    EXPECT_EQ(join(anchor.words->after, ""), "jk");

    auto crlf = anchor_on(repeat("é\r\n", 40) + "HERE" + repeat("é\r\n", 40), "HERE");
    // Sixteen repeats of three characters, 48 characters or 64 bytes, with neither an é nor a line
    // end cut in half.
    EXPECT_EQ(crlf.prefix, repeat("é\r\n", 16));
    EXPECT_EQ(crlf.suffix, repeat("é\r\n", 16));
    // In "éa" the é takes bytes 0 and 1. The ranges are empty, cut the é, pass the end and run
    // backwards, in that order.
    for (Range range : {Range{2, 2}, Range{0, 1}, Range{2, 4}, Range{3, 2}})
        EXPECT_FALSE(Anchor::capture("éa", range)) << range;
    EXPECT_EQ(line_of("a\nb\n", 99), 3);
}

TEST(Anchor, ChoosesAnOccurrenceByContextAndThenByDistance) {
    auto anchor = anchor_on("one X two", "X");
    // The X at 4 is exactly where the anchor was made, but the one at 12 has the same
    // surroundings, and that counts for more.
    EXPECT_EQ(anchor.exact_in("....X.. one X two"), Range(12, 13));
    EXPECT_EQ(anchor.exact_in("...X..X"), Range(3, 4));
    // Both are one away from the old offset 4, and the later one wins.
    EXPECT_EQ(anchor.exact_in("...X.X"), Range(5, 6));
    // A detached anchor comes back only where its whole context does; here the first letter of
    // "one" is missing.
    EXPECT_EQ(anchor.as_detached().exact_in("ne X two"), std::nullopt);
    EXPECT_EQ(anchor.as_detached().exact_in("X one X two"), Range(6, 7));
    anchor.exact.clear();
    EXPECT_EQ(anchor.place("one  two"), std::nullopt);
}

TEST(Anchor, IsCarriedOverFromItsBaseBeforeItIsGuessed) {
    auto base = std::make_shared<const std::string>(opening + sentence + closing);
    auto anchor = anchor_on(*base, sentence);
    auto text = filler + opening + reworded + closing;
    auto range = find(text, reworded);
    EXPECT_EQ(anchor.place_from(text, [&] { return base; }), Placed(range, Placed::Kind::Exact));
    // Without the base text the same range is still found, but only as a guess, and it is marked
    // as one.
    EXPECT_EQ(anchor.place_from(text, [] { return nullptr; }), Placed(range, Placed::Kind::Fuzzy));
    EXPECT_EQ(anchor.as_detached().place_from(text, [&] { return base; }), std::nullopt);
}

TEST(Fuzzy, NeedsATextOfTellingButBoundedLength) {
    // 199 times ten characters and ten more make 2000, the longest text that is searched for; with
    // one more it is refused. At the short end five words are enough where four are not, and ten
    // kana where nine are not.
    auto longest = repeat("abcd efgh ", 199) + "0123456789";
    for (const auto& [exact, placed] :
         std::vector<std::pair<std::string, bool>>{{"green tables jump quietly", false},
                                                   {"green tables jump very quietly", true},
                                                   {"あいうえおかきくけ", false},
                                                   {"あいうえおかきくけこ", true},
                                                   {longest, true},
                                                   {longest + "x", false}}) {
        auto edited = exact;
        // The position is counted in characters, since byte 3 need not be the start of one in
        // other texts. The added letter rules out an exact match.
        edited.insert(utf8::char_to_offset(exact, 3), "z");
        const auto text = fmt::format("{}{}{}", opening, edited, closing);
        auto range = anchor_on(fmt::format("{}{}{}", opening, exact, closing), exact).fuzzy_in(text);
        EXPECT_EQ(shown(text, range), placed ? edited : "nothing");
    }
}

TEST(Fuzzy, RefusesWhenInDoubt) {
    auto anchor = anchor_on(opening + sentence + closing, sentence);
    auto edited = opening + reworded + closing;
    // In each case a similar sentence is there to be found, but a second candidate, strange
    // surroundings or the distance makes it doubtful. No place is better than a wrong one.
    std::pair<const char*, std::string> cases[] = {
        {"two confirmed copies", edited + filler + edited},
        {"a rival as near", edited + filler + reworded + filler},
        {"other surroundings", filler + reworded + filler},
        {"deleted, with a near copy", opening + closing + filler + edited},
        {"deleted with a neighbour", opening + replace_first(closing, "Nothing", "") + filler + edited},
        {"too far away", repeat(filler, 1800) + edited},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(anchor.fuzzy_in(text), std::nullopt) << name;
    // The filler is 74 bytes long, so 1,700 of them put the sentence about 125,800 bytes further
    // on, and the 1,800 above about 133,200. The limit lies between the two.
    EXPECT_TRUE(anchor.fuzzy_in(repeat(filler, 1700) + edited));

    // This anchor has nothing before it. The start of the new text fits that; a place with other
    // text in front does not, even with the same words after it.
    auto first = anchor_on(sentence + closing, sentence);
    EXPECT_TRUE(first.fuzzy_in(reworded + closing));
    EXPECT_FALSE(first.fuzzy_in(closing + filler + reworded + closing));
}

TEST(Fuzzy, TrustsContextLessWithoutStoredWords) {
    auto anchor = anchor_on(opening + sentence + closing, sentence);
    auto text = opening + reworded + replace_first(closing, "else is", "more was");
    EXPECT_EQ(shown(text, anchor.fuzzy_in(text)), reworded);
    // Without the stored words, two changed words after the sentence are enough to refuse it,
    // while unchanged surroundings still do.
    anchor.words.reset();
    EXPECT_FALSE(anchor.fuzzy_in(text));
    EXPECT_TRUE(anchor.fuzzy_in(opening + reworded + closing));
}

TEST(Fuzzy, TheCutOffLosesNoMatch) {
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 random(1);
    auto noise = [&](size_t size) {
        WordList marks(size);
        std::ranges::generate(marks, [&] { return random() % 2 ? "+" : "-"; });
        return marks;
    };
    for (int round = 0; round < 200; ++round) {
        auto pattern = noise(12);
        auto text = noise(24);
        // The true answer by brute force: the pattern is measured against each of the 300
        // non-empty stretches of the 24 marks. Matching nothing would cost all 12 marks, hence the
        // start.
        size_t best = pattern.size();
        for (size_t start = 0; start < text.size(); ++start) {
            for (size_t size = 1; start + size <= text.size(); ++size)
                best = std::min(best, fuzzy::distance(pattern, std::span(text).subspan(start, size)));
        }
        // One more than the limit of 3 stands for no match. The best distance is capped at 4 below
        // in the same way, so both sides agree when nothing is near enough.
        size_t found = 4;
        for (auto [range, distance] : fuzzy::search(join(text, ""), utf8::to_utf32(join(pattern, "")), 3)) {
            // Each mark is a single byte, so the offsets found in the joined text are also indexes
            // into the list.
            EXPECT_EQ(distance, fuzzy::distance(pattern, std::span(text).subspan(range.start, range.size())));
            found = std::min(found, distance);
        }
        EXPECT_EQ(found, std::min<size_t>(best, 4));
    }
}

TEST(Remap, CarriesWhatMostlySurvived) {
    std::string_view old_text = "one two\nthree four five\nsix é\n";
    struct Case {
        std::string_view part, new_text, expected;
    };
    // A range that ends inside a replaced word grows to the whole new word, as "three fo" does to
    // "three 4444". With two of three words replaced, or the line gone, there is nothing left to
    // carry.
    for (auto [part, new_text, expected] : std::initializer_list<Case>{
             {"three", "one two\nnew three four five\nsix é\n", "three"},
             {"two\nthree", "one two\r\nthree four five\r\nsix é\r\n", "two\r\nthree"},
             {"three fo", "1 two\nthree 4444 five\n6 é\n", "three 4444"},
             {"three four five", "one two\n3 4 five\nsix é\n", "nothing"},
             {"four", "one two\nsix é\n", "nothing"},
             {"six é", "one two\nthree four five\nsix è\n", "six è"},
             {"\n", "1 two\nthree", "\n"}}) {
        EXPECT_EQ(shown(new_text, Remap(old_text, new_text).range(find(old_text, part))), expected);
    }
    Remap remap("ab cd", "ab new cd!");
    EXPECT_EQ(remap.offset(1), 1);
    // An offset past the end becomes the end of the new text, ten bytes long. A range past the
    // end, further down, is refused instead.
    EXPECT_EQ(remap.offset(99), 10);
    // The offset lies just where the X was inserted and ends up after it.
    EXPECT_EQ(Remap("ab", "aXb").offset(1), 2);
    EXPECT_EQ(remap.range({3, 6}), std::nullopt);
}

TEST(Remap, FollowsALineMovedPastAnotherAndEdited) {
    struct Case {
        std::string_view old_text, part, new_text, expected;
    };
    // The first two cases swap a line with its neighbour and also add words to it, so the line has
    // to be recognised in its new place. The last two change only the white space between words,
    // even across a line end.
    for (auto [old_text, part, new_text, expected] : std::initializer_list<Case>{
             {"a\r\nfinite f for\r\ndense $x$ $f$ smooth map\r\nz\r\n", "dense $x$ $f$ smooth map",
              "a\r\ndense NEW $x$ $f$ smooth map\r\nfinite f for\r\nz\r\n", "dense NEW $x$ $f$ smooth map"},
             {"Let\nthe next line.\nlower $T$ equation $p=6$.\nEnd.\n", "lower $T$ equation $p=6$.",
              "Let\nlower A-TOUCH $T$ equation $p=6$.\nthe next B-EDIT line.\nEnd.\n",
              "lower A-TOUCH $T$ equation $p=6$."},
             {"one  two\tthree\n", "two", "one two three four\n", "two"},
             {"x a b c y\n", "a b c", "x a  b\n\nc y\n", "a  b\n\nc"}}) {
        EXPECT_EQ(shown(new_text, Remap(old_text, new_text).range(find(old_text, part))), expected) << part;
    }
}

}  // namespace
}  // namespace quorbin::core::review
