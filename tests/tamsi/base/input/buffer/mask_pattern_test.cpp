/*
 * Checks masks that format typed text, for a fixed digit pattern and for grouped numbers:
 * rewriting with the caret, judging texts, and turning shown text back into its value.
 */
#include "tamsi/base/input/buffer/mask_pattern.h"
#include "tamsi/base/input/marked_text.h"

#include <gtest/gtest.h>

namespace quorbin::tamsi::base::input {
namespace {

const MaskPattern date("99/99");
const MaskPattern money(NumberMask{',', 2});

TEST(MaskPattern, RewritesTheTextAndMovesTheCaretWithIt) {
    const struct {
        MaskPattern mask;
        std::string_view typed;
        std::string_view shown;
    } cases[] = {
        {date, "1234|", "12/34|"},
        {date, "12|", "12|"},
        {date, "|12/", "|12/"},
        {date, "1|/34", "1|3/4"},
        {date, "1x3|4", "1|"},
        {MaskPattern("(999)"), "12|", "(12|"},
        {money, "1234567.891|", "1,234,567.89|"},
        {money, "-1|234", "-1|,234"},
        {money, "1,2,3|,4", "1,23|4"},
        {money, "12.|", "12.|"},
        {MaskPattern(NumberMask{',', 0}), "12.5|", "12|"},
        {MaskPattern(NumberMask{}), "1234|", "1234|"},
    };
    for (const auto& [mask, typed, shown] : cases) {
        auto [text, cursor] = mask.mask_with_cursor(without_marks(typed), typed.find('|'));
        EXPECT_EQ(text.insert(cursor, "|"), shown);
    }
}

TEST(MaskPattern, JudgesTexts) {
    // Unfinished texts are valid, and so are texts without the separator.
    for (const char* text : {"", "12/34", "1234", "12/3"})
        EXPECT_TRUE(date.is_valid(text)) << text;
    for (const char* text : {"12/345", "1a", "１"})
        EXPECT_FALSE(date.is_valid(text)) << text;
    for (const char* text : {"-", "+1,2.", ".5"})
        EXPECT_TRUE(money.is_valid(text)) << text;
    for (const char* text : {"1.2.3", "1-", "--1", "1e3"})
        EXPECT_FALSE(money.is_valid(text)) << text;

    // Offset 2 holds the slash, yet a digit is accepted there, as the mask can fill in the slash
    // itself.
    EXPECT_TRUE(date.is_valid_at('5', 2));
    EXPECT_FALSE(date.is_valid_at('/', 1));
    EXPECT_FALSE(date.is_valid_at('5', 5));
}

TEST(MaskPattern, Unmasks) {
    EXPECT_EQ(date.unmask("12/34"), "1234");
    EXPECT_EQ(date.placeholder(), "__/__");
    // Trailing zeros go only after the point, and -.00 keeps one of them.
    const std::pair<const char*, const char*> numbers[] = {
        {"1,234.500", "1234.5"}, {"1,230.000", "1230"}, {"-.00", "-.0"}, {"12.", "12."}, {"1,200", "1200"}};
    for (const auto& [shown, value] : numbers)
        EXPECT_EQ(money.unmask(shown), value);
    EXPECT_EQ(normalize_number_input("−１２，３。４x"), "-12,3.4x");
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
