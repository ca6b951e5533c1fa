/*
 * Builds a long LaTeX book from a seeded random generator and small tables of words and formulas,
 * and cuts short documents from the start of a long one. Writer appends to one string: first the
 * preamble, then chapters of sections, which are runs of blocks such as paragraphs, statements and
 * lists, and last an ending made in advance. Labels are remembered as they are made, so references
 * go back to ones that exist. The choices all draw from one generator, so a draw added, removed or
 * moved changes the text after it.
 */
#include "benchmarking/documents.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <fmt/core.h>

#include <random>
#include <span>
#include <vector>

namespace quorbin::bench {
namespace {

// hyperref comes last because it redefines commands of the packages before it. mathrsfs gives the
// \mathscr of the letter macros, and tikz the pictures in figures.
constexpr std::string_view packages = R"(\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage{amsmath,amssymb,amsthm}
\usepackage{mathrsfs}
\usepackage{graphicx}
\usepackage{tikz}
\usepackage{makeidx}
\usepackage{hyperref}
\makeindex

)";

// Lemmas, propositions, definitions and the like share the counter of theorem, which starts again
// in each section. Every name in claims must be declared here.
constexpr std::string_view theorems = R"(\theoremstyle{plain}
\newtheorem{theorem}{Theorem}[section]
\newtheorem{lemma}[theorem]{Lemma}
\newtheorem{proposition}[theorem]{Proposition}
\newtheorem{corollary}[theorem]{Corollary}
\newtheorem*{maintheorem}{Main Theorem}
\theoremstyle{definition}
\newtheorem{definition}[theorem]{Definition}
\newtheorem{example}[theorem]{Example}
\newtheorem{exercise}{Exercise}[chapter]
\theoremstyle{remark}
\newtheorem{remark}[theorem]{Remark}
\newtheorem*{note}{Note}
\newtheorem*{notation}{Notation}

)";

/// What a writer keeps in \makeatletter: numbering by section, and a few internal macros of their own.
constexpr std::string_view internals = R"(\makeatletter
\renewcommand\theequation{\thesection.\arabic{equation}}
\@addtoreset{equation}{section}
\def\@mynorm#1{\left\lVert #1\right\rVert}
\def\@myabs#1{\left\lvert #1\right\rvert}
\newcommand{\nrm}[1]{\@mynorm{#1}}
\newcommand{\abs}[1]{\@myabs{#1}}
\def\eqdef{\mathrel{\mathop:}=}
\def\restriction#1#2{\mathchoice
  {\setbox1\hbox{${\displaystyle #1}_{\scriptstyle #2}$}
  \@restrictionaux{#1}{#2}}
  {\setbox1\hbox{${\textstyle #1}_{\scriptstyle #2}$}
  \@restrictionaux{#1}{#2}}
  {\setbox1\hbox{${\scriptstyle #1}_{\scriptscriptstyle #2}$}
  \@restrictionaux{#1}{#2}}
  {\setbox1\hbox{${\scriptscriptstyle #1}_{\scriptscriptstyle #2}$}
  \@restrictionaux{#1}{#2}}}
\def\@restrictionaux#1#2{{#1\,\smash{\vrule height .8\ht1 depth .85\dp1}}_{\,#2}}
\makeatother

)";

// The displays are written with \be, \ee, \bea and \eea, so whoever reads the book must expand
// these to see where an equation begins and ends. The formulas use \eps, \ip, \set, \cl, \dd, \wto
// and \into, and pdflatex reports an error at any of them left undefined.
constexpr std::string_view shorthands = R"(% Shorthands for displays, used throughout.
\newcommand{\be}{\begin{equation}}
\newcommand{\ee}{\end{equation}}
\newcommand{\bea}{\begin{eqnarray}}
\newcommand{\eea}{\end{eqnarray}}
\newcommand{\bi}{\begin{itemize}}
\newcommand{\ei}{\end{itemize}}
\newcommand{\N}{\mathbb{N}}
\newcommand{\Z}{\mathbb{Z}}
\newcommand{\Q}{\mathbb{Q}}
\newcommand{\R}{\mathbb{R}}
\newcommand{\C}{\mathbb{C}}
\newcommand{\eps}{\varepsilon}
\newcommand{\ip}[2]{\langle #1, #2 \rangle}
\newcommand{\set}[1]{\left\{ #1 \right\}}
\newcommand{\cl}[1]{\overline{#1}}
\newcommand{\dd}{\,\mathrm{d}}
\newcommand{\wto}{\rightharpoonup}
\newcommand{\into}{\hookrightarrow}
\newcommand{\TODO}[1]{\textbf{TODO: #1}}
\newenvironment{steps}{\begin{enumerate}\renewcommand{\labelenumi}{Step \arabic{enumi}.}}{\end{enumerate}}
\newenvironment{claimproof}{\par\noindent\textit{Proof of the claim.}}{\hfill$\lhd$\par}
\newenvironment{hypotheses}[1]{\par\medskip\noindent\textbf{Hypotheses #1.}\begin{itemize}}{\end{itemize}\medskip}
\newenvironment{sketch}{\begin{proof}[Sketch]}{\end{proof}}
)";

// Each name becomes a command with op in front, since LaTeX already has commands such as \Re and
// \Im, and \DeclareMathOperator refuses a name in use. \opHom and \opsupp occur among the
// formulas, so Hom and supp must stay.
constexpr std::string_view operators[] = {
    "Hom", "End",  "Aut",  "Ker",  "Coker", "Ran",  "supp",  "dist", "diam", "Div",   "grad", "curl",
    "Lip", "osc",  "Tr",   "rank", "sgn",   "Span", "conv",  "ess",  "vol",  "Res",   "Ind",  "Spec",
    "Var", "Cov",  "Prob", "Ent",  "loc",   "cap",  "codim", "Id",   "Op",   "Arg",   "Log",  "Re",
    "Im",  "Hess", "Jac",  "Der",  "Sym",   "Alt",  "Mat",   "GL",   "SL",   "SO",    "Lie",  "ad",
    "Ad",  "Stab", "Orb",  "Fix",  "Gal",   "Frac", "Quot",  "Ext",  "Tor",  "colim", "Irr",  "Rep",
};

/// A book's formulas between its words, with `#` for a number and `@` for one of the preamble's letters.
constexpr std::string_view symbols[] = {
    "x_{#}",
    "u_n",
    "\\lambda_{#}",
    "\\Omega",
    "t > 0",
    "n \\geq #",
    "f \\in L^{#}",
    "\\nrm{u}_{#}",
    "\\eps",
    "k = 1, \\dots, #",
    "\\cA_{#}",
    "\\mu(E)",
    "p < #",
    "\\abs{x - y}",
    "\\ip{u}{v}",
    "\\c@",
    "\\b@^{#}",
    "\\f@",
    "\\s@(\\R^{#})",
    "\\opHom(\\c@, \\c@)",
    "\\opsupp f",
    "\\dd x",
    "u_k \\wto u",
    "H^1 \\into L^{#}",
    "\\set{x : f(x) > #}",
    "\\cl{\\Omega}",
    "\\operatorname{Lip}(f) \\leq #",
};

// These also stand between the bars of \verb, where a bar in a word would end the text early.
constexpr std::string_view words[] = {
    "the",      "operator", "measure", "is",      "bounded",  "and",      "compact",   "on",      "every",
    "sequence", "of",       "kernels", "with",    "weights",  "so",       "that",      "its",     "spectrum",
    "lies",     "in",       "a",       "strip",   "whose",    "width",    "depends",   "only",    "upon",
    "constant", "we",       "show",    "here",    "estimate", "follows",  "from",      "uniform", "bound",
    "as",       "before",   "hence",   "since",   "which",    "gives",    "claim",     "for",     "all",
    "large",    "indices",  "convex",  "lattice", "limit",    "function", "converges", "weakly",  "strongly",
};

constexpr std::string_view nouns[] = {"operator",   "measure",    "sequence", "kernel",
                                      "estimate",   "solution",   "spectrum", "boundary",
                                      "martingale", "projection", "lattice",  "functional"};
// The accented names take more bytes than characters in UTF-8, and they reach titles, captions and
// index entries.
constexpr std::string_view adjectives[] = {"bounded", "compact",  "discrete", "weighted",
                                           "convex",  "uniform",  "singular", "positive",
                                           "Hölder",  "limiting", "naïve",    "self-adjoint"};
// Lemma stands twice and so comes up in 2 of 9 picks.
constexpr std::string_view claims[] = {"lemma",      "lemma",  "proposition", "theorem", "corollary",
                                       "definition", "remark", "example",     "note"};
constexpr std::string_view claim_names[] = {"Lemma", "Proposition", "Theorem", "Corollary", "Definition"};
// Three of the eight are empty, so about 3 paragraphs in 8 run on into whatever comes next.
// \noindent with a space leaves the next block on the same line.
constexpr std::string_view paragraph_ends[] = {
    "\n", "\\par\n", "\\medskip\n", "\\noindent ", "", "", "", "\\smallskip\\noindent\n"};

// Counted in bytes, as std::string does.
constexpr size_t line_width = 72;
// The keys run from src0 to src299. Citations and the bibliography share this count, so no
// citation lacks its item.
constexpr size_t sources = 300;
constexpr size_t chapters_in_part = 3;
constexpr size_t sections_in_chapter = 7;

/// A long mathematical book as its author keeps it by hand, in one file: see `rich_book`.
class Writer {
public:
    // Returns a book a little longer than the size asked for, because the length is checked only
    // between sections and chapters, and what was begun is finished. The size must exceed the
    // ending by at least a twentieth of itself, as the subtractions below are unsigned. Use a
    // Writer for one book: the text starts anew here, but the labels and the generator do not.
    std::string write(size_t size) {
        text_ = "\\documentclass[11pt]{book}\n";
        text_ += packages;
        text_ += theorems;
        text_ += internals;
        text_ += shorthands;
        macros();
        text_ += "\n\\title{Weighted Operators and Their Spectra}\n\\author{Zoë Example}\n\\date{}\n\n"
                 "\\begin{document}\n\\frontmatter\n\\maketitle\n\\tableofcontents\n";
        text_ += "\\chapter*{Preface}\n";
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            prose_paragraph(false);
        text_ += "\n\\mainmatter\n";
        // Made before the chapters, so that its length can be held back from theirs.
        const std::string ending = bibliography() + "\\printindex\n\\end{document}\n";
        // The last twentieth before the ending is for appendices: 90,000 bytes in a book of
        // 1,800,000.
        const size_t appendix_at = size - ending.size() - size / 20;
        const size_t body_end = size - ending.size();
        bool appendix = false;
        for (size_t chapter = 0; text_.size() < body_end; ++chapter) {
            // Tested only as a chapter begins, so the appendix starts with the first chapter at or
            // past the mark, and no part comes after it.
            if (!appendix && text_.size() >= appendix_at) {
                text_ += "\n\\appendix\n";
                appendix = true;
            } else if (!appendix && chapter % chapters_in_part == 0) {
                // Parts open before chapters 0, 3, 6 and so on.
                text_ += fmt::format("\\part{{{}}}\n", title());
            }
            // Some authors leave a blank line between paragraphs now and then, others none for whole
            // chapters, as in the first.
            blank_lines_ = chapter > 0 && one_in(2);
            text_ += fmt::format("\\chapter{{{}}}\\label{{{}}}\n", title(), new_label("ch"));
            prose_paragraph(false);
            for (size_t section = 0; section < sections_in_chapter && text_.size() < body_end; ++section)
                write_section();
        }
        return text_ + ending;
    }

private:
    // The remainder lies between 0 and limit - 1, and the limit must not be 0. The C++ standard
    // fixes the numbers that minstd_rand gives for a seed, whereas the results of its
    // distributions may differ between libraries.
    size_t below(size_t limit) { return random_() % limit; }
    bool one_in(size_t times) { return below(times) == 0; }
    // The choice is copied out, so a list written in place at the call need only live until this
    // returns. The list must not be empty.
    std::string pick(std::span<const std::string_view> choices) {
        return std::string(choices[below(choices.size())]);
    }
    std::string number() { return std::to_string(1 + below(9)); }
    std::string thing() { return pick(adjectives).append(" ").append(pick(nouns)); }
    // Gives titles such as "Compact kernel and the discrete lattice".
    std::string title() { return unicode::capitalize(thing()).append(" and the ").append(thing()); }

    /// Calligraphic, blackboard, fraktur and script letters, and the operators, one line each.
    void macros() {
        // Doubled braces are literal in fmt, so for A the first line reads
        // \newcommand{\cA}{\mathcal{A}}. The letters give 104 lines and the operators 60 more.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            text_ += fmt::format("\\newcommand{{\\c{0}}}{{\\mathcal{{{0}}}}}\n", letter);
            text_ += fmt::format("\\newcommand{{\\b{0}}}{{\\mathbb{{{0}}}}}\n", letter);
            text_ += fmt::format("\\newcommand{{\\f{0}}}{{\\mathfrak{{{0}}}}}\n", letter);
            text_ += fmt::format("\\def\\s{0}{{\\mathscr{{{0}}}}}\n", letter);
        }
        for (const std::string_view name : operators)
            text_ += fmt::format("\\DeclareMathOperator{{\\op{0}}}{{{0}}}\n", name);
    }

    std::string letter() { return std::string(1, static_cast<char>('A' + below(26))); }

    // All # of one formula get the same number, but each @ gets its own letter: \opHom(\c@, \c@)
    // may become \opHom(\cA, \cK). The search can go on from the same place, since the letter put
    // there is never @.
    std::string symbol() {
        std::string text = replace_all(pick(symbols), "#", number());
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
            text.replace(at, 1, letter());
        return text;
    }

    // The count of labels so far makes each one unique: the 43rd may be lem:kernel-42. Equations
    // go to one list, and statements and list items to another. Sections, chapters, figures and
    // tables go to neither, so no reference picks them.
    std::string new_label(std::string_view kind) {
        labels_.push_back(fmt::format("{}:{}-{}", kind, pick(nouns), labels_.size()));
        if (kind == "eq")
            equations_.push_back(labels_.back());
        else if (kind != "sec" && kind != "ch" && kind != "fig" && kind != "tab")
            claim_labels_.push_back(labels_.back());
        return labels_.back();
    }

    // Gives only citations while no equation, statement or item has a label, as in the preface.
    // Once both lists are filled, about a third of the references are to equations, a sixth are
    // citations and half are to statements or items.
    std::string reference() {
        if (!equations_.empty() && one_in(3))
            return fmt::format("\\eqref{{{}}}", equations_[below(equations_.size())]);
        // The test for an empty list comes first, since picking from one would take a remainder by
        // 0.
        if (claim_labels_.empty() || one_in(4))
            return one_in(3) ? fmt::format("\\cite[Theorem~{}]{{src{}}}", number(), below(sources))
                             : fmt::format("\\cite{{src{}}}", below(sources));
        return fmt::format("{}~\\ref{{{}}}", pick(claim_names), claim_labels_[below(claim_labels_.size())]);
    }

    /// One piece of a line of prose: a word most often, a formula, markup or a reference.
    std::string piece(bool footnotes) {
        // Rolls 0 to 13 of 40 give a formula. Rolls 16 to 20 need a second draw and otherwise fall
        // through to a plain word, which makes a footnote 1 piece in 240 and \verb 1 in 480. The
        // caller may drop a piece, so none may make a label.
        const size_t roll = below(40);
        if (roll < 14)
            return one_in(12) ? "\\(" + symbol() + "\\)" : "$" + symbol() + "$";
        if (roll == 14)
            return reference();
        if (roll == 15)
            return fmt::format("\\emph{{{} {}}}", pick(words), pick(words));
        if (roll == 16 && one_in(3))
            return fmt::format("\\textbf{{{} \\emph{{{}}} ${}$}}", pick(words), pick(words), symbol());
        if (roll == 17 && one_in(3))
            return fmt::format("\\textit{{{} \\textbf{{{}}}}}", pick(words), pick(words));
        // An exclamation mark parts an index entry from its subentry, as in kernel!compact
        // operator.
        if (roll == 18 && one_in(4))
            return fmt::format("{}\\index{{{}}}", pick(words),
                               pick(nouns) + (one_in(2) ? "!" + thing() : ""));
        if (roll == 19 && footnotes && one_in(6))
            return fmt::format("{}\\footnote{{See {} for the case ${}$; there \\emph{{{}}} ${}$.}}",
                               pick(words), reference(), symbol(), pick(words), symbol());
        // TeX does not allow \verb in the argument of another command, so pieces belong in running
        // text and not in captions or footnotes.
        if (roll == 20 && one_in(12))
            return fmt::format("\\verb|\\{}{{{}}}|", pick(words), pick(words));
        return pick(words);
    }

    /// Lines broken by hand at about `line_width`, a few with a comment at their end, the first word
    /// capitalised and a point after the last.
    void prose_lines(size_t lines, bool footnotes = true) {
        std::string text;
        size_t line = 0;
        size_t column = 0;
        while (line < lines) {
            std::string next = piece(footnotes);
            if (text.empty() || (text.back() == ' ' && text.size() > 2 && text[text.size() - 2] == '.'))
                next = unicode::capitalize(next);
            // The space is not in the sum, so after 60 bytes a piece of 11 still fits and fills
            // the line to 72, while one of 12 goes to the next line. A piece longer than the width
            // gets a line to itself, as an empty line never breaks.
            if (column > 0 && column + next.size() >= line_width) {
                // TeX drops the line end together with the comment; the space before the percent
                // sign keeps the words on either side apart.
                if (one_in(20))
                    text += fmt::format(" % {}", thing());
                else if (one_in(4))
                    text += ".";
                text += '\n';
                ++line;
                column = 0;
                // The piece in hand is dropped, so the text ends with the newline just added.
                if (line == lines)
                    break;
            } else if (column > 0) {
                text += ' ';
                ++column;
            }
            text += next;
            column += next.size();
        }
        // The newline is the last byte, so the end of the sentence is the byte before it. Text
        // that is not empty has at least one piece there.
        if (!text.empty() && text[text.size() - 2] != '.')
            text.insert(text.size() - 1, ".");
        text_ += text;
    }

    void paragraph_end() {
        std::string end = pick(paragraph_ends);
        // Prose already ends its line, so a lone newline here makes a blank line. In chapters
        // without blank lines \par ends the paragraph instead.
        text_ += end == "\n" && !blank_lines_ ? "\\par\n" : end;
    }

    /// A paragraph of 10 to 40 lines, with displays and lists inside it now and then.
    void prose_paragraph(bool inner = true) {
        const size_t lines = 10 + below(31);
        for (size_t done = 0; done < lines;) {
            // Runs are of 3 to 10 lines, the last cut to fit: 12 lines may go as 8 and then 4.
            const size_t run = std::min<size_t>(lines - done, 3 + below(8));
            prose_lines(run);
            done += run;
            // Nothing is put in after the last run, so the paragraph's text ends in prose. The
            // lines of displays and lists do not count towards its length.
            if (inner && done < lines && one_in(3))
                display();
            else if (inner && done < lines && one_in(8))
                list(0);
        }
        paragraph_end();
    }

    std::string formula() {
        return fmt::format(
            "{} {} {}", symbol(),
            pick(std::initializer_list<std::string_view>{"=", "\\leq", "\\geq", "\\approx", "\\to"}),
            symbol());
    }

    // Gives two displays in three a label. Call it once for each equation number, as amsmath
    // refuses two labels on one equation.
    std::string maybe_label() { return one_in(3) ? "" : "\\label{" + new_label("eq") + "}"; }

    /// Every display a book's author writes, most with a label.
    void display() {
        // The numbers 0 and 1 share a form, which makes it twice as common as the others, and 10
        // falls to the default. The forms in $$ and \[ print no number and so take no label.
        switch (below(11)) {
        case 0:
        case 1: text_ += fmt::format("\\be{}\n  {}\n\\ee\n", maybe_label(), formula()); break;
        case 2: text_ += fmt::format("$$\n  {}\n  \\quad {}\n$$\n", formula(), formula()); break;
        case 3: text_ += fmt::format("\\[\n  {}\n\\]\n", formula()); break;
        case 4:
            text_ += fmt::format(
                "\\begin{{equation}}{}\n  f(x) = \\begin{{cases}}\n    {} & \\text{{if }} {}, \\\\\n"
                "    0 & \\text{{otherwise}}.\n  \\end{{cases}}\n\\end{{equation}}\n",
                maybe_label(), symbol(), symbol());
            break;
        case 5:
            text_ += fmt::format(
                "\\[\n  A = \\begin{{pmatrix}}\n    {} & {} \\\\\n    {} & {}\n  \\end{{pmatrix}}\n\\]\n",
                symbol(), symbol(), symbol(), symbol());
            break;
        case 6:
            // The first row may carry a label; the second shows the mark from \tag in place of a
            // number.
            text_ += fmt::format("\\begin{{gather}}\n  {}{} \\\\\n  {} \\tag{{$\\ast$}}\n\\end{{gather}}\n",
                                 formula(), maybe_label(), formula());
            break;
        case 7:
            text_ +=
                fmt::format("\\begin{{multline}}{}\n  {} \\\\\n  + {} \\\\\n  \\leq {}\n\\end{{multline}}\n",
                            maybe_label(), formula(), symbol(), symbol());
            break;
        case 8:
            text_ += fmt::format("\\be{}\n  \\begin{{split}}\n    u &= {} \\\\\n      &\\leq {}\n"
                                 "  \\end{{split}}\n\\ee\n",
                                 maybe_label(), formula(), symbol());
            break;
        case 9:
            text_ += fmt::format("\\bea\n  u &=& \\left( {} +\n  {} \\right) \\label{{{}}} \\\\\n"
                                 "  v &\\leq& {} \\nonumber\n\\eea\n",
                                 symbol(), symbol(), new_label("eq"), symbol());
            break;
        default:
            text_ +=
                fmt::format("\\begin{{align}}\n  u &= {} \\nonumber \\\\\n  v &= {} \\text{{ for }} {}{}\n"
                            "\\end{{align}}\n",
                            formula(), formula(), symbol(), maybe_label());
            break;
        }
    }

    /// Lists as books nest them: labelled items, lists in items, descriptions.
    void list(int depth) {
        // Descriptions come only at the outer level, and a list in a list holds no third one,
        // which stays within the four levels that LaTeX allows.
        const size_t kind = below(depth == 0 ? 3 : 2);
        const std::string name = kind == 0 ? "enumerate" : kind == 1 ? "itemize" : "description";
        text_ += fmt::format("\\begin{{{}}}\n", name);
        const bool lettered = name == "enumerate" && one_in(2);
        // Two to four items, so the letters run from a to d at most.
        for (size_t item = 0, items = 2 + below(3); item < items; ++item) {
            if (name == "description")
                text_ += fmt::format("\\item[{}] ", unicode::capitalize(thing()));
            else if (lettered)
                text_ += fmt::format("\\item[({})] ", static_cast<char>('a' + item));
            else
                text_ += "\\item ";
            if (one_in(2))
                text_ += fmt::format("\\label{{{}}}", new_label("it"));
            prose_lines(1 + below(3));
            // The inner list is written before the next \item, so it belongs to the item above it.
            if (depth == 0 && one_in(6))
                list(depth + 1);
        }
        text_ += fmt::format("\\end{{{}}}\n", name);
    }

    /// A statement with its label, and a proof that cites two or three earlier ones.
    void statement() {
        const std::string kind = pick(claims);
        // A note is declared with \newtheorem*, so it has no number for a label to record.
        const bool starred = kind == "note";
        const std::string name = one_in(3) ? fmt::format("[{}]", unicode::capitalize(thing())) : "";
        text_ += fmt::format("\\begin{{{}}}{}", kind, name);
        // The first three letters name the kind: a corollary may get cor:measure-7.
        if (!starred)
            text_ += fmt::format("\\label{{{}}}", new_label(kind.substr(0, 3)));
        text_ += "\n";
        prose_lines(2 + below(5));
        // About a quarter of the statements end with a list, a quarter with a display (a third of
        // the other three quarters) and half with neither.
        if (one_in(4))
            list(0);
        else if (one_in(3))
            display();
        text_ += fmt::format("\\end{{{}}}\n", kind);
        // These kinds get no proof; they are 4 of the 9 entries in claims.
        if (kind == "definition" || kind == "remark" || kind == "example" || starred)
            return;
        // This proof begins in a comment and has no end, so a count of environments comes out even
        // only if comments are skipped.
        if (one_in(8)) {
            text_ += "% \\begin{proof}\n% An older argument, which needed more.\n";
        }
        // The braces hide the bracket in a reference such as \cite[Theorem~3]{src5}, which would
        // otherwise end the optional argument too early.
        text_ += one_in(6) ? "\\begin{proof}[Proof of {" + reference() + "}]\n" : "\\begin{proof}\n";
        for (size_t step = 0, steps = 1 + below(3); step < steps; ++step) {
            prose_lines(2 + below(6));
            if (one_in(2))
                display();
        }
        text_ +=
            fmt::format("This proves the claim, by {}, {} and {}.\n", reference(), reference(), reference());
        text_ += "\\end{proof}\n";
    }

    void figure() {
        text_ += "\\begin{figure}[htbp]\n  \\centering\n";
        if (one_in(2)) {
            // The widths run from 0.4 to 0.8 of the line. The example images come with the mwe
            // package of TeX distributions.
            text_ += fmt::format("  \\includegraphics[width=0.{}\\linewidth]{{example-image-{}}}\n",
                                 4 + below(5), pick(std::initializer_list<std::string_view>{"a", "b", "c"}));
        } else {
            text_ += "  \\begin{tikzpicture}[scale=0.8]\n";
            for (size_t step = 0, steps = 3 + below(4); step < steps; ++step)
                text_ += fmt::format("    \\draw[->] ({},{}) -- ({},{}) node[right] {{${}$}};\n", below(5),
                                     below(5), below(5), below(5), symbol());
            text_ += "  \\end{tikzpicture}\n";
        }
        // \label must follow \caption, which sets the number that the label records.
        text_ += fmt::format("  \\caption{{{}.}}\\label{{{}}}\n\\end{{figure}}\n", title(), new_label("fig"));
    }

    void table() {
        text_ += "\\begin{table}[htbp]\n  \\centering\n  \\begin{tabular}{|l|r|r|}\n    \\hline\n"
                 "    Method & Steps & Error \\\\ \\hline\n";
        // The bound is drawn again before each row: three rows are certain, a fourth has 3 chances
        // in 4, and six are the most. Drawing it once would change all the random text that
        // follows.
        for (int row = 0; row < 3 + static_cast<int>(below(4)); ++row)
            text_ += fmt::format("    {} & {} & $0.{:03}$ \\\\\n", thing(), below(1000), below(1000));
        text_ +=
            fmt::format("    \\hline\n  \\end{{tabular}}\n  \\caption{{{}.}}\\label{{{}}}\n\\end{{table}}\n",
                        title(), new_label("tab"));
    }

    /// A draft kept out of the book: commented lines, or an \iffalse region with an environment begun in it
    /// and never ended.
    void draft() {
        if (one_in(2)) {
            // The old: label is not made by new_label, so no reference can point to it.
            text_ += fmt::format(
                "%\\begin{{lemma}}\\label{{old:{}}}\n% {} ${}$\n%\\end{{lemma}}\n%\\begin{{proof}}\n"
                "% Not finished: {}.\n",
                below(1000), unicode::capitalize(thing()), symbol(), thing());
            return;
        }
        // While it skips, TeX heeds only conditionals, so the unclosed environment, brace and \[
        // have no effect before \fi. To a parser that does not know \iffalse, they would stay open
        // over the text that follows.
        text_ +=
            fmt::format("\\iffalse\n\\begin{{{}}}\nA draft of the {}, with ${}$ and {{\\bf\n\\[ {}\n\\fi\n",
                        pick(claims), thing(), symbol(), formula());
    }

    /// A section of about a hundred lines: paragraphs, statements and proofs, displays, lists and floats,
    /// with nothing but a paragraph's own end between them most often.
    void write_section() {
        const bool starred = one_in(12);
        text_ += fmt::format("\\section{}{{{}}}", starred ? "*" : "", title());
        // A starred section has no number, so it gets no label.
        text_ += starred ? "\n" : fmt::format("\\label{{{}}}\n", new_label("sec"));
        if (one_in(3))
            text_ += fmt::format("\\index{{{}}}\n", pick(nouns));
        for (size_t block = 0, blocks = 3 + below(3); block < blocks; ++block) {
            // Of 17 numbers, 8 give a statement and 4 a paragraph; the other five kinds have one
            // each.
            switch (below(17)) {
            case 0:
            case 1:
            case 2:
            case 3: prose_paragraph(); break;
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
            case 10:
            case 11: statement(); break;
            case 12:
                text_ += fmt::format("\\subsection{{{}}}\\label{{{}}}\n", title(), new_label("sec"));
                prose_paragraph();
                break;
            case 13:
                // LaTeX sets this heading on the first line of its text, and the source does the
                // same: a space follows it, not a line end.
                text_ += fmt::format("\\paragraph{{{}.}} ", unicode::capitalize(thing()));
                prose_paragraph();
                break;
            case 14: one_in(2) ? figure() : table(); break;
            case 15: draft(); break;
            default: list(0); break;
            }
            if (blank_lines_ && one_in(5))
                text_ += "\n";
        }
    }

    // First pages are below 500 and last pages from 500 up, so no range runs backwards; the years
    // run from 1950 to 2024. It draws from the shared generator, so the place of the call affects
    // all the chapters.
    std::string bibliography() {
        std::string text = "\\begin{thebibliography}{999}\n";
        for (size_t source = 0; source < sources; ++source)
            text += fmt::format(
                "\\bibitem{{src{}}} A.~Author and B.~Writer, \\emph{{{}}}, J. Example Math. {} ({}), "
                "{}--{}.\n",
                source, title(), 10 + below(90), 1950 + below(75), below(500), 500 + below(500));
        return text + "\\end{thebibliography}\n\n";
    }

    // The fixed seed makes the choices repeat from run to run.
    std::minstd_rand random_{46};
    // True for the preface; write sets it again for each chapter.
    bool blank_lines_ = true;
    // Holds labels of all kinds, since its size numbers the next one.
    std::vector<std::string> labels_;
    std::vector<std::string> equations_;
    // Labels of statements and list items, the targets of \ref.
    std::vector<std::string> claim_labels_;
    std::string text_;
};

}  // namespace

const std::string& rich_book() {
    // Built on the first call and kept until the program ends, so the reference stays valid. C++
    // lets only one thread build it while others wait.
    static const std::string text = Writer().write(1'800'000);
    return text;
}

const std::string& rich_book_crlf() {
    // The book is written with bare newlines, so each becomes exactly one CR LF.
    static const std::string text = replace_all(rich_book(), "\n", "\r\n");
    return text;
}

// Finds headings only at the start of a line: \section* counts too, but \subsection does not, nor
// does a heading that follows \noindent on its line. With none left, the whole document comes
// back.
std::string opening_of(const std::string& document, size_t size) {
    const size_t end = document.find("\n\\section", size);
    const std::string_view ending = "\\end{document}\n";
    // The cut is made only where it shortens the document: what is kept and the 15 bytes of the
    // ending must come to less than the whole.
    if (end == std::string::npos || end + 1 >= document.size() - ending.size())
        return document;
    // Keeps the newline before the heading, so the ending starts on its own line. In the book
    // above, the bibliography falls away with the rest, and citations then print as question
    // marks.
    return document.substr(0, end + 1).append(ending);
}

}  // namespace quorbin::bench
