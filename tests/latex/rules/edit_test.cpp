/*
 * Checks the edit arithmetic by applying edits to short strings and comparing the resulting text
 * together with its selection, where a bar marks the caret and « » a selected span. Composition
 * takes its second edit in the coordinates of the already changed text, whereas merging takes
 * every range in the original text.
 */
#include "../editing/marked_text.h"
#include "latex/rules/edit.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules {
namespace {

using editing::outcome;

TEST(EditAlgebra, ThenComposesTwoEditsOnTheOriginalText) {
    // In the last case "++" shifts the text by two, so range 6 to 7 there is the original "e" at
    // 4.
    const std::string source = "abcdef";
    struct Case {
        Edit first;
        Edit second;
        std::string expected;
    } cases[] = {
        // The second edit inside the text of the first.
        {insert(2, 4, "XYZ"), insert(3, 4, "-"), "abX-|Zef"},
        // Wholly before the first: still one edit covering both.
        {insert(4, 5, "Q"), insert(0, 1, "_"), "_|bcdQf"},
        // After the first, reaching over unchanged text.
        {insert(1, 1, "++"), insert(6, 7, "!"), "a++bcd!|f"},
    };
    for (const auto& [first, second, expected] : cases) {
        const std::string between = after(source, first);
        // The second edit's offsets only make sense against the intermediate text, yet the joined
        // edit must apply to the source.
        const Edit joined = then(between, first, second);
        EXPECT_EQ(after(source, joined), after(between, second));
        EXPECT_EQ(outcome(source, joined), expected);
    }
}

TEST(EditAlgebra, MergeJoinsEditsInOrderAndDeclinesOverlaps) {
    const std::string source = "one two three";
    // Ranges may touch: the second starts at 3, where the first ends. The untouched "two " is
    // carried over.
    const std::vector<Edit> touching{insert(0, 3, "1"), insert(3, 4, "_"), insert(8, 13, "3")};
    EXPECT_EQ(outcome(source, merge(source, touching)), "1_two 3|");
    // The last edit's selection survives, shifted by earlier growth: 4 to 5 becomes 5 to 6 after
    // "<".
    const std::vector<Edit> selecting{insert(0, 0, "<"), Edit{"T", {4, 7}, {4, 5}}};
    EXPECT_EQ(outcome(source, merge(source, selecting)), "<one «T» three");
    const std::vector<Edit> overlapping{insert(0, 5, "x"), insert(4, 6, "y")};
    EXPECT_EQ(merge(source, overlapping), std::nullopt);
    const std::vector<Edit> reversed{insert(8, 9, "x"), insert(0, 1, "y")};
    EXPECT_EQ(merge(source, reversed), std::nullopt);
    EXPECT_EQ(merge(source, {}), std::nullopt);
}

TEST(EditAlgebra, PutInLandsTheTextAtTheRoomsCaret) {
    const std::string source = "First.\nSecond.";
    // The room makes a new paragraph after the first line; what the typed edit replaced is ignored.
    const Edit room{"\n\n", {6, 6}, Range::at(8)};
    EXPECT_EQ(outcome(source, put_in(source, room, insert(3, 5, "new"))), "First.\n\nnew|\nSecond.");
    // The selection moves with the text, from 0 to 2 to 8 to 10.
    EXPECT_EQ(outcome(source, put_in(source, room, Edit{"ab", {0, 0}, {0, 2}})), "First.\n\n«ab»\nSecond.");
}

TEST(EditAlgebra, FillRoomSeesTheRestOfTheCaretsLine) {
    const std::string source = "Text after\nnext";
    const Edit room{"", {4, 4}, Range::at(4)};
    std::string seen;
    const Edit filled = fill_room(source, room, [&](std::string_view rest) {
        seen = rest;
        return pasted_into_room("\\begin{itemize}\\end{itemize}", true, rest);
    });
    EXPECT_EQ(seen, " after");
    // Text remains after the caret, so a blank line is added to separate it; a rest of only
    // whitespace adds nothing.
    EXPECT_EQ(outcome(source, filled), "Text\\begin{itemize}\\end{itemize}\n\n| after\nnext");

    EXPECT_EQ(pasted_into_room("B", true, "  \t"), "B");
    EXPECT_EQ(pasted_into_room("B", false, "text"), "B");
}

TEST(EditAlgebra, TypesOverOnlyPlainOneLineTyping) {
    EXPECT_EQ(types_over(insert(3, 5, "ab"), "ab"), (Range{3, 5}));
    EXPECT_EQ(types_over(insert(3, 3, "a\n"), "a\n"), std::nullopt);
    EXPECT_EQ(types_over(insert(3, 3, "\\%"), "%"), std::nullopt);
    // Matching text is not enough: the edit must leave a caret, not a selection.
    EXPECT_EQ(types_over(Edit{"ab", {3, 3}, {3, 5}}, "ab"), std::nullopt);
}

TEST(RuleOutcome, HoldsOneOfThree) {
    EXPECT_TRUE(RuleOutcome::declined().is_declined());
    EXPECT_EQ(*RuleOutcome::refused("No.").refusal(), "No.");
    EXPECT_EQ(RuleOutcome::edit(insert(0, 0, "x")).as_edit()->text, "x");
}

}  // namespace
}  // namespace quorbin::latex::rules
