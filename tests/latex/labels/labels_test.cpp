/*
 * Checks how label data from LaTeX .aux files becomes the text that a reference prints, and how
 * display equations get their row numbers. Labels come from Labels::read or Labels::parse, go into
 * a shared pointer that Numbers holds, and are asked for through reference or displays. One test
 * compiles a real document and so needs pdflatex with hyperref and cleveref; the others use
 * handwritten entries. The Displays tests scan source text first and then let Numbers combine the
 * rows found with known labels.
 */
#include "latex/labels/displays.h"
#include "latex/labels/labels.h"
#include "latex/labels/numbers.h"
#include "support/strings.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorbin::latex::labels {
namespace {

// The argument is what stands between the outer braces, so a range command carries its two keys as
// "eq:1}{eq:4". The views point at string literals, which outlive the table.
struct Reference {
    std::string_view command;
    std::string_view argument;
    std::string_view printed;
};

// Builds one Numbers over a copy of the labels and asks it for each reference in turn. The failure
// message shows the command and argument, as all rows share one assertion.
void expect_references(const Labels& labels, std::initializer_list<Reference> references) {
    const Numbers numbers{std::make_shared<Labels>(labels)};
    for (const auto& [command, argument, printed] : references)
        EXPECT_EQ(numbers.reference(command, argument).text, printed) << command << '{' << argument << '}';
}

TEST(Labels, PrintWhatARealCompileDoes) {
    const test::TemporaryFolder folder;
    // The expected numbers follow from this source. The subsection counter starts at 8, so the
    // labelled subsubsections are 1.9.1 and 1.10.1. The second caption makes fig:a figure 2, and
    // \include starts a new page, which puts both floats on page 2.
    folder.write("main.tex", R"(\documentclass{article}\usepackage{hyperref}\usepackage{cleveref}
        \newcommand\eq[1]{\begin{equation}x\label{eq:#1}\end{equation}}
        \begin{document}\section{Intro to \textbf{Sets}}\label{sec:x}\eq1\eq2\eq3\eq4
        \begin{equation}y\label{eq:5,6}\end{equation}
        \setcounter{subsection}{8}\subsection{A}\subsubsection{A}\label{nine}\subsection{B}\subsubsection{B}\label{ten}
        \include{floats}\end{document})");
    folder.write("floats.tex", R"(\begin{figure}\caption{A}\caption{B}\label{fig:a}\end{figure}
        \begin{table}\caption{C}\label{tab:b}\end{table})");
    // One run is enough, since LaTeX writes the labels to the .aux files on the first pass. Draft
    // mode leaves out the PDF but still writes them. The labels of floats.tex land in their own
    // floats.aux, so read must follow the \@input line in main.aux.
    const auto command =
        fmt::format("cd '{}' && pdflatex -draftmode -interaction=batchmode main >/dev/null", folder.path());
    ASSERT_EQ(std::system(command.c_str()), 0);

    const Labels labels = Labels::read(folder / "main.aux").value();
    // Lists are sorted and repeats dropped: 3,1,2 becomes the range (1) to (3), while 1,2,4 stays
    // written out because two neighbours make no range. Sorting compares numbers and not text, or
    // 1.10.1 would come before 1.9.1. A range command with only one key prints "?".
    expect_references(labels, {
                                  {"\\cref", "eq:3,eq:1,eq:2", "eqs. (1) to (3)"},
                                  {"\\cref*", "eq:1, eq:2, eq:4", "eqs. (1), (2) and (4)"},
                                  {"\\cref", "eq:1,eq:1", "eq. (1)"},
                                  {"\\cref", "fig:a,eq:1,tab:b", "fig. 2, eq. (1), and table 1"},
                                  {"\\cref", "ten,nine", "sections 1.9.1 and 1.10.1"},
                                  {"\\Cref", "fig:a,eq:1", "Figure 2 and eq. (1)"},
                                  {"\\labelcref", "eq:1", "(1)"},
                                  {"\\Crefrange", "eq:1}{eq:4", "Equations (1) to (4)"},
                                  {"\\cpagerefrange", "eq:1}{fig:a", "pages 1 to 2"},
                                  {"\\Cpageref", "eq:1,fig:a", "Pages 1 and 2"},
                                  {"\\nameCrefs", "eq:1", "Equations"},
                                  {"\\lcnamecref", "fig:a", "fig."},
                                  {"\\autoref", "sec:x", "section 1"},
                                  {"\\nameref", "sec:x", "Intro to Sets"},
                                  // A comma is a byte of the one name of all but the list commands.
                                  {"\\eqref", "eq:5,6", "(5)"},
                                  {"\\autoref", "eq:5,6", "Equation 5"},
                                  {"\\ref", "eq:1,eq:2", "?"},
                                  {"\\cref", "eq:5,6", "?"},
                                  {"\\pageref", "tab:b", "2"},
                                  {"\\ref", "unknown", "?"},
                                  {"\\ref", "eq:1,", "?"},
                                  {"\\crefrange", "eq:1", "?"},
                              });
    // Blanks around the key are ignored.
    EXPECT_EQ(labels.describe(" eq:2 "), "equation 2");
}

// The anchor in the fourth group names the counter, as in thm.7.1.1. The environment given
// replaces that name for a theorem counter, so "b" becomes a lemma although it counts as theorem.
// It is not used for proof, nor where the anchor names an equation, item or section.
TEST(Labels, NameATheoremThatSharesACounterByItsEnvironment) {
    const Labels labels = Labels::parse("\\newlabel{a}{{7.1.1}{12}{}{thm.7.1.1}{}}\n"
                                        "\\newlabel{b}{{3.2}{4}{}{theorem.3.2}{}}\n"
                                        "\\newlabel{c}{{2}{5}{}{equation.2}{}}\n"
                                        "\\newlabel{d}{{4}{6}{}{Item.4}{}}\n"
                                        "\\newlabel{e}{{1}{7}{}{section.1}{}}\n");
    const struct {
        std::string_view label;
        std::optional<std::string_view> environment;
        std::string_view described;
    } cases[] = {
        {"a", "defn", "defn 7.1.1"}, {"b", "lemma", "lemma 3.2"},      {"a", "thm", "thm 7.1.1"},
        {"a", "proof", "thm 7.1.1"}, {"a", std::nullopt, "thm 7.1.1"}, {"c", "align", "equation 2"},
        {"c", "defn", "equation 2"}, {"d", "enumerate", "item 4"},     {"e", "defn", "section 1"},
    };
    for (const auto& [label, environment, described] : cases)
        EXPECT_EQ(labels.describe(label, environment), described) << label << " " << environment.value_or("");
}

TEST(Labels, MakeDoWithSparseAndMalformedEntries) {
    // Entry x has no anchor and a negative counter in its @cref entry, so it prints as a bare
    // number without a name. The @cref entry of y comes before y itself and lacks its last
    // bracket, yet is used. Of the two plain entries for y the later one counts.
    const Labels labels = Labels::parse("\\newlabel{x}{{\\S 3~a\\%}{2}}\r\n"
                                        "\\newlabel{x@cref}{{[equation][-1][]1}}\n"
                                        "\\newlabel{y@cref}{{[conjecture][+7][2}}\n"
                                        "\\newlabel{y}{{old}{1}}\n"
                                        "\\newlabel{y}{{7}{1}{}{lemma.7}}\n"
                                        "\\newlabel{only@cref}{{[table][2][]2}}\n"
                                        "\\newlabel {spaced}{{1}{1}}\n"
                                        "\\newlabel{open}{{1}{1}\n");
    // The repeated x is printed twice here, unlike eq:1 in the compiled document, which has usable
    // @cref data.
    expect_references(labels, {{"\\autoref", "x", "3 a%"},
                               {"\\cref", "y,x,x", "7 and 3 a% and 3 a%"},
                               // A comment in a list names nothing.
                               {"\\cref", "y, % z,\n x", "7 and 3 a%"},
                               {"\\namecref", "x", "3 a%"}});
    // "+7" is read as 7, and the unclosed last bracket still yields "2".
    EXPECT_EQ(labels.get("y")->cref, (Cref{"conjecture", "2", 7}));
    EXPECT_EQ(labels.describe("y"), "lemma 7");
    // An @cref entry alone makes no label, and neither does a blank after \newlabel or a missing
    // closing brace.
    EXPECT_FALSE(labels.get("only") || labels.get("spaced") || labels.get("open"));
}

TEST(Labels, ReadInputsFromTheMainFolderAndSurviveCycles) {
    const test::TemporaryFolder folder;
    folder.write("main.aux",
                 "\\@input{missing.aux}\n\\@input{sub/a.aux}\n" + repeat("\\@input{main.aux}\n", 50));
    // The path is taken from the folder of main.aux, not from sub/, where the lookup would be for
    // sub/sub/b.aux.
    folder.write("sub/a.aux", "\\@input{sub/b.aux}\n");
    folder.write("sub/b.aux", "\\newlabel{deep}{{1}{1}}\n");
    EXPECT_TRUE(Labels::read(folder / "main.aux").value().get("deep"));
    // A missing input is skipped, but a missing main file makes read fail.
    EXPECT_FALSE(Labels::read(folder / "missing.aux"));
}

// Writes rows with a blank between them and displays with a bar, and "-" for a row without a
// number.
std::string row_numbers(const Displays& displays) {
    const Numbers numbers{
        std::make_shared<Labels>(Labels::parse("\\newlabel{2.1}{{2.1}{1}}\n\\newlabel{2.3}{{2.3}{1}}"
                                               "\n\\newlabel{2.5}{{2.5}{1}}\n\\newlabel{two}{{2}{1}}"))};
    return join(numbers.displays(displays), " | ", [](const auto& rows) {
        return join(rows, " ", [](const auto& number) { return number ? number->text : "-"; });
    });
}

TEST(Displays, NumberRowsFromLabelsAndByCounting) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(\begin{align}a\label{2.1}\\b\\c\label { 2.3 }\\d\end{align})", "(2.1) (2.2) (2.3) -"},
        {R"(\begin{align}a\label{2.1}\\b\\c\label{2.5}\end{align})", "(2.1) - (2.5)"},
        {R"(\begin{gather}a\\b\notag\\c\tag{A}\label{2.1}\\d\label{two}\end{gather})", "(1) - - (2)"},
        {R"(\begin{equation}a\\b\end{equation}\begin{align*}\end{align*}\begin{multline}\label{two})",
         "(1) | (2)"},
        {R"(\begin{align}\label{gone}\\\\\label{2.3}\end{align})", "(?) - (2.3)"},
        {"\\begin{align}\\begin{cases}a\\\\b\\end{cases}{\\\\}%\\\\\n\\%\\\\c\\end{align}\\\\", "- -"},
        {R"(\begin{align}\label{two\end{align}})", "-"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(row_numbers(Displays::scan(text)), expected) << text;
}

TEST(Displays, JoinClosedPieces) {
    Displays all = Displays::of_piece(R"(\begin{equation}a\end{equation})").value();
    // The 100 is added to the offsets of the joined piece, whose display starts after the three
    // bytes of "so ", hence 103 below.
    all.join(100, Displays::of_piece(R"(so \begin{equation}\label{two}\end{equation})").value());
    EXPECT_EQ(all.entries.at(1).offset, 103u);
    EXPECT_EQ(row_numbers(all), "(1) | (2)");
    // A piece that leaves a display or a conditional open gives nothing, as its end depends on the
    // text that follows.
    EXPECT_FALSE(Displays::of_piece(R"(\begin{align}a\\b)"));
    EXPECT_FALSE(Displays::of_piece(R"(\iffalse)"));
}

TEST(Displays, TellWhereNumberedRowsEnd) {
    EXPECT_EQ(numbered_line_ends(R"( \begin{align}a\\\notag\\c\end{align})"), (std::vector<size_t>{15, 26}));
    EXPECT_FALSE(numbered_line_ends(R"(\begin{align}a\\b)"));
    EXPECT_FALSE(numbered_line_ends(R"(\begin{split}a\end{split})"));
}

TEST(Numbers, CarryTheirState) {
    Numbers numbers{std::make_shared<Labels>(Labels::parse("\\newlabel{a}{{1}{1}}"))};
    EXPECT_EQ(numbers.reference("\\ref", "a").state, Number::State::Current);
    // Staleness changes the state of labels that are found; an unknown one stays Missing.
    numbers.stale = true;
    EXPECT_EQ(numbers.reference("\\ref", "a").state, Number::State::Stale);
    EXPECT_EQ(numbers.reference("\\ref", "b").state, Number::State::Missing);
}

}  // namespace
}  // namespace quorbin::latex::labels
