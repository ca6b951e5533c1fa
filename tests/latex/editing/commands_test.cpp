#include "latex/editing/blocks.h"
#include "latex/editing/environment.h"
#include "latex/editing/format.h"
#include "latex/editing/inline_commands.h"
#include "latex/editing/line_commands.h"
#include "marked_text.h"

#include <random>

namespace quorbin::latex::editing {

TEST(Edit, AdaptsLineBreaksUnlessTheRegionMixesThem) {
    EXPECT_EQ(outcome("x\r\nyz", Edit{"a\r\nb\nc", {3, 3}, {8, 10}}), "x\r\na\r\nb\r\n«cy»z");
    EXPECT_EQ(outcome("x\r\ny\nz", Edit{"a\nb", {0, 5}, {3, 3}}), "a\nb|z");
}

TEST(LineCommands, TogglesComments) {
    expect_edits(toggle_comment, {{"«    a\n\n  b\n»c", "«  %   a\n\n  % b»\nc"},
                                  {"«%a\n % b»\n", "«a\n b»\n"},
                                  {"«%a\nb»", "«% %a\n% b»"}});
}

TEST(LineCommands, SetsHeadingLevels) {
    expect_edits([](auto& text, Range at) { return set_heading_level(text, at, "section"); },
                 {{" \\part*[{]}[a]]{L«on»g} x\n", " \\section*[{]}[a]]{L«on»g} x\n"},
                  {"Intro \\label{a}| % note", "\\section{Intro|} \\label{a} % note"},
                  {"|5\\% up % note", "\\section{|5\\% up} % note"},
                  {"|\\sectionx{A}", "\\section{|\\sectionx{A}}"},
                  {"  |\n", "  \\section{|}\n"},
                  // A list item's \item and label stay out of its heading.
                  {"  \\item On|e\n", "  \\item\n  \\section{On|e}\n"},
                  {"\\item[x]\t|", "\\item[x]\n\\section{|}"},
                  {"\\i|tem[{]}] \\subsection{A} b", "\\item[{]}] \\section{A|} b"},
                  {"\\itemsep| x", "\\section{\\itemsep| x}"},
                  // A title wrapped over lines keeps its lines, wherever the caret stands in it.
                  {"A.\n\\chapter{Spectral estimates\nand| their\nlimits}\\label{c}\nB.\n",
                   "A.\n\\section{Spectral estimates\nand| their\nlimits}\\label{c}\nB.\n"},
                  {"\\subsection*[Short]{Spe|ctral % note\nestimates}\n",
                   "\\section*[Short]{Spe|ctral % note\nestimates}\n"},
                  {"\\section{A}\nText| after.\n", "\\section{A}\n\\section{Text| after.}\n"},
                  // A brace in a comment is no brace of the title's; a blank line ends a title never closed.
                  {"\\chapter{A % a {note\nB| c}\n", "\\section{A % a {note\nB| c}\n"},
                  {"\\chapter{A % a }\nB| c}\n", "\\section{A % a }\nB| c}\n"},
                  {"\\chapter{Broken\nte|xt\n\nmore}\n", "\\chapter{Broken\n\\section{te|xt}\n\nmore}\n"}});
    expect_edits([](auto& text, Range at) { return set_heading_level(text, at, std::nullopt); },
                 {{"| \\section*[S]{Long} x", " Long| x"},
                  {"«a»", "«a»"},
                  {"\\item\t\\section{O|ne}", "\\item\tO|ne"},
                  {"\\section{Spectral\nest|imates}\\label{s}\n", "Spectral\nest|imates\\label{s}\n"}});
}

TEST(InlineCommands, WrapOrRefuse) {
    EXPECT_EQ(outcome("", link({}, "50%", " see ")), " \\href{50\\%}{see}| ");
    EXPECT_EQ(outcome("", link({}, "a", " ")), "\\url{a}|");
    EXPECT_EQ(outcome("", link({}, "a^^7d", "")), "\\url{a\\%5E\\%5E7d}|");
    expect_edits(inline_math, {{"«x % c»", "$«x»$ % c"},
                               {"$a$«x»", "$a$\\(«x»\\)"},
                               {"|", "\\(|\\)"},
                               {"«$a$»", "Math can't hold math or an environment."}});
    expect_edits([](auto& text, Range at) { return wrap_key(text, at, "ref"); },
                 {{"\\cite{a} «a_b»", "\\cite{a} \\ref{«a_b»}"},
                  {"\\cite[p]{ab|}", "A citation or reference can't go inside another one's key."},
                  {"«a$b»", "A key can't hold a command, braces or math."}});
}

TEST(Blocks, StandOnLinesOfTheirOwn) {
    expect_edits(equation, {{"a\n|\nb", "a\n\n\\begin{equation}\n  |%\n\\end{equation}\n\nb"},
                            {" a« x »b\n", " a \n \\begin{equation}\n   «x»\n \\end{equation}\n  b\n"}});
    expect_edits(
        [](auto& text, Range at) { return placed(text, at, table(0, 2, {.wide = true}), BlockKind::Float); },
        {{"a|\n", "a\n\n\\begin{table*}\n  \\centering\n  \\begin{tabular}{cc}\n    \\hline\n    | &  \\\\\n"
                  "    \\hline\n  \\end{tabular}\n  \\caption{Caption}\n  \\label{tab:}\n\\end{table*}\n"}});
    expect_edits([](auto& text, Range at) { return fill_body(text, at.start, "x"); },
                 {{"  |%\n", "  x|\n"}, {"|% note", "nothing"}, {"a|%", "nothing"}});
}

TEST(Environments, AreClosedOnce) {
    expect_edits([](auto& text, Range at) { return close_begin(text, at.start); },
                 {{" \\begin{itemize|} \n", " \\begin{itemize}\n   \\item |\n \\end{itemize}\n"},
                  {"\\begin{array|\n%\\end{array}", "\\begin{array}{|}\n  \n\\end{array}\n%\\end{array}"},
                  {"\\begin{a|}\n\\end{a}", "nothing"},
                  {"\\begin{a|} b", "nothing"},
                  {"\\\\% \\begin{a|", "nothing"}});
}

TEST(Environments, EndFollowsARenamedBegin) {
    const auto rename = [](auto& text, Range inserted) -> std::optional<Edit> {
        const auto end = renamed_end(text, inserted, 1);
        return end ? std::optional(Edit::around(end->range, "", end->name, "")) : std::nullopt;
    };
    expect_edits(rename, {{"\\begin{a«xy»c}\\begin{d}\n\\end{d}\\end{abc}",
                           "\\begin{axyc}\\begin{d}\n\\end{d}\\end{«axyc»}"},
                          {"\\begin{abc}\\begin{a«x»c}\\end{abc}", "nothing"},
                          {"\\begin{a«x»c}\\end{abd}", "nothing"},
                          {"\\begin{a«x»c\n}\\end{abc}", "nothing"}});
}

// A rename reads the environment around the begin and looks for the old name's other tags over the text: it
// finds the end that the markers of the whole text give, over random texts of tags, comments, line ends of
// one and two bytes, tags that share a line and the names in other braces.
TEST(Environments, ARenamedBeginFindsTheEndThatTheWholeTextsMarkersGive) {
    constexpr std::string_view pieces[] = {"\\begin{ab}", "\\end{ab}",  "\\begin{abc}", "\\end{abc}",
                                           "\\end{ac}",   "\\begin{c}", "\\end{c}",     "% ",
                                           "\\%",         "\n",         "\r\n",         " x ",
                                           "\\begin{a",   "}",          "{ab}",         "\\emph{abc}"};
    // The end that renaming the begin whose name starts at `name` would rename, from the markers of the text.
    const auto expected = [](std::string_view text, Range name, size_t replaced) -> std::optional<Range> {
        const std::vector<Marker> all = markers(text);
        const Marker* end = nullptr;
        size_t depth = 0;
        for (const Marker& marker : all) {
            if (marker.range.start <= name.end)
                continue;
            if (marker.begin)
                ++depth;
            else if (depth-- == 0) {
                end = &marker;
                break;
            }
        }
        if (!end || end->name == text.substr(name.start, name.size()) ||
            end->name.size() != name.size() - 1 + replaced)
            return std::nullopt;
        ptrdiff_t balance = 0;
        for (const Marker& marker : all) {
            if (marker.name == end->name && marker.range.start != name.start)
                balance += marker.begin ? 1 : -1;
        }
        return balance < 0 ? std::optional(end->range) : std::nullopt;
    };
    std::mt19937 random(48);
    int renamed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = std::uniform_int_distribution(2, 14)(random); n-- > 0;)
            text += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
        // An `x` typed into the name of a `\begin` in it.
        std::vector<size_t> names;
        for (size_t at = text.find("\\begin{"); at != std::string::npos; at = text.find("\\begin{", at + 1))
            names.push_back(at + 7);
        if (names.empty())
            continue;
        const size_t name = names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(random)];
        const size_t close = text.find_first_of("}\n", name);
        if (close == std::string::npos || text[close] != '}')
            continue;
        const size_t at = std::uniform_int_distribution(name, close)(random);
        text.insert(at, "x");
        const Range inserted{at, at + 1};
        const auto found = renamed_end(text, inserted, 0);
        // Only the ends of an `x`-less old name of the right length stand for it; `renamed_end` checks the
        // spared ends of the name itself.
        // The name is that of the last `\begin{` before the `x` on its line.
        std::optional<Range> want;
        const size_t line = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        const size_t begun = text.rfind("\\begin{", at - 7) + 7;
        const size_t begun_end = text.find_first_of("}\n", begun);
        if (in_begun_name(text, inserted) && begun > line)
            want = expected(text, {begun, begun_end}, 0);
        if (want) {
            const std::string_view old_name = std::string_view(text).substr(want->start, want->size());
            const std::string_view head = std::string_view(text).substr(begun, at - begun);
            const std::string_view tail = std::string_view(text).substr(at + 1, begun_end - at - 1);
            if (!old_name.starts_with(head) || !old_name.ends_with(tail))
                want.reset();
        }
        ASSERT_EQ(found ? std::optional(found->range) : std::nullopt, want) << text;
        renamed += found.has_value();
    }
    EXPECT_GT(renamed, 50);
}

// Every key runs this test before the whole text is read for a rename; text typed after a `\begin{…}` on
// its line, as in a theorem's first line or a draft, is in no name. The line alone gives the same answer.
TEST(Environments, OnlyAChangeInsideABegunNameCanRenameAnEnd) {
    const std::pair<std::string_view, bool> cases[] = {
        {"\\begin{a«x»c}\n\\end{abc}", true},
        {"x\r\n\\begin{abc}\\begin{a«x»c}\r\n", true},
        {"\\begin{|lemma}", true},
        {"\\iffalse\n\\begin{lemma} A draft {|\n\n\\fi\n", false},
        {"\\begin{theorem}[Name]\\label{t} Let« x»\n\\end{theorem}", false},
        {"\\begin{a«x»c\n}\\end{abc}", false},
        {"% \\begin{a«x»c}\n\\end{abc}", false},
        {"\\begin{a«x}»\n\\end{ac}", false},
    };
    for (const auto& [marked, expected] : cases) {
        const auto [text, inserted] = test::unmark(std::string(marked));
        EXPECT_EQ(in_begun_name(text, inserted), expected) << text;
        // No line feed before gives npos, and the line starts at 0.
        const size_t line_start = inserted.start == 0 ? 0 : text.rfind('\n', inserted.start - 1) + 1;
        const size_t line_end = std::min(text.find('\n', inserted.start), text.size());
        const std::string_view line = std::string_view(text).substr(line_start, line_end - line_start);
        EXPECT_EQ(in_begun_name(line, {inserted.start - line_start, inserted.end - line_start}), expected)
            << text;
    }
}

TEST(Format, WrapsSplitsMergesOrRefuses) {
    expect_edits([](auto& text, Range at) { return toggle_format(text, at, "bf"); },
                 {{"«a \\bf{b}\n\\{\\verb+{+»", "\\bf{«a b\n\\{\\verb+{+»}"},
                  {"«a % {»", "\\bf{«a»} % {"},
                  {"{ «\\bf{a}»", "{ «a»"},
                  {"|", "\\bf{|}"},
                  {"\\bf{|}", "|"},
                  {"\\bf{a«b»c}", "\\bf{a}«b»\\bf{c}"},
                  {"\\bf{«a»b}", "«a»\\bf{b}"},
                  {"\\bf{a|b}", "\\bf{a}|\\bf{b}"},
                  {"\\bf{a|}", "\\bf{a}|"},
                  {"\\bf{\\emph{«a»}}", "\\emph{«a»}"},
                  {"\\bf{a«b} c»", "\\bf{a«b c»}"},
                  {"\\bf{a«b} \\bf{c} \\bf{d»e}", "\\bf{a«b c d»e}"},
                  {"\\bf{a«b \\bf{c»d}}", "Selection crosses different brace groups"},
                  {"\\emph{«a} b»", "Selection crosses different brace groups"},
                  {"\\bf|{a}", "Cannot toggle formatting inside a command name"},
                  {"«a{»", "Selection contains unbalanced braces"},
                  {"«a\n \nb»", "Formatting cannot span a paragraph break"}});
    EXPECT_EQ(outcome("é", toggle_format("é", {0, 1}, "bf")), "Invalid selection");
}

}  // namespace quorbin::latex::editing
