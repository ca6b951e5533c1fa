/*
 * Generates long LaTeX documents from small word tables and a pseudo-random generator with a fixed
 * seed, so that a build yields the same text on every run. One object writes one document by
 * appending to a shared buffer, and it records each label it makes so that later sentences can
 * refer to it. Every draw moves the generator on, so a change to a table or to the order of draws
 * alters all the text after it. The finished documents are kept in statics and handed out by
 * reference.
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

// Goes right after the class line. It declares the environments and the commands `\R`, `\norm` and
// `\tr` that the tables below use. `book_in_files` cuts from the first `\newtheorem` to the next
// blank line, so the macros must stay one block without a blank line inside.
constexpr std::string_view preamble = R"(\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage{amsmath,amssymb,amsthm}
\usepackage{graphicx}
\usepackage{hyperref}

\newtheorem{theorem}{Theorem}[section]
\newtheorem{lemma}[theorem]{Lemma}
\newtheorem{definition}[theorem]{Definition}
\newtheorem{proposition}[theorem]{Proposition}
\newtheorem{corollary}[theorem]{Corollary}
\newcommand{\R}{\mathbb{R}}
\newcommand{\norm}[1]{\left\lVert #1 \right\rVert}
\DeclareMathOperator{\tr}{tr}

\title{Spectral Estimates for Weighted Operators}
\author{Zoë Example \and Ivan Sample}
\date{}

\begin{document}
\maketitle

)";

// The accented words put characters of several bytes into the text, so byte offsets and character
// counts differ.
constexpr std::string_view adjectives[] = {"bounded", "compact",  "discrete", "weighted",
                                           "convex",  "uniform",  "singular", "positive",
                                           "Hölder",  "limiting", "naïve",    "self-adjoint"};
constexpr std::string_view nouns[] = {"operator",   "measure",    "sequence", "kernel",
                                      "estimate",   "solution",   "spectrum", "boundary",
                                      "martingale", "projection", "lattice",  "functional"};
constexpr std::string_view verbs[] = {"dominates",    "converges to",   "is controlled by",
                                      "determines",   "commutes with",  "depends only on",
                                      "approximates", "factors through"};
// Three of the nine are empty, so a third of the draws add no opening phrase.
constexpr std::string_view openings[] = {"",
                                         "",
                                         "",
                                         "in particular, ",
                                         "it follows that ",
                                         "on the other hand, ",
                                         "we now show that ",
                                         "for the same reason, ",
                                         "recall that "};
// `formula` replaces each # by a number.
constexpr std::string_view terms[] = {
    R"(\norm{T_{#} f}_2)",           R"(\lambda_{#})",    R"(\frac{\alpha + #}{n^2})",
    R"(\sum_{k=1}^{#} a_k x^k)",     R"(\tr(A^{#} B))",   R"(\sqrt{# + \varepsilon})",
    R"(\int_{\R} e^{-# t^2} \, dt)", R"(\mu(\Omega_{#}))"};
constexpr std::string_view relations[] = {"=", "\\leq", "\\geq", "\\approx"};
constexpr std::string_view statements[] = {"theorem", "lemma", "definition"};
// Names of environments declared in the preamble. The lemma stands twice, so it is drawn a third
// of the time.
constexpr std::string_view claims[] = {"lemma", "lemma", "proposition", "definition", "theorem", "corollary"};
constexpr std::string_view claim_names[] = {"Lemma", "Proposition", "Theorem", "Corollary"};
/// Short formulas of the kind that stand between a book's words.
constexpr std::string_view symbols[] = {"x_{#}",        "u_n",
                                        "\\lambda_{#}", "\\Omega",
                                        "t > 0",        "n \\geq #",
                                        "f \\in L^{#}", "\\norm{u}_{#}",
                                        "\\varepsilon", "k = 1, \\dots, #",
                                        "A_{#}",        "\\mu(E)",
                                        "p < #",        "\\alpha_{#} \\leq \\beta",
                                        "C_{#}"};

// Counted in bytes, including the space before the last word.
constexpr size_t line_width = 96;
/// A book's lines are broken by hand, shorter: at 58 columns its 1.8 MB make some 40,800 lines, as a real
/// mathematical book of that size has.
constexpr size_t book_line_width = 58;
// Citations draw a number below this and the bibliography writes an entry for each, so no citation
// lacks its source.
constexpr size_t source_count = 30;
constexpr size_t sections_in_chapter = 8;

// Both writers start the text afresh but keep the labels and the generator's state. A second
// document from the same object would therefore refer to labels of the first, which is why each
// document gets an object of its own.
class Author {
public:
    std::string write(std::string_view document_class, size_t size) {
        text_ = fmt::format("\\documentclass[11pt]{{{}}}\n{}", document_class, preamble);
        // The ending is made first because its length decides where the body stops. Its random
        // draws thus come before those of the body, although it stands last in the text.
        const std::string ending = bibliography() + "\\end{document}\n";
        // The size must exceed that of the ending, since this unsigned difference would wrap
        // around otherwise. The result is somewhat longer than asked for, as the last piece is
        // always finished.
        const size_t body_end = size - ending.size();
        for (size_t section = 0; text_.size() < body_end; ++section) {
            // Sections 0, 8, 16 and so on open a chapter, and only in the book class, as an
            // article has none.
            if (document_class == "book" && section % sections_in_chapter == 0)
                heading("chapter", "ch");
            heading("section", "sec");
            // Ten to nineteen rounds, each a paragraph of three to seven sentences and perhaps a
            // block. The size is checked in every round so that a section can end early.
            for (size_t left = 10 + below(10); left > 0 && text_.size() < body_end; --left) {
                text_ += paragraph(3 + below(5)) + "\n";
                block();
            }
        }
        return text_ + ending;
    }

    /// A book as mathematicians write them, in one file: a section about every hundred lines, a labelled
    /// statement with a proof citing two or three of the earlier ones every twenty to forty lines, a few
    /// inline formulas in most lines, displays, aligned equations, enumerations, comments, and blank lines
    /// only here and there, so that environments, displays and prose follow one another directly.
    std::string write_book(size_t size) {
        text_ = fmt::format("\\documentclass[11pt]{{book}}\n{}", preamble);
        const std::string ending = bibliography() + "\\end{document}\n";
        const size_t body_end = size - ending.size();
        for (size_t section = 0; text_.size() < body_end; ++section) {
            if (section % sections_in_chapter == 0)
                heading("chapter", "ch");
            text_ += fmt::format("\\section{{{}}}\\label{{{}}}\n", title(), new_label("sec"));
            if (below(2) == 0)
                text_ += "\n";
            // Two or three rounds, each with exactly one claim, so the statements a proof can cite
            // grow steadily through the book.
            for (size_t left = 2 + below(2); left > 0 && text_.size() < body_end; --left) {
                dense_paragraph(1 + below(3));
                claim();
                gap();
                dense_paragraph(1 + below(2));
                gap();
                dense_block();
            }
            text_ += "\n";
        }
        return text_ + ending;
    }

private:
    // A number from 0 to limit - 1, so `below(5) == 0` holds about one time in five and `3 +
    // below(5)` gives 3 to 7. The limit must not be zero, as it is a divisor.
    size_t below(size_t limit) { return random_() % limit; }

    // With 4 drawn, `x_{#}` becomes `$x_{4}$`. A number is drawn even when the symbol has no place
    // for it.
    std::string symbol() { return "$" + replace_all(pick(symbols), "#", std::to_string(1 + below(9))) + "$"; }

    std::string new_label(std::string_view kind) {
        // The suffix is the count of labels so far, which keeps labels unique when a noun repeats:
        // the first may be `ch:kernel-0`, the next `sec:kernel-1`.
        labels_.push_back(fmt::format("{}:{}-{}", kind, pick(nouns), labels_.size()));
        // Equations and statements are also listed apart, because `citation` words a reference to
        // each differently. Sections and chapters are not cited there.
        if (kind == "eq")
            equations_.push_back(labels_.back());
        else if (kind != "sec" && kind != "ch")
            claim_labels_.push_back(labels_.back());
        return labels_.back();
    }

    /// A reference to an earlier statement or equation, as a proof cites them.
    std::string citation() {
        // A third of the citations go to an equation once there is one. The checks for empty lists
        // also keep `below` from a limit of zero.
        if (!equations_.empty() && below(3) == 0)
            return fmt::format("\\eqref{{{}}}", equations_[below(equations_.size())]);
        // Before the first claim of the book there is no statement to refer to, so a source is
        // cited instead.
        if (claim_labels_.empty())
            return fmt::format("\\cite{{source{}}}", below(source_count));
        return fmt::format("{}~\\ref{{{}}}", pick(claim_names), claim_labels_[below(claim_labels_.size())]);
    }

    /// A sentence with a formula every few words.
    std::string dense_sentence(size_t references) {
        std::string text;
        // Four sentence beginnings, equally likely, which the clause after the switch completes.
        switch (below(4)) {
        case 0:
            text = fmt::format("let {} be the {} of {} on {}, so that {}", symbol(), thing(), symbol(),
                               symbol(), symbol());
            break;
        case 1:
            text = fmt::format("since {} and {} for {}, the {} of {}", symbol(), symbol(), symbol(),
                               pick(nouns), symbol());
            break;
        case 2:
            text = fmt::format("{}for {} the {} on {} and {}", pick(openings), symbol(), thing(), symbol(),
                               symbol());
            break;
        default: text = fmt::format("the \\emph{{{}}} of {} with {}", thing(), symbol(), symbol()); break;
        }
        text += fmt::format(" {} every {} with {} and {}", pick(verbs), pick(nouns), symbol(), symbol());
        for (; references > 0; --references)
            text += fmt::format("{}{}", below(2) == 0 ? ", by " : " as in ", citation());
        // The tie is not whitespace, so `split_whitespace` leaves the citation attached to its
        // word and no line break comes between them.
        if (below(6) == 0)
            text += fmt::format("~\\cite{{source{}}}", below(source_count));
        return unicode::capitalize(text) + ".";
    }

    /// Lines of prose broken by hand, some with a comment at their end.
    void dense_lines(size_t sentences, size_t references) {
        std::string text;
        for (; sentences > 0; --sentences) {
            // Only whether `references` is zero matters here: otherwise about half the sentences
            // get one or two citations. With zero no number is drawn for the choice.
            const std::string words = dense_sentence(references > 0 && below(2) == 0 ? 1 + below(2) : 0);
            for (const std::string_view word : split_whitespace(words)) {
                const size_t column = text.size() - line_start(text, text.size());
                if (!text.empty()) {
                    // The space before the word counts too: at column 50 a word of 7 bytes still
                    // fits and fills the line to 58, while one of 8 starts the next line.
                    if (column + word.size() >= book_line_width) {
                        // The comment goes in just before the line break, so that it hides nothing
                        // of the prose. Such a line runs past the width.
                        if (below(15) == 0)
                            text += fmt::format(" % {}", thing());
                        text += '\n';
                    } else {
                        text += ' ';
                    }
                }
                text += word;
            }
        }
        text_ += text + "\n";
    }

    void dense_paragraph(size_t sentences) {
        dense_lines(sentences, 1);
        // `dense_lines` ends with a line break, so this comment has a line to itself.
        if (below(5) == 0)
            text_ += fmt::format("% {}\n", thing());
    }

    /// Most often nothing, so that what follows starts on the next line.
    void gap() {
        if (below(3) == 0)
            text_ += "\n";
    }

    void display() {
        // Three equally likely forms, of which the last two add a label that later proofs can
        // cite.
        switch (below(3)) {
        case 0: text_ += fmt::format("\\[\n  {}\n\\]\n", formula()); break;
        case 1:
            text_ += fmt::format("\\begin{{equation}}\\label{{{}}}\n  {}\n\\end{{equation}}\n",
                                 new_label("eq"), formula());
            break;
        default:
            text_ += fmt::format(
                "\\begin{{align}}\n  u &= {} \\label{{{}}}\\\\\n  v &= {} \\nonumber\n\\end{{align}}\n",
                formula(), new_label("eq"), formula());
            break;
        }
    }

    void enumeration() {
        text_ += "\\begin{enumerate}\n";
        for (size_t item = 2 + below(3); item > 0; --item) {
            text_ += "\\item ";
            // The lines are measured without the `\item ` already written, so an item's first line
            // can be 6 bytes longer than the others.
            dense_lines(1, 1);
        }
        text_ += "\\end{enumerate}\n";
    }

    /// A labelled statement, and a proof of it that cites earlier ones, but for a definition.
    void claim() {
        const std::string kind = pick(claims);
        const std::string name = below(3) == 0 ? fmt::format("[{}]", unicode::capitalize(thing())) : "";
        // Doubled braces in the format print single ones. A lemma may give `\begin{lemma}[Compact
        // kernel]\label{lem:measure-12}`, the label's kind being the first three letters of the
        // environment's name.
        text_ += fmt::format("\\begin{{{}}}{}\\label{{{}}}\n", kind, name, new_label(kind.substr(0, 3)));
        dense_lines(1 + below(2), 0);
        if (below(5) == 0)
            enumeration();
        text_ += fmt::format("\\end{{{}}}\n", kind);
        // A definition has nothing to prove.
        if (kind == "definition")
            return;
        gap();
        text_ += "\\begin{proof}\n";
        dense_lines(1 + below(2), 2);
        display();
        dense_lines(1 + below(2), 1);
        if (below(4) == 0)
            enumeration();
        // The claim itself has its label by now, so both citations are references to statements or
        // equations, not to sources.
        text_ += fmt::format("This proves the claim, by {} and {}.\n", citation(), citation());
        text_ += "\\end{proof}\n";
    }

    void dense_block() {
        // Of ten rolls, four give a display, two an enumeration, one a table and one a comment.
        // The other two add nothing, not even a gap.
        const size_t roll = below(10);
        if (roll < 4)
            display();
        else if (roll < 6)
            enumeration();
        else if (roll == 6)
            table();
        else if (roll == 7)
            text_ += fmt::format("% {}: check the constants once more.\n", thing());
        else
            return;
        gap();
    }
    std::string pick(std::span<const std::string_view> choices) {
        return std::string(choices[below(choices.size())]);
    }

    std::string thing() { return pick(adjectives).append(" ").append(pick(nouns)); }
    std::string title() { return unicode::capitalize(thing()).append(" and the ").append(thing()); }
    // The index is a single digit, so it needs no braces as a subscript.
    std::string term() { return pick(terms).append(" + C_").append(std::to_string(below(10))); }

    std::string formula() {
        const std::string text = term().append(" ").append(pick(relations)).append(" ").append(pick(terms));
        // One number from 2 to 201 fills every place in the formula: with 17, `\lambda_{#} + C_3
        // \leq \tr(A^{#} B)` becomes `\lambda_{17} + C_3 \leq \tr(A^{17} B)`.
        return replace_all(text, "#", std::to_string(2 + below(200)));
    }

    // Shares its numbering with `new_label` but returns the whole command and does not offer the
    // label to `citation`.
    std::string label(std::string_view kind) {
        labels_.push_back(fmt::format("{}:{}-{}", kind, pick(nouns), labels_.size()));
        return fmt::format("\\label{{{}}}", labels_.back());
    }

    std::string qualifier() {
        // Six rolls in ten add something. Each text brings its own space, tie or comma, so an
        // empty one leaves no gap before the full stop.
        switch (below(10)) {
        case 0: return fmt::format("~\\cite{{source{}}}", below(source_count));
        // The list is not empty here, because `write` puts a section heading with its label before
        // the first paragraph.
        case 1: return fmt::format(" (see~\\ref{{{}}})", labels_[below(labels_.size())]);
        case 2: return fmt::format(" of any \\emph{{{}}}", thing());
        case 3: return fmt::format(", known as the ``{}''", thing());
        case 4:
        case 5: return fmt::format(" whenever ${}$", formula());
        default: return "";
        }
    }

    std::string sentence() {
        // The elements of a braced list are evaluated from left to right, which fixes the order of
        // the draws.
        const std::string words[] = {pick(openings), "the ",  thing(),     " ", pick(verbs),
                                     " every ",      thing(), qualifier(), "."};
        return unicode::capitalize(join(words, ""));
    }

    /// Most authors break their lines by hand; some paragraphs are one long line.
    std::string paragraph(size_t sentences) {
        // One paragraph in four is not wrapped and stays on a single line, however long.
        const bool wraps = below(4) != 0;
        std::string text;
        for (; sentences > 0; --sentences) {
            const std::string words = sentence();
            for (const std::string_view word : split_whitespace(words)) {
                const size_t column = text.size() - line_start(text, text.size());
                if (!text.empty())
                    text += wraps && column + word.size() >= line_width ? '\n' : ' ';
                text += word;
            }
        }
        return text + "\n";
    }

    void heading(std::string_view command, std::string_view kind) {
        text_ += fmt::format("\\{}{{{}}}\n", command, title());
        text_ += label(kind) + "\n\n";
    }

    /// The parts are a braced list so that they draw their random numbers in order.
    void environment(std::string_view name, std::initializer_list<std::string> parts) {
        // The `\end` follows the parts directly, so the last part has to end with a line break.
        // Options such as `[htbp]` come first in the parts.
        text_ += fmt::format("\\begin{{{0}}}{1}\\end{{{0}}}\n\n", name, join(parts, ""));
    }

    std::string caption(std::string_view kind) {
        // The label follows the caption because it takes its number from it.
        return join(std::initializer_list<std::string>{"  \\caption{", title(), ".}\n  ", label(kind), "\n"},
                    "");
    }

    void table() {
        std::string rows;
        for (int row = 0; row < 4; ++row) {
            // The error is padded to three digits, so 7 becomes `$0.007$`.
            const std::string cells[] = {thing(), std::to_string(below(1000)),
                                         fmt::format("$0.{:03}$", below(1000))};
            rows += fmt::format("    {} \\\\\n", join(cells, " & "));
        }
        environment(
            "table",
            {"[htbp]\n  \\centering\n  \\begin{tabular}{lrr}\n    Method & Steps & Error \\\\ \\hline\n",
             rows, "  \\end{tabular}\n", caption("tab")});
    }

    void block() {
        // Of 24 rolls, five give an equation, two an align and four a statement with its proof.
        // One each goes to a list, a table, a figure, a comment and a subsection; the remaining
        // eight add nothing, so paragraphs often follow one another.
        const size_t roll = below(24);
        if (roll < 5) {
            environment("equation", {label("eq"), "\n  ", formula(), "\n"});
        } else if (roll < 7) {
            environment("align",
                        {"\n  u &= ", formula(), " \\\\\n  v &= ", formula(), " ", label("eq"), "\n"});
        } else if (roll < 11) {
            environment(pick(statements), {label("thm"), "\n", paragraph(2)});
            environment("proof", {"\n", paragraph(2), "\\[ ", formula(), " \\]\n", paragraph(1)});
        } else if (roll == 11) {
            environment("itemize",
                        {"\n  \\item ", paragraph(1), "  \\item ", paragraph(2), "  \\item ", paragraph(1)});
        } else if (roll == 12) {
            table();
        } else if (roll == 13) {
            environment("figure", {"[htbp]\n  \\centering\n  \\rule{0.6\\linewidth}{3cm}\n", caption("fig")});
        } else if (roll == 14) {
            text_ += fmt::format("% Check the {} once more.\n\n", thing());
        } else if (roll == 15) {
            heading("subsection", "sec");
        }
    }

    std::string bibliography() {
        std::string text = "\\begin{thebibliography}{99}\n";
        // Thirty entries, dated 1990 to 2019. The titles use only the word tables, so this can run
        // before any label exists.
        for (size_t source = 0; source < source_count; ++source)
            text += fmt::format("\\bibitem{{source{}}} A.~Author, \\emph{{{}}}, {}.\n", source, title(),
                                1990 + source);
        return text + "\\end{thebibliography}\n\n";
    }

    // Never seeded explicitly, so each object starts from the same default state.
    std::minstd_rand random_;
    // All labels of the document, from both `label` and `new_label`; its size numbers the next
    // one.
    std::vector<std::string> labels_;
    std::vector<std::string> equations_;
    std::vector<std::string> claim_labels_;
    std::string text_;
};

}  // namespace

// Written on the first call, then shared by all callers.
const std::string& paper() {
    static const std::string text = Author().write("article", 50'000);
    return text;
}

const std::string& book() {
    static const std::string text = Author().write_book(1'800'000);
    return text;
}

const Files& book_in_files() {
    static const Files files = [] {
        std::string main = book();
        const size_t start = main.find("\\newtheorem");
        const size_t end = main.find("\n\n", start);
        // The block is copied with its final line break, so the commands added below start on a
        // new line. The replacement leaves that break in the main file.
        std::string macros = main.substr(start, end + 1 - start);
        main.replace(start, end - start, "\\input{macros}");
        // Command names are letters only: \bkopaa, \bkopab, ...
        for (size_t i = 0; i < 300; ++i) {
            // The letters count in base 26: 0 gives `aa`, 26 gives `ba` and 299 gives `ln`. Two
            // letters suffice for 676 names.
            const char name[] = {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26), '\0'};
            // The first one reads `\newcommand{\bkopaa}[1]{\operatorname{op}_{0}(#1)}`.
            macros +=
                fmt::format("\\newcommand{{\\bkop{}}}[1]{{\\operatorname{{op}}_{{{}}}(#1)}}\n", name, i);
        }
        return Files{{"main.tex", std::move(main)}, {"macros.tex", std::move(macros)}};
    }();
    return files;
}

}  // namespace quorbin::bench
