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
        // Right after a control word a replacement keeps out of its name, as typed text does.
        {"We use \\LaTeX. Then \\TeX.", ".", "s", "We use \\LaTeX s Then \\TeX s", {}},
        {"We use \\LaTeX. Then", ".", " and", "We use \\LaTeX{} and Then", {}},
        // The text of a footnote is held to the rules of the prose, as it shows opened, though it shows
        // closed.
        {"A\\footnote{Very \\textbf{bold}.} and \\textbf{b}.", "\\textbf", "x", "nothing", {3, 3}},
        // A match that holds a styled stretch whole, as the find bar's hit over all its shown text does,
        // replaces it with its markup: nothing is left unbalanced.
        {"See \\textbf{ki}t here.", "\\textbf{ki}t", "X", "See X here.", {}},
        {"A phrase a \\textbf{kit} b.", "a \\textbf{kit} b", "Y", "A phrase Y.", {}},
        {"A\\footnote{Very \\textbf{bold}.} bold.",
         "bold",
         "dark",
         "A\\footnote{Very \\textbf{dark}.} dark.",
         {}},
    };
    for (const auto& [text, needle, by, expected, left] : cases) {
        const auto [result, reasons] = replace_all_of(text, needle, by);
        EXPECT_EQ(result, expected) << text;
        EXPECT_EQ(reasons, left) << text;
    }
}

TEST(Replace, OneMatchReadsTheChunksAroundIt) {
    // Far into a long text, after a key typed above keeps the text after it apart, Replace reads the chunks
    // around its match and makes the edit that it makes on the match's text alone.
    std::string filler;
    for (int n = 0; n < 3000; ++n)
        filler += "Filler paragraph " + std::to_string(n) + " with words.\n\n";
    struct Case {
        std::string_view core;
        std::string_view needle;
        std::string_view by;
        /// A match in a `\verb` and one that cuts a command go through rules that read the whole text.
        bool counted = true;
    } cases[] = {
        {"Cost 5 and 5.\n", "5", "50%"},
        {"A \\emph{word} or \\ref{sec:a}.\n", "word", "w_1"},
        {"See \\verb|ab| and ab.\n", "ab", "|", false},
        {"A \\textbf{bold} word.\n", "bold} w", "x", false},
    };
    for (const Case& place : cases) {
        const std::string core(place.core);
        projection::Projection alone;
        alone.sync(1, [&] { return core; }, projection::At{0}, projection::At{0}, false);
        const Range in_core = Range::sized(core.find(place.needle), place.needle.size());
        const Replaced expected = replace_each(alone, std::span(&in_core, 1), place.by);

        std::string text = filler + core + "\n" + filler;
        projection::Projection projection;
        projection.sync(1, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        const std::size_t above = text.find("Filler paragraph 100 ") + 3;
        projection.sync(
            2, [&] { return projection::SourceEdit(projection::At{above}, projection::At{above}, "k"); },
            projection::At{above + 1}, projection::At{above + 1}, false);
        text.insert(above, "k");
        const Range match = Range::sized(filler.size() + 1 + in_core.start, in_core.size());
        const std::size_t moved = projection.moved_bytes();
        const Replaced replaced = replace_each(projection, std::span(&match, 1), place.by);
        if (place.counted)
            EXPECT_LE(projection.moved_bytes() - moved, 4096u) << place.core;
        EXPECT_EQ(replaced.left, expected.left) << place.core;
        ASSERT_EQ(replaced.edit.has_value(), expected.edit.has_value()) << place.core;
        if (expected.edit)
            EXPECT_EQ(*replaced.edit, expected.edit->from(filler.size() + 1)) << place.core;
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
