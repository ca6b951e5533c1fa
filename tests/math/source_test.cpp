#include "math/equation.h"
#include "math/preamble.h"
#include "math/source_text.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::math {
namespace {

TEST(Equations, AreWrappedForAPageOfTheirOwn) {
    const auto boxed = [](std::string source) {
        return R"(\begin{minipage}{\linewidth})" + replace_all(source, "@", number_marker) +
               R"(\end{minipage})";
    };
    const std::pair<const char*, std::string> cases[] = {
        {R"(\[x\])", R"($\displaystyle x$)"},
        {"$$x$$", R"($\displaystyle x$)"},
        {R"(\begin{align}a\\b\nonumber\\c\end{align})",
         boxed(R"(\begin{align*}a@\\b\nonumber\\c@\end{align*})")},
        {R"(\begin{align*}a\end{align*})", boxed(R"(\begin{align*}a\end{align*})")},
        {R"(\begin{tikzpicture}\[x\]\end{tikzpicture})", R"(\begin{tikzpicture}\[x\]\end{tikzpicture})"},
        {R"(\begin{algorithm*} [t]\caption{c}\end{algorithm*})",
         boxed(R"(\begin{algorithm}[H]\caption{c}\end{algorithm})")},
        // What TeX takes only in math is typeset in math of the kind that holds it in the text; a split, only
        // in a display.
        {R"(\begin{split}a&=b\end{split})", boxed(R"(\[\begin{split}a&=b\end{split}\])")},
        // An inline formula that holds one is pictured whole, delimiters and all.
        {R"($\left(\begin{array}{c}1\end{array}\right)$)",
         boxed(R"($\left(\begin{array}{c}1\end{array}\right)$)")},
        {R"(\(\begin{aligned}a\end{aligned}\))", boxed(R"(\(\begin{aligned}a\end{aligned}\))")},
        {R"(\[\begin{split}a&=b\end{split}\])", boxed(R"(\[\begin{split}a&=b\end{split}\])")},
        {R"(\[\begin{aligned}a\end{aligned}\])", R"($\displaystyle \begin{aligned}a\end{aligned}$)"},
        {R"($$x\tag{A}$$)", boxed(R"(\[x\tag{A}\])")},
        {R"(\[x\tag*{A}\])", boxed(R"(\[x\tag*{A}\])")},
        // A row left unnumbered, or a split or tag that a comment names, still typesets in the display style.
        {R"(\[x\notag\])", R"($\displaystyle x\notag$)"},
        {"\\[x % \\tag{A} \\begin{split}\n\\]", "$\\displaystyle x % \\tag{A} \\begin{split}\n$"},
        {R"(\begin{align}a\tag{A}\\b\end{align})", boxed(R"(\begin{align*}a\tag{A}\\b@\end{align*})")},
        {R"(\begin{equation*}\begin{split}a\end{split}\end{equation*})",
         boxed(R"(\begin{equation*}\begin{split}a\end{split}\end{equation*})")},
    };
    for (const auto& [snippet, source] : cases)
        EXPECT_EQ(display(snippet).value_or(Equation()).source, source);

    // The visual editor shows a tagged display by itself, about the middle of its line; the source editor, by
    // its ink.
    EXPECT_TRUE(display(R"(\begin{equation}x\tag{A}\end{equation})").value().centred);
    EXPECT_FALSE(display(R"(\begin{equation}x\label{a}\end{equation})").value().centred);
    EXPECT_FALSE(find(R"(\[x\tag{A}\])").at(0).centred);

    const auto found = find("\\begin{tikzpicture}\\end{tikzpicture} $a$\n\\[\nb\\] % \\[c\\]");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 2u);
}

// A definition's body holds no formula of the text: its `#1` is an argument, and TeX refused the picture.
TEST(Equations, AreNotFoundInDefinitions) {
    const auto found =
        find("\\newcommand{\\M}[1]{\\left(\\begin{array}{c}#1\\end{array}\\right)}\n"
             "\\renewcommand*{\\D}[1]{\\[#1\\]}\n\\def\\E#1{\\begin{equation}#1\\end{equation}}\n"
             "\\begin{document}\n\\[y\\] \\newcommand{\\F}{\\[z\\]}\n"
             "$\\left(\\begin{array}{c}1\\end{array}\\right)$\n\\end{document}");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].source, "$\\displaystyle y$");
    EXPECT_EQ(found[1].line, 5u);
}

TEST(Equations, InlineBodies) {
    EXPECT_EQ(inline_body("$a+b$ and $c$").value().body, "a+b");
    EXPECT_EQ(inline_body("\\(a\nb\\)").value().line, 1u);
    // Two side by side are two, also in a formula's text.
    EXPECT_EQ(inline_body("$a$$b$").value().body, "a");
    EXPECT_EQ(inline_body("$a \\text{ if $b$$c$} d$").value().body, "a \\text{ if $b$$c$} d");
    for (const char* blank : {"$$", "$ $", "\\(\\)"})
        EXPECT_TRUE(inline_is_blank(blank)) << blank;
    EXPECT_FALSE(inline_is_blank("text"));
}

TEST(SourceText, ReadsPastCommentsAndEscapes) {
    EXPECT_EQ(algorithm_label("%\\caption{a}\\label{no}\n\\captionof\\caption[s]{b\\}} \\label{ yes }"),
              "yes");
    EXPECT_EQ(algorithm_label(R"(\caption{a\label{in}}\State\label{line})"), "in");
    EXPECT_FALSE(algorithm_label(R"(\caption{a}\State\label{line})"));
    EXPECT_EQ(numbered(R"( \begin{algorithm}[t]x)", "2"),
              R"( \begin{algorithm}[t]\def\thealgorithm{2}\def\thealgocf{2}x)");
}

TEST(Preamble, KeepsWholeStatementsThatMatterToPictures) {
    EXPECT_EQ(preamble(R"(\documentclass{book}
%\usepackage{no}
  \usepackage{x} % note {
\usepackage[
  a={b}, % c
]{y}
\defeq
\newcommand{\half}{[0,1)}
\newcommand{\two}[1]{% why
  #1}
\definecolor{c}{rgb}
\colorlet{a}{b}
\tikzset{a,

  b}
\def\never{
\SetAlgoLined
\begin{document}
\def\late{})"),
              R"(\usepackage{x} % note {
\usepackage[ a={b}, ]{y}
\newcommand{\half}{[0,1)}
\newcommand{\two}[1]{ #1}
\colorlet{a}{b}
\tikzset{a, b}
\SetAlgoLined)");
}

TEST(Preamble, KeepsAPackageOfTheProjectThatWasReadIntoIt) {
    EXPECT_EQ(preamble("\\makeatletter\n\\RequirePackage{amssymb}\n\\ProvidesPackage{notation}\n"
                       "\\newcommand\\R@{\\mathbb{R}}\n\\makeatother"),
              "\\makeatletter\n\\RequirePackage{amssymb}\n\\newcommand\\R@{\\mathbb{R}}\n\\makeatother");
}

TEST(Preamble, IsTrimmedToWhatTheBatchNeeds) {
    const char* full = "\\usepackage[o]{bm, "
                       "hyperref}%\n\\usepackage{tikz,url}\n\\tikzset{a}\n\\SetAlgoLined\n\\usepackage {url}";
    EXPECT_EQ(for_math(full, {}), "\\usepackage[o]{bm}%\n\\usepackage {url}");
    EXPECT_EQ(for_math(full, std::array{Diagram::Tikz}),
              "\\usepackage[o]{bm}%\n\\usepackage{tikz}\n\\tikzset{a}\n\\usepackage {url}");
}

// Set at the document's start, when the class or the pictures' own document has loaded the package that
// defines them; other counters and lengths may be a dropped package's, and break the pictures' preamble.
TEST(Preamble, KeepsTheCountersAndLengthsThatFormulasRead) {
    EXPECT_EQ(preamble("\\setcounter{MaxMatrixCols}{20} % wide\n\\setlength{\\arraycolsep}{2pt}\n"
                       "\\addtolength\\jot{1pt}\n\\setcounter{secnumdepth}{2}\n\\setlength{\\bibsep}{0pt}\n"
                       "\\setlength{\\parindent}{0pt}\n\\setlength{\\jot}{\n1pt}\n\\setcounter{MaxMatrixCols}"
                       "\n\\setlength{\\jot}\n\\setlength{\\tabcolsep}{1pt} \\setlength{\\bibsep}{0pt}"),
              "\\AtBeginDocument{\\setcounter{MaxMatrixCols}{20}}\n\\AtBeginDocument{\\setlength{"
              "\\arraycolsep}{2pt}}\n"
              "\\AtBeginDocument{\\addtolength\\jot{1pt}}\n\\AtBeginDocument{\\setlength{\\tabcolsep}{1pt}}");
}

}  // namespace
}  // namespace quorbin::math
