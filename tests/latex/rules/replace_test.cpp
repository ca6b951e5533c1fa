#include "latex/rules/replace.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::replace {
namespace {

/// Replaces every occurrence of `needle` in `text`.
std::pair<std::string, std::vector<Reason>> replace_all_of(std::string text, std::string_view needle,
                                                           std::string_view by) {
    projection::Projection projection;
    projection.sync(1, [&] { return text; }, latex::projection::At{0}, latex::projection::At{0}, false);
    std::vector<Range> matches;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        matches.push_back(Range::sized(at, needle.size()));
    const Replaced replaced = replace_each(projection, matches, by);
    return {replaced.edit ? after(text, *replaced.edit) : "nothing", replaced.left};
}

TEST(Replace, ReplacesWhatIsSafeAndSaysWhatWasLeft) {
    struct Case {
        const char* text;
        const char* needle;
        const char* by;
        const char* expected;
        std::vector<Reason> left;
    } cases[] = {
        {"Cost 5 and 5.", "5", "50%", "Cost 50\\% and 50\\%.", {}},
        // In a text cell `_` and `^` are escaped as in prose, and `%` by the cell rules.
        {"A.\n\n\\begin{tabular}{cc}\nx & y \\\\\n\\end{tabular}\n",
         "x",
         "a_b%",
         "A.\n\n\\begin{tabular}{cc}\na\\_b\\% & y \\\\\n\\end{tabular}\n",
         {}},
        {"A.\n\n\\begin{tabular}{cc}\nx & y \\\\\n\\end{tabular}\n", "x", "a&b", "nothing", {2}},
        {"A.\n\n\\begin{tabular}{cc}\nx & y \\\\\n\\end{tabular}\n", "x & y", "z", "nothing", {2}},
        // Two matches in one `\verb` whose delimiter must change: the second is left, the rest replaced.
        {"See \\verb|ab ab| and ab.", "ab", "|", "See \\verb+| ab+ and |.", {4}},
    };
    for (const auto& [text, needle, by, expected, left] : cases) {
        const auto [result, reasons] = replace_all_of(text, needle, by);
        EXPECT_EQ(result, expected) << text;
        EXPECT_EQ(reasons, left) << text;
    }
}

TEST(Replace, TheTitleTakesOnlyPlainText) {
    std::string text = "\\documentclass{article}\n\\title{Old title}\n\\begin{document}\n\\maketitle\n"
                       "Text.\n\\end{document}\n";
    projection::Projection projection;
    // With the caret in the body the preamble shows as the title block, not as its source.
    const std::size_t body = text.find("Text.");
    projection.sync(1, [&] { return text; }, latex::projection::At{body}, latex::projection::At{body}, false);
    const std::vector<Range> matches{Range::sized(text.find("Old"), 3)};
    struct Case {
        const char* by;
        bool replaced;
    } cases[] = {{"New", true}, {"N&w", false}, {"N\u0085w", false}, {"N\tw", false}};
    for (const auto& [by, replaced] : cases) {
        const Replaced result = replace_each(projection, matches, by);
        EXPECT_EQ(result.edit.has_value(), replaced) << by;
        EXPECT_EQ(result.left, replaced ? std::vector<Reason>{} : std::vector<Reason>{1}) << by;
    }
}

TEST(Replace, Messages) {
    EXPECT_EQ(left_message({}), std::nullopt);
    const std::vector<Reason> one{2};
    EXPECT_EQ(left_message(one),
              "This match was left as it is. Replacing there would break a table's cells, rows or "
              "columns.");
    const std::vector<Reason> three{0, 0, 2};
    EXPECT_EQ(
        left_message(three),
        "3 of the matches were left as they are. Replace leaves formulas, picture file names, labels and "
        "citations, and the text of macros and symbols alone. Replacing there would break a table's cells, "
        "rows or columns.");
}

}  // namespace
}  // namespace quorbin::latex::rules::replace
