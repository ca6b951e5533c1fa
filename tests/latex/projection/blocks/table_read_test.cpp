/*
 * Checks the reader that turns the source of a tabular into rows, cells and rules, or refuses it
 * with a reason. The tests go from the parts to the whole: the column specification, the opening
 * line, merged cells and partial rules, then complete tables. Accepted input is compared through
 * its source ranges, which have to point at the exact text, and refused input through the kind or
 * wording of the refusal. Whatever the grid can't show faithfully should be refused rather than
 * read wrongly.
 */
#include "latex/projection/table/body.h"

#include <gtest/gtest.h>

namespace quorbin::latex::projection::table {
namespace {

using Kind = Unsupported::Kind;

// Folds both outcomes into one string, so accepted and refused tables can share a list of cases.
std::string outcome(std::string_view text) {
    const auto table = read(text);
    return table ? "read" : table.error().reason();
}

std::string_view between(std::string_view text, LocalRange range) {
    return local_slice(text, range);
}

TEST(TableSpec, ReadsColumnsAndTheirRules) {
    const struct {
        std::string_view spec;
        std::vector<Align> aligns;
        VerticalRules rules;
    } cases[] = {
        {"|l|c|r|", {Align::Left, Align::Center, Align::Right}, {1, 1, 1, 1}},
        {"||l", {Align::Left}, {2, 0}},
        {"p{3cm}X", {Align::Left, Align::Left}, {0, 0, 0}},
        {">{$}c<{$}l", {Align::Center, Align::Left}, {0, 0, 0}},
        {"l@{ -- }r", {Align::Left, Align::Right}, {0, 0, 0}},
    };
    for (const auto& one : cases) {
        const auto read = columns(one.spec, {Local{}, Local{one.spec.size()}});
        ASSERT_TRUE(read) << one.spec;
        std::vector<Align> aligns;
        for (const auto& column : read->columns) {
            aligns.push_back(column.align);
        }
        EXPECT_EQ(aligns, one.aligns) << one.spec;
        EXPECT_EQ(read->vertical_rules, one.rules) << one.spec;
    }
    const auto decorated = columns(">{$}c<{$}l", {Local{}, Local{10}});
    // A column's range takes in the decorations on both sides: it starts at ">" (0), has its
    // letter at 4 and ends behind "<{$}" at 9.
    EXPECT_EQ(decorated->columns[0].start, Local{0});
    EXPECT_EQ(decorated->columns[0].letter, Local{4});
    EXPECT_EQ(decorated->columns[0].end, Local{9});
    // Among these are a repetition, a "p" without its width, an unknown letter, a decoration at
    // the end with no column to follow, and an empty specification.
    for (const std::string_view refused : {">{\\bfseries} l", "*{3}{c}", "p", "S", "l<{x}<{y}c|>{x}", ""}) {
        EXPECT_FALSE(columns(refused, {Local{}, Local{refused.size()}})) << refused;
    }
}

TEST(TableSpec, OpeningsMustBeWrittenTight) {
    // An optional position and a width argument are accepted. A blank before the specification, a
    // command as the position, a missing width or a line break among the letters is refused.
    const std::pair<std::string_view, std::optional<Kind>> cases[] = {
        {"\\begin{tabular}{ll}", std::nullopt},
        {"\\begin{tabular}[t]{ll}", std::nullopt},
        {"\\begin{tabularx}{\\linewidth}{lX}", std::nullopt},
        {"\\begin{tabular*}{5cm}{ll}", std::nullopt},
        {"\\begin{tabular} {lc}", Kind::ColumnSpec},
        {"\\begin{tabular}[\\baselineskip]{ll}", Kind::ColumnSpec},
        {"\\begin{tabularx}{lX}", Kind::ColumnSpec},
        {"\\begin{tabular}{l\nl}", Kind::ColumnSpec},
        {"\\begin{array}{ll}", Kind::RowLines},
    };
    for (const auto& [text, refusal] : cases) {
        const auto opening = column_spec(text);
        if (refusal) {
            ASSERT_FALSE(opening) << text;
            EXPECT_EQ(opening.error().kind, *refusal) << text;
        } else {
            ASSERT_TRUE(opening) << text;
            // In the accepted cases the specification is the last braced argument and two letters
            // long, so the expected text can be cut from behind the last brace.
            EXPECT_EQ(between(text, opening->spec), text.substr(text.rfind('{') + 1, 2)) << text;
        }
    }
}

TEST(TableSpec, MulticolumnAndPartialRules) {
    // The text starts right behind the command name, so even a leading blank is refused. The span
    // may be as large as 4294967295, the biggest 32-bit number, but not 0. The column argument
    // must describe exactly one column.
    const std::pair<std::string_view, std::string> cells[] = {
        {"{2}{c}{x}", "read"},
        {"{4294967295}{c}{x}", "read"},
        {"{0}{c}{x}", "a \\multicolumn must be a whole cell, with its arguments on one line"},
        {" {2}{c}{x}", "a \\multicolumn must be a whole cell, with its arguments on one line"},
        {"{2}{c}\n{x}", "a \\multicolumn must be a whole cell, with its arguments on one line"},
        {"{2}{cc}{x}", "its column specification isn't supported"},
        {"{2}{c}{a & b}", "a separator or rule is where a grid has no place for it"},
        {"{2}{c}{\\hline}", "\\hline isn't supported"},
        {"{2}{c}{\\multicolumn{1}{c}{y}}",
         "a \\multicolumn must be a whole cell, with its arguments on one line"},
        {"{2}{c}{$x}", "a brace or formula in a cell isn't closed"},
    };
    for (const auto& [arguments, expected] : cells) {
        const auto read = multicolumn(arguments, Local{});
        EXPECT_EQ(read ? std::string("read") : read.error().reason(), expected) << arguments;
    }
    const auto wide = multicolumn("{2}{|c}{x}", Local{});
    EXPECT_EQ(wide->multicolumn.span, 2u);
    EXPECT_EQ(wide->multicolumn.rule_before, 1u);
    // In "{2}{|c}{x}" the third brace opens at 7, so the content is the one character from 8 to 9.
    // The bar before the "c" is counted as a rule, not as part of the content.
    EXPECT_EQ(wide->content, (LocalRange{Local{8}, Local{9}}));

    // Source columns count from 1 with both ends included; the results count from 0 with the end
    // excluded. So "2-3" becomes 1 and 3. Blanks, a plus sign and the width or trim options of
    // "\cmidrule" are accepted, but a reversed range, column 0, a column past the third or a
    // single number is not.
    const std::pair<std::string_view, std::optional<std::pair<std::uint32_t, std::uint32_t>>> rules[] = {
        {"\\cline{2-3}", std::pair{1u, 3u}},
        {"\\cline{ 1 - +2 }", std::pair{0u, 2u}},
        {"\\cmidrule[0.5pt](lr){1-2}", std::pair{0u, 2u}},
        {"\\cmidrule(r){1-2}", std::pair{0u, 2u}},
        {"\\cline{3-2}", std::nullopt},
        {"\\cline{0-1}", std::nullopt},
        {"\\cline{2-4}", std::nullopt},
        {"\\cline{2}", std::nullopt},
    };
    for (const auto& [text, columns] : rules) {
        // Takes the command name from behind the backslash up to the first bracket of any sort, so
        // "\cmidrule(r){1-2}" gives "cmidrule". The reader is then told to go on at the offset
        // behind that name.
        const auto name = text.substr(1, text.find_first_of("{[(") - 1);
        const auto rule = partial_rule(text, name, Local{}, Local{1 + name.size()}, 3);
        if (columns) {
            ASSERT_TRUE(rule) << text;
            EXPECT_EQ(rule->first_column, columns->first) << text;
            EXPECT_EQ(rule->end_column, columns->second) << text;
            // The source range covers the command with its options and argument, up to the end of
            // the text.
            EXPECT_EQ(rule->source->command.end, Local{text.size()}) << text;
        } else {
            ASSERT_FALSE(rule) << text;
            EXPECT_EQ(rule.error().kind, Kind::PartialRule) << text;
        }
    }
    // Without a braced argument there is no range to judge, so this is reported as misplaced, not
    // as a bad partial rule.
    EXPECT_EQ(partial_rule("\\cline 2-3", "cline", Local{}, Local{6}, 3).error().kind, Kind::Misplaced);
}

TEST(TableBody, ReadsRowsCellsAndRules) {
    // The body holds a rule before the rows, one on the line of a row end, a length after a row
    // end, an empty cell, a merged cell, a partial rule on its own line and a last row without
    // "\\".
    const std::string_view text = "\\begin{tabular}{ll}\n\\toprule\na & b \\\\ \\hline\nc &  \\\\[2pt]\n"
                                  "\\multicolumn{2}{c}{wide}\\\\\n\\cline{1-1}\nlast & x\n\\end{tabular}";
    const auto table = read(text);
    ASSERT_TRUE(table) << table.error().reason();
    ASSERT_EQ(table->rows.size(), 4u);
    EXPECT_EQ(between(text, table->rows[0].cells[0].content), "a");
    EXPECT_EQ(between(text, table->rows[0].cells[1].content), "b");
    // A rule on the line of a row end belongs to that row; one on a line of its own does not.
    EXPECT_EQ(between(text, {table->rows[0].break_start, table->rows[0].end}), "\\\\ \\hline");
    // The optional length belongs to the row break, so removing the break by this range takes the
    // length along.
    EXPECT_EQ(between(text, {table->rows[1].break_start, table->rows[1].break_end}), "\\\\[2pt]");
    // An empty cell's caret spot is between its blanks.
    const auto& empty = table->rows[1].cells[1];
    EXPECT_EQ(empty.content.start, empty.end - Local{1});
    EXPECT_TRUE(empty.content.empty());
    EXPECT_EQ(between(text, table->rows[2].cells[0].content), "wide");
    EXPECT_EQ(table->rows[2].cells[0].span(), 2u);
    const auto last = table->rows[3];
    // The last row has no break, so its break starts where the row ends, in front of the newline
    // before "\end".
    EXPECT_EQ(last.break_start, last.end);
    EXPECT_EQ(local_slice(text, LocalRange::sized(last.end, Local{12})), "\n\\end{tabula");
    ASSERT_EQ(table->rules.size(), 3u);
    EXPECT_TRUE(table->rules[0].heavy);
    // A rule's row is the number of rows above it: 0 for "\toprule", 1 for the "\hline" after the
    // first row and 3 for the "\cline" before the last.
    EXPECT_EQ(table->rules[0].row, 0u);
    EXPECT_EQ(table->rules[1].row, 1u);
    EXPECT_EQ(table->rules[2].row, 3u);
    EXPECT_EQ(table->rules[2].end_column, 1u);
    EXPECT_EQ(table->partial_rules().size(), 1u);
}

TEST(TableBody, RefusesWhatHasNoPlaceInTheGrid) {
    // Puts the body on lines of its own, as the reader requires. The cases about the placing of
    // lines write out their tables instead.
    const auto tabular = [](std::string_view body, std::string_view spec = "ll") {
        return "\\begin{tabular}{" + std::string(spec) + "}\n" + std::string(body) + "\n\\end{tabular}";
    };
    // The cell count is the sum of the spans and must not wrap: 4294967295 + 1 is reported as
    // 4294967296. An ampersand or "\rowcolor" inside braces isn't seen as part of the grid, so "{a
    // & b}" is one cell. After a row break, a bracket at the start of the next row is refused,
    // because TeX would take it as the length of that break. A rule may follow the opening on its
    // line, but cells may not.
    const std::pair<std::string, std::string> cases[] = {
        {tabular("a & b \\\\\nc & d"), "read"},
        {tabular("a & b & c \\\\"), "row 1 has 3 cells for 2 columns"},
        {tabular("\\multicolumn{2}{c}{x} & y \\\\", "lll"), "read"},
        {tabular("\\multicolumn{4294967295}{c}{x} & y \\\\", "ll"),
         "row 1 has 4294967296 cells for 2 columns"},
        {tabular("a & \\hline b \\\\"), "a separator or rule is where a grid has no place for it"},
        {tabular("$a & b$ \\\\"), "a separator or rule is where a grid has no place for it"},
        {tabular("{a & b} \\\\"), "row 1 has 1 cells for 2 columns"},
        {tabular("a \\\\[\\baselineskip] b & c"), "a separator or rule is where a grid has no place for it"},
        {tabular("a & b \\\\\n[x] & y"), "a separator or rule is where a grid has no place for it"},
        {tabular("a & b \\tabularnewline[2pt]"), "a separator or rule is where a grid has no place for it"},
        {tabular("x & \\multicolumn{1}{c}{y} z \\\\"),
         "a \\multicolumn must be a whole cell, with its arguments on one line"},
        {tabular("x \\multicolumn{1}{c}{y} \\\\", "l"),
         "a \\multicolumn must be a whole cell, with its arguments on one line"},
        {tabular("a % note & b"), "a comment inside it isn't supported"},
        {tabular("\\begin{itemize} & b"), "an environment in a cell isn't supported"},
        {tabular("\\rowcolor{gray} a & b"), "\\rowcolor isn't supported"},
        {tabular("{\\rowcolor{gray}} a & b"), "read"},
        {tabular("\\multirow{2}{*}{a} & b"), "cells merged across rows (\\multirow) aren't supported yet"},
        {tabular("a & {b"), "a brace or formula in a cell isn't closed"},
        {tabular("a & b}"), "a brace or formula in a cell isn't closed"},
        {tabular("a\\ & b"), "read"},
        {tabular("a & b", "*{2}{c}"), "its column specification isn't supported"},
        {"\\begin{tabular}{ll} a & b \\\\\n\\end{tabular}",
         "its rows must start on the line after \\begin, and \\end must have its own line"},
        {"\\begin{tabular}{ll}\na & b \\\\ \\end{tabular}",
         "its rows must start on the line after \\begin, and \\end must have its own line"},
        {"\\begin{tabular}{ll}\n\\end{tabular}",
         "its rows must start on the line after \\begin, and \\end must have its own line"},
        {"\\begin{tabular}{ll} % note\na & b\n\\end{tabular}", "a comment inside it isn't supported"},
        {"\\begin{tabular}{ll} \\hline\na & b\n\\end{tabular}", "read"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(outcome(text), expected) << text;
    }
    const auto escaped = read(tabular("a\\ & b"));
    EXPECT_EQ(escaped->rows[0].cells[0].content.size(), Local{3});
}

TEST(TableBody, TellsWhereATypedBracketWouldBeALength) {
    // Blanks, a line end or a star after the row break don't matter, since TeX still looks for the
    // bracket behind them.
    for (const std::string_view yes :
         {"x \\\\", "x \\\\*", "x \\\\* [1ex]", "\\tabularnewline", "x \\\\ \n "}) {
        EXPECT_TRUE(takes_a_length(yes)) << yes;
    }
    // In the first text the third backslash begins a new command behind the break. In the second
    // the "\\" is already a break and the letters after it are plain text, not "\tabularnewline".
    for (const std::string_view no : {"x \\\\\\", "\\\\tabularnewline", "x ]", "x", ""}) {
        EXPECT_FALSE(takes_a_length(no)) << no;
    }
}

}  // namespace
}  // namespace quorbin::latex::projection::table
