#include "latex/labels/labels.h"
#include "latex/projection/declared.h"

#include <gtest/gtest.h>

namespace quorbin::latex::projection {
namespace {

std::string expanded(const Declared& declared, std::string_view name) {
    const Expansion* macro = declared.macro(name);
    return macro ? macro->text : "none";
}

TEST(Declared, TextMacrosExpandToPlainTextOnly) {
    const Declared declared = Declared::read("", R"(\documentclass{article}
\newcommand{\R}{\textbf{\emph{Real}}}
\newcommand{\etal}{et al.\xspace}
\newcommand{\x}[1]{#1}
\newcommand{\dash}{a--b}
\newcommand{\tilde}{a~b}
\newcommand{\name}{A}
\providecommand{\name}{B}
\newcommand{\other}{A}
\renewcommand{\other}{B}
\def\plain{Text}
\newcommand{\bad}{\textbf{x}}}
\AtBeginDocument{\newcommand{\late}{Late}}
\DeclareMathOperator{\op}{op}
)");
    EXPECT_EQ(expanded(declared, "R"), "Real");
    EXPECT_EQ(declared.macro("R")->styles, (std::vector{MacroStyle::Bold, MacroStyle::Emphasis}));
    EXPECT_EQ(expanded(declared, "etal"), "et al.");
    for (const std::string_view refused : {"x", "dash", "tilde", "late", "op"})
        EXPECT_EQ(expanded(declared, refused), "none") << refused;
    EXPECT_EQ(expanded(declared, "name"), "A");
    EXPECT_EQ(expanded(declared, "other"), "B");
    EXPECT_EQ(expanded(declared, "plain"), "Text");
    EXPECT_EQ(declared.document_class, "article");
    EXPECT_TRUE(declared.numbers_right);
}

TEST(Declared, TheOwnPreambleWinsAndANonTextRedefinitionHides) {
    const Declared declared =
        Declared::read("\\newcommand{\\R}{Reals}\n\\newcommand{\\N}{Naturals}\n",
                       "\\renewcommand{\\R}{\\mathbb{R}}\n\\renewcommand{\\N}{Numbers}\n");
    EXPECT_EQ(expanded(declared, "R"), "none");
    EXPECT_EQ(expanded(declared, "N"), "Numbers");
    EXPECT_EQ(declared, Declared::read("\\newcommand{\\R}{Reals}\n\\newcommand{\\N}{Naturals}\n",
                                       "\\renewcommand{\\R}{\\mathbb{R}}\n\\renewcommand{\\N}{Numbers}\n"));
}

// A shorthand for a display's `\begin` or `\end` is read from the text, where the syntax tree takes the
// `\begin` for an environment that runs on over the rest of the preamble.
TEST(Declared, ShorthandsForAnEnvironmentsEdgesAreKnown) {
    const Declared declared =
        Declared::read("\\newcommand{\\be}{\\begin{equation}}\n\\def\\ea{\\begin{align*}}\n",
                       R"(\newcommand {\ee} { \end{equation} }
\newcommand\eea{\end{align*}}
% \newcommand{\bc}{\begin{center}}
\providecommand{\be}{\begin{center}}
\newcommand{\ea}{\begin{align}\label{x}}
\newcommand{\bx}{\begin{x}y}
\def\bq%
{\begin{quote}}\newcommand{\eq} % the end
  {\end{quote}%
}
)");
    using Marker = EnvironmentMarker;
    const std::map<std::string, Marker, std::less<>> expected{{"be", Marker{"equation", true}},
                                                              {"ee", Marker{"equation", false}},
                                                              {"eea", Marker{"align*", false}},
                                                              {"bq", Marker{"quote", true}},
                                                              {"eq", Marker{"quote", false}}};
    EXPECT_EQ(declared.environment_markers, expected);
}

TEST(Declared, TheoremsKeepTheirCountersAndStyles) {
    const Declared declared = Declared::read("", R"(\newtheorem{theorem}{Theorem}[section]
\newtheorem{lemma}[theorem]{Lemma}
\newtheorem*{remark}{Remark}
\newtheorem{conj}{Conjecture}
\theoremstyle{definition}
\newtheorem{definition}{Definition}
)");
    ASSERT_TRUE(declared.theorem("theorem"));
    EXPECT_EQ(declared.theorem("theorem")->counter, "theorem");
    EXPECT_EQ(declared.counters.at("theorem"), 2);
    EXPECT_EQ(declared.theorem("lemma")->counter, "theorem");
    EXPECT_EQ(declared.theorem("lemma")->title, "Lemma");
    EXPECT_FALSE(declared.counters.contains("lemma"));
    EXPECT_FALSE(declared.theorem("remark")->counter);
    EXPECT_EQ(declared.counters.at("conj"), std::nullopt);
    EXPECT_TRUE(declared.theorem("theorem")->plain);
    EXPECT_FALSE(declared.theorem("definition")->plain);
}

TEST(Declared, ColoursMayReferToEarlierOnes) {
    const Declared declared = Declared::read("", R"(\definecolor{brand}{HTML}{800000}
\colorlet{soft}{brand!50}
\definecolor{bad}{hsb}{0,1,1}
)");
    EXPECT_EQ(declared.colors.at("brand"), (Rgb{0x80, 0, 0}));
    EXPECT_EQ(declared.colors.at("soft"), (Rgb{0xc0, 0x80, 0x80}));
    EXPECT_FALSE(declared.colors.contains("bad"));
}

TEST(Declared, DeeplyNestedGroupsAreSkippedNotWalked) {
    std::string preamble = "\\newcommand{\\ok}{Fine}\n";
    preamble += std::string(100000, '{') + "\\newcommand{\\deep}{Deep}" + std::string(100000, '}');
    const Declared declared = Declared::read("", preamble);
    EXPECT_EQ(expanded(declared, "ok"), "Fine");
    EXPECT_EQ(expanded(declared, "deep"), "none");
}

/// The numbers of a body, "offset:number" per chunk, chunks parted by "|".
std::string numbered(std::string_view preamble, std::string_view body) {
    const std::string source = std::string(preamble) + "\\begin{document}\n" + std::string(body);
    const Declared declared = Declared::read("", preamble);
    const Chunked chunked = Chunked::of(source);
    std::string text;
    for (const Numbers& numbers : declared.numbers(source, chunked.spans)) {
        for (const Numbered& number : numbers)
            text += (text.empty() || text.back() == '|' ? "" : " ") + number.text;
        if (!numbers.empty())
            text += "|";
    }
    return text;
}

TEST(Numbering, TheoremsCountWithinTheirSections) {
    const std::string_view preamble =
        "\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{lemma}[theorem]{Lemma}\n"
        "\\newtheorem*{remark}{Remark}\n";
    EXPECT_EQ(numbered(preamble,
                       "\\section{A}\n\n\\section{B}\n\n\\begin{theorem}x\\end{theorem}\n\n"
                       "\\begin{lemma}y\\end{lemma}\n\n\\begin{remark}z\\end{remark}\n\n"
                       "\\subsection{C}\n\n\\begin{theorem}x\\end{theorem}\n\n\\section*{D}\n\n"
                       "\\begin{theorem}x\\end{theorem}\n\n\\section{E}\n\n\\begin{lemma}y\\end{lemma}\n"),
              "2.1|2.2|2.3|2.4|3.1|");
    EXPECT_EQ(numbered(preamble,
                       "\\chapter{A}\n\n\\chapter{B}\n\n\\chapter{C}\n\n\\section{S}\n\n\\section{T}\n\n"
                       "\\begin{theorem}x\\end{theorem}\n\n\\begin{verbatim}\n\\begin{theorem}\n"
                       "\\end{verbatim}\n"),
              "3.2.1|");
    // Nor do a theorem and a heading of a draft that TeX skips, or those that a definition holds for later.
    EXPECT_EQ(numbered(preamble,
                       "\\section{A}\n\n\\iffalse\n\\section{Draft}\n\\begin{theorem} hidden {\n\n\\fi\n"
                       "\\newcommand{\\st}{\\section{S}\\begin{theorem}}\n\\begin{lemma}y\\end{lemma}\n"),
              "1.1|");
    // A heading in the preamble does not count; one in a chunk of broken LaTeX does.
    EXPECT_EQ(numbered(std::string(preamble) + "\\section{P}\n",
                       "\\section{Broken\n\n\\begin{theorem}x\\end{theorem}\n"),
              "1.1|");
}

TEST(Numbering, ACacheKeptOverManyEditsNumbersAsAFreshOne) {
    const std::string preamble = "\\newtheorem{theorem}{Theorem}[section]\n";
    const Declared declared = Declared::read("", preamble);
    NumberingEvents cache;
    std::string body = "\\section{A}\n\n\\begin{theorem}x\\end{theorem}\n\nText.\n\n\\section{B}\n\n"
                       "\\begin{theorem}y\\end{theorem}\n";
    // Enough edits that the chunks they took away outnumber those of the text, and are forgotten.
    for (int edit = 0; edit < 200; ++edit) {
        SCOPED_TRACE(edit);
        if (edit % 50 == 25)
            body.insert(0, "\\section{New}\n\n\\begin{theorem}n\\end{theorem}\n\n");
        else
            body.insert(body.find("Text.") + 5, "x");
        std::string source = preamble;
        source.append("\\begin{document}\n").append(body);
        const auto spans = Chunked::of(source).spans;
        ASSERT_EQ(declared.numbers(source, spans, cache), declared.numbers(source, spans));
    }
}

TEST(Numbering, KeysTypedIntoALongListKeepOnlyAFewOfItsVersions) {
    const std::string preamble = "\\newtheorem{theorem}{Theorem}\n";
    const Declared declared = Declared::read("", preamble);
    // A list of thousands of inner lists, each of which begins an environment: every key gives its bytes
    // anew, while the text holds too few chunks for their count alone to forget the versions before.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 4000; ++i)
        list += "\\item a\n\\begin{itemize}\n\\item b\n\\end{itemize}\n";
    list += "\\end{enumerate}\n";
    std::string body =
        "\\section{A}\n\n\\begin{theorem}x\\end{theorem}\n\n" + list + "\n\\begin{theorem}y\\end{theorem}\n";
    NumberingEvents cache;
    std::string source;
    for (int key = 0; key < 60; ++key) {
        SCOPED_TRACE(key);
        body.insert(body.find("\\item a") + 6, "x");
        source = preamble;
        source.append("\\begin{document}\n").append(body);
        const auto spans = Chunked::of(source).spans;
        ASSERT_EQ(declared.numbers(source, spans, cache), declared.numbers(source, spans));
    }
    NumberingEvents fresh;
    (void)declared.numbers(source, Chunked::of(source).spans, fresh);
    EXPECT_GE(cache.held(), fresh.held());
    EXPECT_LT(cache.held(), 4 * fresh.held());
}

TEST(Numbering, APartRestartsOnlyWhatIsNumberedWithinParts) {
    const std::string_view preamble =
        "\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{claim}{Claim}[part]\n";
    EXPECT_EQ(numbered(preamble,
                       "\\part{I}\n\n\\section{A}\n\n\\begin{theorem}x\\end{theorem}\n\n"
                       "\\begin{claim}x\\end{claim}\n\n\\part{II}\n\n\\begin{theorem}x\\end{theorem}\n\n"
                       "\\begin{claim}x\\end{claim}\n\n\\section{B}\n\n\\begin{theorem}x\\end{theorem}\n"),
              "1.1|I.1|1.2|II.1|2.1|");
}

/// The numbers of a body's theorems in text order, parted by spaces.
std::string printed(std::string_view preamble, std::string_view body) {
    const std::string source = std::string(preamble) + "\\begin{document}\n" + std::string(body);
    const Declared declared = Declared::read("", preamble);
    std::string text;
    for (const Numbers& numbers : declared.numbers(source, Chunked::of(source).spans)) {
        for (const Numbered& number : numbers)
            text += (text.empty() ? "" : " ") + number.text;
    }
    return text;
}

// Each printed column is what pdflatex printed for the same source.
TEST(Numbering, NumbersAreWrittenAsTheCompiledDocumentPrintsThem) {
    struct Case {
        std::string_view preamble;
        std::string_view body;
        std::string_view printed;
    };
    const std::string_view amsthm =
        "\\documentclass{article}\n\\usepackage{amsmath,amsthm}\n"
        "\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{lemma}[theorem]{Lemma}\n"
        "\\newtheorem{claim}{Claim}[part]\n\\newtheorem{prop}{Proposition}\n\\numberwithin{prop}{section}\n"
        "\\theoremstyle{definition}\n\\newtheorem{definition}{Definition}[subsection]\n"
        "\\newtheorem*{remark}{Remark}\n";
    const std::string_view forms =
        "\\documentclass{book}\n\\newtheorem{theorem}{Theorem}[chapter]\n"
        "\\newtheorem{lemma}{Lemma}[section]\n\\renewcommand{\\thesection}{\\Roman{section}}\n"
        "\\newtheorem{axiom}{Axiom}\n\\renewcommand{\\theaxiom}{A\\arabic{axiom}}\n"
        "\\newtheorem{exercise}{Exercise}[section]\n"
        "\\renewcommand{\\theexercise}{\\thechapter-\\alph{exercise}}\n"
        "\\newtheorem{note}{Note}\n\\renewcommand{\\thenote}{\\fnsymbol{note}}\n";
    const Case cases[] = {
        // Parts in capital Roman numerals; a counter set below zero counts on from there; steps by hand
        // restart what is numbered within, as headings do.
        {amsthm,
         "\\part{One}\n\\begin{claim}a\\end{claim}\n\\setcounter{section}{-1}\n\\section{Zero}\n"
         "\\begin{theorem}b\\end{theorem}\n\\begin{prop}c\\end{prop}\n\\part{Two}\n"
         "\\begin{claim}d\\end{claim}\n\\begin{claim}e\\end{claim}\n\\section{One}\n"
         "\\stepcounter{theorem}\n\\begin{lemma}f\\end{lemma}\n\\refstepcounter{section}\n"
         "\\begin{theorem}g\\end{theorem}\n\\subsection{Sub}\n\\begin{definition}h\\end{definition}\n"
         "\\begin{remark}i\\end{remark}\n",
         "I.1 0.1 0.1 II.1 II.2 1.2 2.1 2.1.1"},
        // The preamble's own forms of `\\thename`, within one another; the appendix's letters win over them.
        {forms,
         "\\chapter{One}\n\\begin{theorem}a\\end{theorem}\n\\section{S}\n\\begin{lemma}b\\end{lemma}\n"
         "\\begin{axiom}c\\end{axiom}\n\\begin{exercise}d\\end{exercise}\n"
         "\\begin{exercise}e\\end{exercise}\n\\begin{note}f\\end{note}\n\\appendix\n\\chapter{App}\n"
         "\\section{T}\n\\begin{theorem}g\\end{theorem}\n\\begin{lemma}h\\end{lemma}\n",
         "1.1 I.1 A1 1-a 1-b \u2217 A.1 I.1"},
        // A starred \\counterwithin restarts the counter and leaves its form; \\counterwithout undoes both.
        {"\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{prop}{Proposition}\n"
         "\\counterwithin*{prop}{section}\n\\counterwithout{theorem}{section}\n\\newtheorem{fact}{Fact}\n"
         "\\counterwithin{fact}{subsection}\n",
         "\\section{A}\n\\begin{prop}a\\end{prop}\n\\begin{theorem}b\\end{theorem}\n\\section{B}\n"
         "\\subsection{C}\n\\begin{prop}c\\end{prop}\n\\begin{theorem}d\\end{theorem}\n\\begin{fact}e\\end{"
         "fact}\n",
         "1 1 1 2 2.1.1"},
        // Forms written with \def, \renewcommand*, the kernel's \@arabic, signs, comments and line breaks; a
        // counter shared by [theorem] set within subsections by \numberwithin.
        {"\\documentclass{article}\n\\usepackage{amsmath}\n\\newtheorem{theorem}{Theorem}[section]\n"
         "\\newtheorem{lemma}[theorem]{Lemma}\n\\newtheorem{axiom}{Axiom}\n\\newtheorem{remark}{Remark}\n"
         "\\newtheorem{claim}{Claim}\n\\newtheorem{fact}{Fact}\n\\newtheorem{prop}{Proposition}[section]\n"
         "\\numberwithin{theorem}{subsection}\n\\def\\theaxiom{\\S\\arabic{axiom}}\n"
         "\\renewcommand*{\\theremark}{R\\roman{remark}}\n"
         "\\renewcommand{\\theclaim}{%\n  \\thesection.\\Alph{claim}}\n"
         "\\renewcommand{\\thefact}{\\P\\arabic{section}\n  \\alph{fact}}\n"
         "\\makeatletter\n\\renewcommand\\theprop{\\thesection.\\@roman\\c@prop}\n\\makeatother\n",
         "\\section{One}\n\\subsection{A}\n\\begin{theorem}x\\end{theorem}\n\\begin{lemma}x\\end{lemma}\n"
         "\\begin{axiom}x\\end{axiom}\n\\begin{remark}x\\end{remark}\n\\begin{claim}x\\end{claim}\n"
         "\\begin{fact}x\\end{fact}\n\\begin{prop}x\\end{prop}\n\\subsection{B}\n"
         "\\begin{lemma}x\\end{lemma}\n",
         "1.1.1 1.1.2 \u00a71 Ri 1.A \u00b61 a 1.i 1.2.1"},
        // A book's sections are numbered within chapters before its first chapter too, and a chapter stepped
        // by hand restarts the sections and what is numbered within them.
        {"\\documentclass{book}\n\\newtheorem{theorem}{Theorem}[section]\n"
         "\\newtheorem{lemma}{Lemma}[chapter]\n\\newtheorem{prop}{Proposition}\n",
         "\\section{One}\n\\begin{theorem}x\\end{theorem}\n\\begin{lemma}x\\end{lemma}\n"
         "\\stepcounter{chapter}\n\\section{Two}\n\\begin{theorem}x\\end{theorem}\n"
         "\\begin{lemma}x\\end{lemma}\n\\begin{prop}x\\end{prop}\n",
         "0.1.1 0.1 1.1.1 1.1 1"},
        {"\\documentclass{book}\n\\newtheorem{theorem}{Theorem}[section]\n"
         "\\newtheorem{lemma}{Lemma}[chapter]\n",
         "\\chapter{One}\n\\section{S}\n\\begin{theorem}x\\end{theorem}\n\\begin{lemma}x\\end{lemma}\n"
         "\\stepcounter{chapter}\n\\begin{theorem}x\\end{theorem}\n\\begin{lemma}x\\end{lemma}\n"
         "\\section{T}\n\\begin{theorem}x\\end{theorem}\n\\refstepcounter{chapter}\\label{c}\n"
         "\\chapter{Three}\n\\begin{lemma}x\\end{lemma}\n",
         "1.1.1 1.1 2.0.1 2.1 2.1.1 4.1"},
        // A class not known to have chapters numbers within them once the body sets the chapter counter,
        // which only such a class has.
        {"\\documentclass[12pt]{thesis}\n\\newtheorem{theorem}{Theorem}[section]\n",
         "\\setcounter{chapter}{2}\n\\section{S}\n\\begin{theorem}x\\end{theorem}\n", "2.1.1"},
        // Claims numbered within theorems, and steps within claims: each restarts where the counter it is
        // numbered within steps, by a statement sharing it, by hand or by a heading further out.
        {"\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{lemma}[theorem]{Lemma}\n"
         "\\newtheorem{claim}{Claim}[theorem]\n\\newtheorem{step}{Step}[claim]\n",
         "\\section{S}\n\\begin{claim}x\\end{claim}\n\\begin{theorem}x\\end{theorem}\n"
         "\\begin{claim}x\\end{claim}\n\\begin{step}x\\end{step}\n\\begin{claim}x\\end{claim}\n"
         "\\begin{step}x\\end{step}\n\\begin{lemma}x\\end{lemma}\n\\begin{claim}x\\end{claim}\n"
         "\\stepcounter{theorem}\n\\begin{claim}x\\end{claim}\n\\section{T}\n\\begin{claim}x\\end{claim}\n",
         "1.0.1 1.1 1.1.1 1.1.1.1 1.1.2 1.1.2.1 1.2 1.2.1 1.3.1 2.0.1"},
        // \numberwithin sets a counter within a theorem's too, and \counterwithout takes it out again.
        {"\\usepackage{amsmath}\n\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{claim}{Claim}\n"
         "\\numberwithin{claim}{theorem}\n\\newtheorem{fact}{Fact}[theorem]\n\\counterwithout{fact}{theorem}"
         "\n",
         "\\section{S}\n\\begin{theorem}x\\end{theorem}\n\\begin{claim}x\\end{claim}\n\\begin{fact}x\\end{"
         "fact}\n"
         "\\begin{theorem}x\\end{theorem}\n\\begin{claim}x\\end{claim}\n\\begin{fact}x\\end{fact}\n",
         "1.1 1.1.1 1 1.2 1.2.1 2"},
        // Theorems sharing the equations' counter, which each numbered row of a display steps: rows part at
        // \\\\ outside braces and inner environments, a \\nonumber, \\notag or \\tag takes a row out, and
        // subequations take one number.
        {"\\documentclass{article}\n"
         "\\usepackage{amsmath,amsthm}\n"
         "\\newtheorem{theorem}[equation]{Theorem}\n"
         "\\newtheorem{lemma}[equation]{Lemma}\n"
         "\\numberwithin{equation}{section}\n",
         "\\section{A}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{equation}a\\end{equation}\n"
         "\\begin{align}a&=b\\\\ c&=d\\nonumber\\\\ e&=f \\notag \\\\ g&=h\\end{align}\n"
         "\\begin{lemma}x\\end{lemma}\n"
         "\\begin{align*}a\\\\b\\end{align*}\n"
         "\\[ x \\]\n"
         "\\begin{gather}a\\\\b\\\\\\end{gather}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{equation}\\begin{split}a\\\\b\\end{split}\\end{equation}\n"
         "\\begin{align}\\begin{aligned}a\\\\b\\end{aligned}\\\\ c \\tag{*}\\\\ d\\end{align}\n"
         "\\begin{lemma}x\\end{lemma}\n"
         "\\begin{multline}a\\\\b\\end{multline}\n"
         "\\begin{eqnarray}a\\\\b\\nonumber\\\\c\\end{eqnarray}\n"
         "\\begin{subequations}\\begin{align}a\\\\b\\end{align}\\end{subequations}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{alignat}{2}a&b\\\\c&d\\end{alignat}\n"
         "\\begin{equation*}y\\end{equation*}\n"
         "\\begin{lemma}x\\end{lemma}\n"
         "\\section{B}\n"
         "\\begin{theorem}x\\end{theorem}\n",
         "1.1 1.5 1.9 1.13 1.18 1.21 2.1"},
        // A book numbers its equations within chapters; an empty last row after \\\\ is numbered, and an
        // empty display takes a number too.
        {"\\documentclass{book}\n"
         "\\usepackage{amsmath}\n"
         "\\newtheorem{theorem}[equation]{Theorem}\n",
         "\\chapter{A}\n"
         "\\begin{align}a\\\\b\\\\\\end{align}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{align}a\\\\[2pt] b \\\\\n"
         "\\end{align}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{align}a=\\begin{cases}1\\\\2\\end{cases}\\\\ b\\end{align}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{flalign}a\\\\b\\end{flalign}\n"
         "\\begin{equation}\\label{e}ab\\end{equation}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "% \\begin{equation}a\\end{equation}\n"
         "\\begin{align}a \\\\ % \\\\\n"
         "b\\end{align}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{align}\n"
         "\\end{align}\n"
         "\\begin{theorem}x\\end{theorem}\n",
         "1.4 1.8 1.11 1.15 1.18 1.20"},
        // Equations begun and ended by the preamble's own commands.
        {"\\documentclass{article}\n\\usepackage{amsmath}\n\\newtheorem{theorem}[equation]{Theorem}\n"
         "\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n",
         "\\be a \\ee\n\\begin{theorem}x\\end{theorem}\n\\be a \\nonumber \\ee\n\\be\nb\n\\end{equation}\n"
         "\\begin{theorem}x\\end{theorem}\n\\begin{theorem}\n\\begin{equation}a\\ee\n"
         "\\begin{align}b\\nonumber\\\\c\\end{align}\n\\end{theorem}\n\\begin{theorem}x\\end{theorem}\n",
         "2 4 5 8"},
        // Counters set in the preamble; \\counterwithin adds a unit that the counter restarts at to those it
        // had; forms through font commands, boxes, spaces and text macros; a form defined in the body; a
        // heading whose title TeX reads from the next line.
        {"\\documentclass{article}\n"
         "\\newtheorem{theorem}{Theorem}[section]\n"
         "\\newtheorem{prop}{Proposition}\n"
         "\\newtheorem{fact}{Fact}[section]\n"
         "\\setcounter{section}{-1}\n"
         "\\setcounter{prop}{4}\n"
         "\\addtocounter{prop}{2}\n"
         "\\counterwithin{fact}{part}\n"
         "\\newtheorem{note}{Note}[subsection]\n"
         "\\counterwithin{note}{section}\n"
         "\\newcommand{\\pre}{P}\n"
         "\\newtheorem{axiom}{Axiom}\n"
         "\\renewcommand{\\theaxiom}{\\textbf{\\arabic{axiom}}}\n"
         "\\newtheorem{remark}{Remark}\n"
         "\\renewcommand{\\theremark}{\\pre\\,\\textit{\\roman{remark}}~\\mbox{x}}\n",
         "\\section{Zero}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{prop}x\\end{prop}\n"
         "\\begin{fact}x\\end{fact}\n"
         "\\subsection{S}\n"
         "\\begin{note}x\\end{note}\n"
         "\\begin{axiom}x\\end{axiom}\n"
         "\\begin{remark}x\\end{remark}\n"
         "\\renewcommand{\\thetheorem}{T\\arabic{theorem}}\n"
         "\\section{One}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{fact}x\\end{fact}\n"
         "\\part{P}\n"
         "\\begin{fact}x\\end{fact}\n"
         "\\subsection{Q}\n"
         "\\begin{note}x\\end{note}\n"
         "\\begin{note}x\\end{note}\n"
         "\\section\n"
         "{Two}\n"
         "\\begin{theorem}x\\end{theorem}\n"
         "\\begin{note}x\\end{note}\n",
         "0.1 7 .1 0.1 1 P\u2009i\u00a0x T1 .1 I.1 1.1 1.2 T1 2.1"},
        // A book's equations numbered within sections too, with the theorems that share them: \\tag* and
        // \\intertext take no number, starred displays none, the body sets the counter, and the appendix's
        // chapters restart it.
        {"\\documentclass{book}\n\\usepackage{amsmath}\n\\newtheorem{theorem}[equation]{Theorem}\n"
         "\\newtheorem{lemma}[equation]{Lemma}\n\\numberwithin{equation}{section}\n",
         "\\chapter{A}\n\\begin{theorem}x\\end{theorem}\n\\section{S}\n\\begin{equation}a\\end{equation}\n"
         "\\begin{align}a\\\\ b\\tag*{x}\\\\ \\intertext{words} c\\end{align}\n"
         "\\begin{lemma}x\\end{lemma}\n\\begin{alignat*}{2}a&b\\\\c&d\\end{alignat*}\n"
         "\\begin{flalign*}a\\\\b\\end{flalign*}\n\\begin{gather*}a\\\\b\\end{gather*}\n"
         "\\begin{multline*}a\\\\b\\end{multline*}\n\\begin{eqnarray*}a\\\\b\\end{eqnarray*}\n"
         "\\begin{equation*}y\\end{equation*}\n\\[ x \\]\n$$ y $$\n\\begin{theorem}x\\end{theorem}\n"
         "\\begin{equation}\\begin{split}a\\\\b\\end{split}\\end{equation}\n\\setcounter{equation}{10}\n"
         "\\begin{lemma}x\\end{lemma}\n\\begin{flalign}a\\\\b\\end{flalign}\n"
         "\\begin{theorem}x\\end{theorem}\n\\appendix\n\\chapter{B}\n\\begin{theorem}x\\end{theorem}\n"
         "\\section{T}\n\\begin{alignat}{2}a&b\\\\c&d\\end{alignat}\n\\begin{lemma}x\\end{lemma}\n",
         "1.0.1 1.1.4 1.1.5 1.1.11 1.1.14 A.0.1 A.1.3"},
        // \\counterwithout takes out only the unit it names: the restarts the counter had before stay, and it
        // prints as a plain number.
        {"\\documentclass{article}\n\\usepackage{amsmath}\n\\newtheorem{theorem}{Theorem}[section]\n"
         "\\counterwithin{theorem}{subsection}\n\\counterwithout{theorem}{subsection}\n"
         "\\newtheorem{lemma}{Lemma}\n\\counterwithin{lemma}{section}\n\\counterwithout{lemma}{section}\n",
         "\\section{A}\n\\begin{theorem}x\\end{theorem}\n\\subsection{a}\n\\begin{theorem}x\\end{theorem}\n"
         "\\begin{lemma}x\\end{lemma}\n\\section{B}\n\\begin{theorem}x\\end{theorem}\n"
         "\\begin{lemma}x\\end{lemma}\n",
         "1 2 1 1 2"},
        {"\\documentclass{book}\n\\usepackage{amsmath}\n\\newtheorem{theorem}[equation]{Theorem}\n"
         "\\counterwithin{equation}{section}\n\\counterwithout{equation}{section}\n"
         "\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n",
         "\\chapter{A}\n\\section{S}\n\\be a\\label{e1}\\ee\n\\begin{theorem}x\\end{theorem}\n\\section{T}\n"
         "\\be a \\label{e2} \\ee\n\\begin{theorem}x\\end{theorem}\n\\chapter{B}\n"
         "\\begin{theorem}x\\end{theorem}\n",
         "2 4 1"},
        {"\\documentclass{book}\n\\usepackage{amsmath}\n\\newtheorem{theorem}[equation]{Theorem}\n"
         "\\counterwithin*{equation}{section}\n",
         "\\chapter{A}\n\\begin{theorem}x\\end{theorem}\n\\section{S}\n\\begin{equation}a\\end{equation}\n"
         "\\begin{theorem}x\\end{theorem}\n\\section{T}\n\\begin{theorem}x\\end{theorem}\n",
         "1.1 1.2 1.1"},
        // The kernel's \\@addtoreset, as books before \\counterwithin wrote it, with a form of their own.
        {"\\documentclass{article}\n\\usepackage{amsmath}\n\\newtheorem{theorem}[equation]{Theorem}\n"
         "\\newtheorem{remark}{Remark}\n\\makeatletter\n\\@addtoreset{equation}{section}\n"
         "\\@addtoreset{remark}{section}\n\\makeatother\n"
         "\\renewcommand{\\theequation}{\\thesection.\\arabic{equation}}\n",
         "\\section{A}\n\\begin{theorem}x\\end{theorem}\n\\begin{equation}a\\end{equation}\n"
         "\\begin{remark}r\\end{remark}\n\\section{B}\n\\begin{theorem}x\\end{theorem}\n"
         "\\begin{remark}r\\end{remark}\n",
         "1.1 1 2.1 1"},
    };
    const auto crlf = [](std::string_view text) {
        std::string lines;
        for (const char c : text)
            lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return lines;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printed(c.preamble, c.body), c.printed) << c.body;
        EXPECT_EQ(printed(crlf(c.preamble), crlf(c.body)), c.printed) << "CRLF: " << c.body;
    }
}

TEST(Numbering, AlgorithmsCountOnlyWithACaption) {
    EXPECT_EQ(
        numbered("",
                 "\\begin{algorithm}\n\\caption{A}\n\\end{algorithm}\n\n\\begin{algorithm}\n%\\caption{B}\n"
                 "\\end{algorithm}\n\n\\begin{algorithm*}\n\\caption{C}\n\\end{algorithm*}\n"),
        "1|2|");
    EXPECT_EQ(numbered("\\newtheorem{algorithm}{Algorithm}\n", "\\begin{algorithm}\nx\n\\end{algorithm}\n"),
              "1|");
    EXPECT_EQ(numbered("\\newtheorem{theorem}{Theorem}[section]\n", "no theorem here\n"), "");
}

TEST(TitleRuns, ExpandMacrosAndKeepTheirSourceRanges) {
    const std::string_view preamble =
        "\\title{  Big   Data \\\\ \\LaTeX{} Tricks}\n\\author{Ann \\and Bob \\and \\and}\n";
    const Declared plain;
    const TitleRuns runs = plain.title_runs(preamble);
    std::vector<std::string> texts;
    texts.reserve(runs.title.size());
    for (const TitleRun& run : runs.title)
        texts.push_back(run.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Big", " ", "Data", " ", "\\LaTeX", "{}", " ", "Tricks"}));
    EXPECT_EQ(preamble.substr(runs.title[1].start, runs.title[1].end - runs.title[1].start), "   ");
    EXPECT_TRUE(runs.title[0].literal);
    EXPECT_FALSE(runs.title[1].literal);
    ASSERT_EQ(runs.authors.size(), 2u);
    EXPECT_EQ(plain.title(preamble).second, (std::vector<std::string>{"Ann", "Bob"}));

    const Declared macros =
        Declared::read("", "\\newcommand{\\LaTeX}{LaTeX}\n\\newcommand{\\Q}{\\textsc{quo}}\n");
    EXPECT_EQ(macros.title("\\title{\\LaTeX{} Tricks \\Q}").first, "LaTeX Tricks QUO");
    EXPECT_TRUE(macros.title_runs("no title").title.empty());
    // A short title for the running heads still leaves the title found.
    EXPECT_EQ(plain.title("\\title[Short]{Long Title}\n\\author{Ann}").first, "Long Title");
    EXPECT_EQ(plain.title("\\title[Short]{Long Title}\n\\author{Ann}").second,
              std::vector<std::string>{"Ann"});
    EXPECT_EQ(plain.title("\\titlefont{x}\\title{T}").first, "T");
    EXPECT_TRUE(plain.title_runs("% \\title{Old}\n\\title[x").title.empty());
    // Their footnotes are not shown among them.
    const auto thanked = plain.title("\\title{Flows\\thanks{Funded by \\{a\\} {grant}.}}\n"
                                     "\\author{Ann\\thanks{At X.} \\and Bob}");
    EXPECT_EQ(thanked.first, "Flows");
    EXPECT_EQ(thanked.second, (std::vector<std::string>{"Ann", "Bob"}));
}

}  // namespace
}  // namespace quorbin::latex::projection

namespace quorbin::latex::projection {
namespace {

TEST(Numbering, EventsKeptAcrossEditsNumberAsAFreshReading) {
    const std::string preamble = "\\newtheorem{theorem}{Theorem}[section]\n";
    const Declared declared = Declared::read("", preamble);
    std::string source = preamble + "\\begin{document}\n\\section{A}\n\n\\begin{theorem}x\\end{theorem}\n\n"
                                    "Prose.\n\n\\begin{theorem}y\\end{theorem}\n\\end{document}\n";
    NumberingEvents events;
    const auto read = [&] {
        const Chunked chunked = Chunked::of(source);
        return std::pair(declared.numbers(source, chunked.spans, events),
                         declared.numbers(source, chunked.spans));
    };
    const auto edits = {std::pair<std::string_view, std::string_view>{"Prose.", "\\section{B}"},
                        {"\\section{B}", "\\begin{theorem}z\\end{theorem}"},
                        {"\\section{A}", "\\section{A}\n\n\\begin{verbatim}\n\\section{C}\n\\end{verbatim}"}};
    auto [kept, fresh] = read();
    EXPECT_EQ(kept, fresh);
    for (const auto& [from, to] : edits) {
        source.replace(source.find(from), from.size(), to);
        std::tie(kept, fresh) = read();
        EXPECT_EQ(kept, fresh) << to;
    }
    // The section inside the verbatim body does not count.
    std::vector<std::string> all;
    for (const Numbers& numbers : kept) {
        for (const Numbered& number : numbers)
            all.push_back(number.text);
    }
    EXPECT_EQ(all, (std::vector<std::string>{"1.1", "1.2", "1.3"}));
}

/// The numbers of a chapter file's theorems in text order, after `before` in the body and with the labels of
/// `aux`; a number from a compile older than the sources ends in "~".
std::string chapter_numbers(std::string_view before, std::string_view file, std::string_view aux = {},
                            bool stale = false) {
    const Declared declared =
        Declared::read("\\newtheorem{thm}{Theorem}[chapter]\n"
                       "\\newtheorem{lem}[thm]{Lemma}\n\\newtheorem{defn}[thm]{Definition}\n"
                       "\\newtheorem{conj}{Conjecture}\n"
                       "\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n",
                       "");
    const Chunked chunked = Chunked::of(file);
    const auto prelude = NumberingPrelude::of(before);
    const labels::Numbers compiled{
        std::make_shared<const labels::Labels>(labels::Labels::parse(aux)), {}, stale};
    std::string text;
    for (const Numbers& numbers :
         declared.numbers(file, chunked.spans, prelude.get(), aux.empty() ? nullptr : &compiled)) {
        for (const Numbered& number : numbers)
            text += (text.empty() ? "" : " ") + number.text + (number.stale ? "~" : "");
    }
    return text;
}

TEST(Numbering, AChapterFileCountsOnFromTheChaptersBeforeIt) {
    const std::string_view chapter = "\\chapter{Operators}\n\n\\begin{defn}x\\end{defn}\n\n"
                                     "\\begin{thm}y\\end{thm}\n\n\\section{S}\n\n\\begin{lem}z\\end{lem}\n\n"
                                     "\\begin{conj}w\\end{conj}\n";
    EXPECT_EQ(chapter_numbers("", chapter), "1.1 1.2 1.3 1");
    // Three chapters before it, and a theorem in one of them, which a counter through the document keeps.
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\chapter{B}\n\\begin{conj}c\\end{conj}\n\\chapter{C}\n"
                              "\\begin{thm}t\\end{thm}\n",
                              chapter),
              "4.1 4.2 4.3 2");
    // A chapter that the main file begins before it inputs the file's text; one set by hand.
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\chapter{B}\n\\begin{thm}t\\end{thm}\n",
                              "\\begin{thm}y\\end{thm}\n\n\\setcounter{thm}{6}\n\n\\begin{lem}z\\end{lem}\n"),
              "2.2 2.7");
    EXPECT_EQ(chapter_numbers("\\setcounter{chapter}{6}\n", chapter), "7.1 7.2 7.3 1");
    // Counters stepped by hand, before the file and in it, back as well as on.
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\chapter{B}\n\\addtocounter{chapter}{3}\n", chapter),
              "6.1 6.2 6.3 1");
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\chapter{B}\n\\addtocounter{chapter}{-1}\n", chapter),
              "2.1 2.2 2.3 1");
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\chapter{B}\n\\begin{thm}t\\end{thm}\n",
                              "\\begin{thm}y\\end{thm}\n\n\\addtocounter{thm}{4}\n\n\\begin{lem}z\\end{lem}\n"
                              "\\addtocounter{thm}{-6}\n\\begin{lem}z\\end{lem}\n"),
              "2.2 2.7 2.2");
    // The appendices count their chapters from A.
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\chapter{B}\n\\appendix\n", chapter), "A.1 A.2 A.3 1");
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\appendix\n\\chapter{B}\n", chapter), "B.1 B.2 B.3 1");
    // What the verbatim text of a chapter before holds counts for nothing.
    EXPECT_EQ(chapter_numbers("\\chapter{A}\n\\begin{verbatim}\n\\chapter{B}\n\\end{verbatim}\n", chapter),
              "2.1 2.2 2.3 1");
}

TEST(Numbering, TheoremsTakeTheNumbersOfTheLastCompile) {
    const std::string_view aux = "\\newlabel{def:a}{{4.1}{95}{}{thm.4.1}{}}\n"
                                 "\\newlabel{thm:b}{{4.35}{97}{}{thm.4.35}{}}\n"
                                 "\\newlabel{lem:far}{{5.2}{130}{}{thm.5.2}{}}\n";
    const std::string_view chapter =
        "\\chapter{Operators}\n\n\\begin{defn}\\label{def:a}x\\end{defn}\n\n\\begin{lem}unlabelled\\end{lem}"
        "\n\n"
        "\\begin{thm}[Bound]\n\\label{thm:b}\n\\begin{equation}\\label{eq:in}a\\end{equation}\ny\n\\end{thm}"
        "\n\n"
        "\\begin{lem}after\\end{lem}\n\n\\begin{lem}\\label{lem:new}new\\end{lem}\n\n"
        "\\chapter{Next}\n\n\\begin{lem}first\\end{lem}\n\n\\begin{lem}\\label{lem:far}x\\end{lem}\n\n"
        "\\chapter{Last}\n\n\\begin{thm}none\\end{thm}\n";
    // Counted in the text from chapter 1, the file's theorems would be 1.1, 1.2, ...; the compile says
    // otherwise. An unlabelled theorem, or one whose label is new, counts on from the nearest known one
    // before it in its chapter, or back from the one after it; where the compile reaches none, the text's
    // count stands.
    EXPECT_EQ(chapter_numbers("", chapter, aux), "4.1 4.2 4.35 4.36 4.37 5.1 5.2 3.1");
    EXPECT_EQ(chapter_numbers("", chapter, aux, true), "4.1~ 4.2~ 4.35~ 4.36~ 4.37~ 5.1~ 5.2~ 3.1");
    // Back from a known number leaves none below 1.
    EXPECT_EQ(chapter_numbers("",
                              "\\chapter{A}\n\n\\begin{thm}a\\end{thm}\n\n\\begin{thm}b\\end{thm}\n\n"
                              "\\begin{thm}\\label{x}c\\end{thm}\n",
                              "\\newlabel{x}{{2.2}{1}{}{thm.2.2}{}}\n"),
              "1.1 2.1 2.2");
    // An equation's label, also in a display begun by the preamble's own command, is none of the theorem's.
    EXPECT_EQ(chapter_numbers("",
                              "\\chapter{A}\n\n\\begin{thm}\\be a\\label{eq:a}\\ee\\end{thm}\n\n"
                              "\\begin{thm}b\n\\begin{equation}\\label{eq:b}b\\end{equation}\n\\end{thm}\n",
                              "\\newlabel{eq:a}{{1.7}{1}}\n\\newlabel{eq:b}{{1.8}{1}}\n"),
              "1.1 1.2");
}

}  // namespace
}  // namespace quorbin::latex::projection
