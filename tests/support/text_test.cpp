/*
 * Tests the helpers for text and numbers, mostly on inputs at the edge of what they take: offsets
 * that would overflow, malformed UTF-8, characters that share bytes, and numbers just out of
 * range. The tests share no state, and most compare a result with a literal. Unless a type such as
 * Utf16 says otherwise, positions are byte offsets, so a character beyond ASCII takes up several.
 */
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/range.h"
#include "support/shared_string.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorbin {
namespace {

using Views = std::vector<std::string_view>;

TEST(Offsets, SaturateAndNeverLeaveTheText) {
    // PTRDIFF_MIN has no positive counterpart, so negating it to subtract its size would overflow.
    EXPECT_EQ(offset_by(3, PTRDIFF_MIN), 0u);
    // Plain addition would wrap round to 3.
    EXPECT_EQ(offset_by(SIZE_MAX - 1, 5), SIZE_MAX);
    EXPECT_EQ(saturating_cast<uint8_t>(-1), 0);
    // This float is 2^31, one more than an int holds. A plain cast of it, or of NaN to an integer,
    // is undefined behaviour.
    EXPECT_EQ(saturating_cast<int>(2147483648.0f), INT32_MAX);
    EXPECT_EQ(saturating_cast<size_t>(NAN), 0u);
    EXPECT_EQ((Range{1, 2}.clamped_to({5, 9})), Range::at(5));
    // Start plus length would wrap to 0 here; the range has to reach to the end instead.
    EXPECT_EQ(slice("abc", Range::sized(1, SIZE_MAX)), "bc");
    EXPECT_EQ(slice("abc", {2, 1}), "");
    EXPECT_EQ(slice_from("abc", 7), "");
}

TEST(Utf8, ReplacesEachMalformedSequenceOnce) {
    // A sequence cut short counts as one error, so e2 82 gives one mark and the z after it stays.
    // Bytes that can't begin or continue a character there count singly: an encoded surrogate (ed
    // a0 80) gives three marks, and a value above U+10FFFF (f4 90 80 80) gives four. The last text
    // is valid although it contains the mark itself.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"eight by\xe2\x82z", "eight by�z"}, {"\xc0\xaf", "��"},           {"\xed\xa0\x80", "���"},
        {"\xf4\x90\x80\x80", "����"},        {"é\x80\xf0\x9f\x98", "é��"}, {"a€😀�", "a€😀�"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(utf8::is_valid(bytes), bytes == text) << text;
        EXPECT_EQ(utf8::decode_lossy(bytes), text);
        EXPECT_EQ(utf8::from_utf32(utf8::to_utf32(bytes)), text);

        std::u32string backwards;
        // Starts past the end of the text, and the comma makes the lambda return true, so the walk
        // reaches the start. Read backwards, malformed bytes must group as they do forwards.
        utf8::skip_back_while(bytes, 99, [&](char32_t c) { return backwards.insert(0, 1, c), true; });
        EXPECT_EQ(utf8::from_utf32(backwards), text);
    }
}

TEST(Utf8, ConvertsPositionsAndUtf16) {
    // In bytes the characters start at 0, 1, 4 and 8; in UTF-16 units at 0, 1, 2 and 4, as the
    // emoji takes two. Offset 6 and unit 3 both lie inside the emoji and go back to its start.
    const std::string_view text = "a€😀b";
    EXPECT_EQ(utf8::to_utf16(text), u"a€😀b");
    EXPECT_EQ(utf8::from_utf16(u"😀\xd800z"), "😀�z");
    EXPECT_EQ(utf8::offset_to_utf16(text, 6), Utf16{2});
    EXPECT_EQ(utf8::utf16_to_offset(text, Utf16{3}), 4u);
    const utf8::Lengths lengths = utf8::lengths(text);
    EXPECT_EQ(lengths.chars, 4u);
    EXPECT_EQ(lengths.utf16, Utf16{5});
    EXPECT_EQ(utf8::next_boundary(text, 1), 4u);
    EXPECT_EQ(utf8::previous_boundary(text, 8), 4u);
    EXPECT_EQ(utf8::last_chars(text, 2), "😀b");
    // The limit counts the characters kept; the ellipsis comes on top.
    EXPECT_EQ(ellipsize(text, 2), "a€…");
    EXPECT_EQ(ellipsize(text, 4), text);
}

TEST(Unicode, MapsCaseInFullAndNormalizes) {
    EXPECT_EQ(unicode::to_upper("Straße ǆ"), "STRASSE Ǆ");
    // The sigma that ends the word becomes ς and not σ, so a letter can't be lowered without its
    // neighbours.
    EXPECT_EQ(unicode::to_lower("ΟΔΟΣ I"), "οδος i");
    EXPECT_EQ(unicode::fold_case("Maß"), "mass");
    EXPECT_EQ(unicode::capitalize("été"), "Été");
    EXPECT_EQ(unicode::normalize("e\u0301ﬁ", unicode::NormalForm::Nfc), "éﬁ");
    // The compatibility form also takes the ligature apart, which the form above leaves whole.
    EXPECT_EQ(unicode::normalize("éﬁ", unicode::NormalForm::Nfkd), "e\u0301fi");
    EXPECT_EQ(ascii::to_lower("ÉA"), "Éa");
    // The match at 1 lies before the start given, and the result counts from the beginning of the
    // text, not from that start.
    EXPECT_EQ(ascii::find_ignoring_case("a.TEX.tEx", ".tex", 2), 5u);
}

/// Read eight bytes at a time, a run ends at its first byte beyond ASCII wherever that lies among them.
TEST(Ascii, ARunEndsAtItsFirstByteBeyondASCII) {
    const std::string text = "0123456789abcdef";
    for (size_t other = 0; other <= text.size(); ++other) {
        // ASCII follows the é again, so a run that misses it would go on to a later end.
        const std::string mixed = text.substr(0, other) + "é" + text;
        for (size_t from = 0; from <= other; ++from)
            EXPECT_EQ(ascii::end_of_ascii(mixed, from), other) << other << " from " << from;
    }
    EXPECT_EQ(ascii::end_of_ascii(text, 3), text.size());
    EXPECT_EQ(ascii::end_of_ascii(""), 0U);
}

TEST(Strings, SplitsAndTrims) {
    EXPECT_EQ(trim("\u00a0\v à\u3000\n"), "à");
    // The dash and the curly quotes all begin with the bytes e2 80. Trimming by bytes instead of
    // characters would cut into the dash.
    EXPECT_EQ(trim("“{–}”", "{}“”"), "–");
    EXPECT_EQ(split(",a,,", ','), (Views{"", "a", "", ""}));
    EXPECT_EQ(split_trimmed(" a, ,b c,", ','), (Views{"a", "b c"}));
    EXPECT_EQ(collapse_whitespace(" a\u00a0\n b "), "a b");
    // Unicode's white space makes a text blank; the ASCII test takes only spaces and tabs.
    EXPECT_TRUE(is_blank("\u00a0\n\u3000"));
    EXPECT_TRUE(ascii::all_blank(" \t"));
    EXPECT_FALSE(ascii::all_blank(" \t\n"));
    EXPECT_EQ(rsplit_once("a::b::c", "::"), StringHalves("a::b", "c"));
    EXPECT_EQ(lines("a\r\n\nb\rc\r"), (Views{"a", "", "b\rc\r"}));
    EXPECT_EQ(lines_with_ends("a\r\n\n"), (Views{"a\r\n", "\n"}));
    // Matches don't overlap, and what was put in is not searched again: aa, aa and a lone a give
    // three.
    EXPECT_EQ(replace_all("aaaaa", "aa", "a"), "aaa");
    EXPECT_EQ(replace_all("ab", "", "-"), "ab");
}

TEST(Strings, OneLineShowsEveryLineBreakAndKeepsTheRest) {
    EXPECT_EQ(one_line("a\nb\r\nc\u2028d\u0085e\ff"), "a⏎b⏎c⏎d⏎e⏎f");
    // A carriage return and the line feed right after it make one break, so these five characters
    // are \r, \r\n, \n and \r.
    EXPECT_EQ(one_line("\r\r\n\n\r"), "⏎⏎⏎⏎");
    EXPECT_EQ(one_line("\té€ 😀"), "\té€ 😀");
    EXPECT_EQ(one_line(""), "");
}

TEST(Strings, CommonAffixesHoldWholeCharacters) {
    const std::string padding(700, 'x');
    // é is c3 a9 and è is c3 a8, so 701 bytes agree, but the last of them is half a character. In
    // the next case é and © share their final byte a9.
    EXPECT_EQ(common_prefix_size(padding + "é", padding + "è"), 700u);
    EXPECT_EQ(common_suffix_size("é" + padding, "©" + padding), 700u);
    EXPECT_EQ(common_suffix_size("b", "ab"), 1u);
}

TEST(SharedString, SharesItsBytesAndComparesByThem) {
    const SharedString text = std::string("title");
    EXPECT_EQ(SharedString(text).data(), text.data());
    EXPECT_EQ(text, SharedString("title"));
    EXPECT_LT("abc", text);
    EXPECT_EQ(SharedString(""), SharedString());
}

TEST(Numbers, ReadsOnlyWholeTextsThatFit) {
    EXPECT_EQ(parse_integer<int8_t>("+127"), 127);
    EXPECT_EQ(parse_integer<int>("-fF", 16), -255);
    for (const char* text : {"", "+", "+-1", "++1", "-1", "256", " 1", "1 ", "1.0"})
        EXPECT_EQ(parse_integer<uint8_t>(text), std::nullopt) << text;

    EXPECT_EQ(parse_double("+.5e1"), 5.0);
    EXPECT_EQ(parse_float("-2."), -2.0f);
    // The C library's strtod would read inf, nan and 0x1, and would turn 1e999 into infinity; here
    // they are no numbers.
    for (const char* text : {"", ".", "1,5", "1e", "1e999", "inf", "nan", "0x1"})
        EXPECT_EQ(parse_double(text), std::nullopt) << text;
}

TEST(Numbers, WritesNoNeedlessDigits) {
    // Widened to double first, this float would show as 0.10000000149011612.
    EXPECT_EQ(format_number(0.1f), "0.1");
    EXPECT_EQ(format_number(1e-7), "0.0000001");
    // Rounds to 100.00 and drops the zeros after the point. The next case has no point, and there
    // the zeros belong to the number and must stay.
    EXPECT_EQ(format_decimal(99.999, 2), "100");
    EXPECT_EQ(format_decimal(100, 0), "100");
    // Rounding leaves a negative zero, whose sign must go too.
    EXPECT_EQ(format_decimal(-0.001, 2), "0");
    EXPECT_EQ(format_thousands(1'234'567), "1,234,567");
}

TEST(Numbers, CountedTakesThePluralForEveryCountButOne) {
    EXPECT_EQ(counted(0, "file"), "0 files");
    EXPECT_EQ(counted(1, "file"), "1 file");
    EXPECT_EQ(counted(12, "unchanged line"), "12 unchanged lines");
    EXPECT_EQ(counted(1, "reply", "replies"), "1 reply");
    EXPECT_EQ(counted(2, "reply", "replies"), "2 replies");
}

}  // namespace
}  // namespace quorbin
