#pragma once

#include "support/range.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorbin::latex::testing {

/// A mathematical book in one file, shaped as real ones are: a preamble that defines commands, a section
/// with its label every few dozen lines, statements with labels and proofs that cite them, inline formulas
/// in most lines, displays and aligns, lists, `%` comments at the ends of lines, paragraphs that no blank
/// line ends, and now and then a verbatim listing, an `\iffalse` block and a chapter with CRLF line ends.
inline std::string book_shape(int chapters = 24) {
    std::string book = "\\documentclass{book}\n"
                       "\\usepackage{amsmath,amsthm}\n"
                       "\\newcommand{\\R}{\\mathbb{R}}\n"
                       "\\newtheorem{lemma}{Lemma}\n"
                       "\\begin{document}\n"
                       "\\tableofcontents\n\n";
    for (int chapter = 0; chapter < chapters; ++chapter) {
        std::string part = fmt::format("\\chapter{{Chapter {0}}}\\label{{ch:{0}}}\n"
                                       "We study $f_{0}\\colon \\R \\to \\R$ and its limit $g$, as in "
                                       "\\cite{{key{0}}}. % see the notes\n"
                                       "Each $x$ has a neighbourhood $U_x$ where $f(x) < {0}$ holds.\n"
                                       "\\section{{Limits {{of}} maps {0}}}\\label{{sec:{0}}}\n"
                                       "\\begin{{lemma}}\\label{{lem:{0}}}\n"
                                       "For all $n$ the map $f_n$ is \\emph{{bounded}} by $\\{{n\\}}$:\n"
                                       "\\begin{{enumerate}}\n"
                                       "\\item $f_n(0) = 0$,\n"
                                       "\\item $|f_n| \\le 1$.\n"
                                       "\\end{{enumerate}}\n"
                                       "\\end{{lemma}}\n"
                                       "\\begin{{proof}}\n"
                                       "By \\ref{{sec:{0}}} and \\eqref{{eq:{0}}} the claim follows, since\n"
                                       "\\[ \\int_0^1 f_n \\, dx \\le {0}. \\]\n"
                                       "\\begin{{align}}\n"
                                       "  u &= v + {0} \\label{{eq:{0}}} \\\\\n"
                                       "  w &= \\frac{{u}}{{2}}\n"
                                       "\\end{{align}}\n"
                                       "Hence $u \\neq w$ by Lemma~\\ref{{lem:{0}}}.\n"
                                       "\\end{{proof}}\n"
                                       "\n"
                                       "A paragraph after a blank line, with $a^2 + b^2 = c^2$ in it, as "
                                       "Chapter~\\ref{{ch:{1}}} shows.\n"
                                       "\n",
                                       chapter, chapter + 1);
        if (chapter % 4 == 1)
            part += fmt::format("\\begin{{figure}}\n\\centering\n\\caption{{A picture of $f_{0}$}}"
                                "\\label{{fig:{0}}}\n\\end{{figure}}\n\n",
                                chapter);
        if (chapter % 5 == 2)
            part += "\\begin{verbatim}\n$ unpaired { \\ref{none}\n\n\\section{Not one}\n\\end{verbatim}\n\n";
        if (chapter % 7 == 3)
            part += "\\iffalse\n\\begin{lemma} hidden {\n\n\\fi\nAfter the hidden part.\n\n";
        if (chapter % 6 == 4) {
            std::string crlf;
            for (const char c : part) {
                if (c == '\n')
                    crlf += '\r';
                crlf += c;
            }
            part = std::move(crlf);
        }
        book += part;
    }
    book += "\\end{document}\n";
    return book;
}

/// A book with the habits of one kept by hand for years: macros and theorem styles in `\makeatletter`,
/// displays begun and ended by shorthand macros, `$$` displays over lines, cases and `\left( … \right)`
/// across a line break, footnotes with formulas and citations, `\verb`, labelled and nested lists, paragraphs
/// ended by `\par`, `\medskip` or nothing, chapters without a blank line, a proof begun in a comment and an
/// `\iffalse` block holding half an environment, pictures and a bibliography.
inline std::string rich_book_shape(int chapters = 12) {
    std::string book = "\\documentclass{book}\n"
                       "\\usepackage{amsmath,amsthm,tikz}\n"
                       "\\makeatletter\n"
                       "\\def\\@norm#1{\\left\\lVert #1\\right\\rVert}\n"
                       "\\newcommand{\\nrm}[1]{\\@norm{#1}}\n"
                       "\\makeatother\n"
                       "\\newcommand{\\be}{\\begin{equation}}\n"
                       "\\newcommand{\\ee}{\\end{equation}}\n"
                       "\\DeclareMathOperator{\\supp}{supp}\n"
                       "\\theoremstyle{plain}\n"
                       "\\newtheorem{lemma}{Lemma}[section]\n"
                       "\\theoremstyle{definition}\n"
                       "\\newtheorem{definition}[lemma]{Definition}\n"
                       "\\theoremstyle{remark}\n"
                       "\\newtheorem*{remark}{Remark}\n"
                       "\\begin{document}\n"
                       "\\frontmatter\n"
                       "\\chapter*{Preface}\n"
                       "We write $\\nrm{u}$ for the norm.\n"
                       "\\mainmatter\n";
    for (int chapter = 0; chapter < chapters; ++chapter) {
        book += fmt::format(
            "\\chapter{{Chapter {0}}}\\label{{ch:{0}}}\n"
            "We study $f_{0}$ on $\\supp f$ as in \\cite{{key{0}}}, where\\footnote{{See \\cite{{key{0}}}; "
            "there $x < {0}$.}}\n"
            "the bound \\verb|{{| holds. % a note\n"
            "\\section{{Limits {0}}}\\label{{sec:{0}}}\n"
            "\\begin{{lemma}}\\label{{lem:{0}}}\n"
            "For all $n$:\n"
            "\\begin{{enumerate}}\n"
            "\\item[(a)] $f_n(0) = 0$,\n"
            "\\begin{{itemize}}\n"
            "\\item nested\n"
            "\\end{{itemize}}\n"
            "\\item[(b)] $|f_n| \\le 1$.\n"
            "\\end{{enumerate}}\n"
            "\\end{{lemma}}\n"
            "%\\begin{{proof}}\n"
            "% An older argument.\n"
            "\\begin{{proof}}\n"
            "By \\ref{{sec:{0}}} and \\eqref{{eq:{0}}},\n"
            "\\be\\label{{eq:{0}}}\n"
            "  u = \\left( v +\n"
            "  {0} \\right)\n"
            "\\ee\n"
            "$$\n"
            "  f(x) = \\begin{{cases}} 1 & \\text{{if }} x > 0, \\\\ 0 & \\text{{otherwise}} \\end{{cases}}\n"
            "$$\n"
            "and Lemma~\\ref{{lem:{0}}} ends it.\n"
            "\\end{{proof}}\n"
            "\\par\n"
            "\\paragraph{{A remark.}} Prose goes on\\medskip\n"
            "\\noindent with no blank line, as Chapter~\\ref{{ch:{1}}} shows.\n",
            chapter, chapter + 1);
        if (chapter % 3 == 1)
            book += "\\iffalse\n\\begin{lemma} A draft {\n\\[ x\n\\fi\n";
        if (chapter % 4 == 2)
            book += "\\begin{figure}\n\\begin{tikzpicture}\n\\draw (0,0) -- (1,1);\n\\end{tikzpicture}\n"
                    "\\caption{A picture}\\label{fig:" +
                    std::to_string(chapter) + "}\n\\end{figure}\n";
        if (chapter % 2 == 0)
            book += "\n";
    }
    book += "\\begin{thebibliography}{9}\n\\bibitem{key0} A. Author, \\emph{Title}.\n\\end{thebibliography}\n"
            "\\end{document}\n";
    return book;
}

/// A line of `book` drawn at random, with its line end, of those that open nothing that they do not close:
/// lines of prose, formulas and items, as a writer copies them about.
inline std::string_view whole_line_of(std::string_view book, std::mt19937& random) {
    for (;;) {
        const std::size_t at = random() % book.size();
        const std::size_t from = at == 0 ? 0 : book.rfind('\n', at - 1) + 1;
        const std::size_t end = std::min(book.find('\n', from), book.size() - 1) + 1;
        const std::string_view line = book.substr(from, end - from);
        const bool opens = std::ranges::any_of(
            std::initializer_list<std::string_view>{"\\begin", "\\end", "\\be", "\\ee", "$$", "\\[", "\\]",
                                                    "\\if", "\\fi", "\\verb", "\\\\", "%"},
            [&](std::string_view token) { return line.find(token) != std::string_view::npos; });
        if (!opens && std::ranges::count(line, '{') == std::ranges::count(line, '}') &&
            std::ranges::count(line, '[') == std::ranges::count(line, ']') &&
            std::ranges::count(line, '$') % 2 == 0)
            return line;
    }
}

/// An edit of the book: `removed` bytes from the first `anchor` past the middle (or, with `from_start`, from
/// the start) give way to `inserted`.
struct BookEdit {
    std::string_view anchor;
    std::size_t removed = 0;
    std::string_view inserted;
    bool from_start = false;
};

/// Where `edit` falls in `text`, and the edited text; none if `text` has no anchor for it.
inline std::optional<std::pair<Range, std::string>> edited_by(std::string_view text, const BookEdit& edit) {
    const std::size_t at = text.find(edit.anchor, edit.from_start ? 0 : text.size() / 2);
    if (at == std::string_view::npos)
        return std::nullopt;
    const Range replaced = Range::sized(at, std::min(edit.removed, text.size() - at));
    std::string edited(text.substr(0, at));
    edited += edit.inserted;
    edited += text.substr(replaced.end);
    return std::pair{replaced, std::move(edited)};
}

// The edits that a writer makes, and those whose effect reaches far: bodies and blocks that open or close,
// comments, paragraph breaks made and joined, broken titles and definitions, CRLF line ends, and references,
// citations and labels typed or renamed, and braces, environments and math left open or closed twice.
inline const BookEdit book_edits[] = {
    {"Hence $u", 0, "See \\ref{nowhere}. "},
    {"Hence $u", 0, "\\cite{key1, keyz} "},
    {"We study", 0, "\\label{ch:0} "},
    {"\\label{lem:", 11, "\\label{lem:x"},
    {"\\label{ch:", 10, "\\label{ch:x"},
    {"the claim follows", 0, "x"},
    {"the claim follows", 4, ""},
    {"the claim follows", 0, "\n\n"},
    {"\n\nA paragraph", 1, ""},
    {"\n\nA paragraph", 2, " "},
    {"\nA paragraph", 0, "x"},
    {"\r\n\r\n", 2, "\r\nx"},
    {"\n\nA paragraph", 13, "\n\n$A$ paragra"},
    {"A paragraph after", 0, "\\begin{verbatim}\n"},
    {"\\end{verbatim}", 14, ""},
    {"\\begin{verbatim}", 7, "\\begin{verbatim"},
    {"Each $x$", 0, "\\iffalse "},
    {"\\fi\n", 3, ""},
    {"\\fi\n", 0, "\\fi "},
    {"{bounded}", 0, "% "},
    {"We study", 0, "\\newcommand{\\x}{"},
    {"maps", 0, "new } "},
    {"\\section{", 9, "\\section[short]{"},
    {"\\label{lem:", 7, "\\lab"},
    {"\\ref{sec:", 9, "\\ref{se"},
    {"$a^2", 1, ""},
    {"\\[", 0, "$$"},
    {"\r\n\r\n", 2, ""},
    {"\r\n\r\n", 0, "\r\n"},
    {"\r\n\r\n", 1, ""},
    {"\n\n", 1, "\n\\section{A}\n"},
    {"\\documentclass", 0, "% ", true},
    {"\\begin{document}", 0, "\n\n", true},
    {"\\end{document}", 0, "\\end{verbatim}"},
    {"\\end{document}\n", 15, "\\iffalse\n"},
    {"\\chapter", 3000, "\\chapter{Joined}\n"},
    {"We study", 0, "{"},
    {"Hence $u", 0, "\\begin{proof} "},
    {"Hence $u", 0, "\\end{proof} "},
    {"\\end{align}", 11, "\\end{alig}"},
    {"A paragraph after", 0, "$"},
    {"A paragraph after", 0, "\\end{document}\n"},
    {"\\end{document}", 14, ""},
    {"\\caption{", 0, "\\label{fig:new} "},
    {"\\label{fig:", 11, "\\label{fig:x"},
    {"\\end{figure}", 0, "}"},
};

/// An edit at a random place of a text: `removed` bytes from `at` give way to `inserted`.
struct RandomEdit {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::string_view inserted;
};

/// One of the edits of a chain of random ones on `text`: a third of them take away fewer than `removed_below`
/// bytes, and each puts in one of `pieces`, but for half of those that take something away, which put in
/// nothing.
inline RandomEdit random_edit(std::mt19937& random, std::string_view text,
                              std::span<const std::string_view> pieces, std::size_t removed_below = 8) {
    RandomEdit edit;
    edit.at = random() % (text.size() + 1);
    edit.removed =
        std::min<std::size_t>(random() % 3 == 0 ? random() % removed_below : 0, text.size() - edit.at);
    edit.inserted = edit.removed > 0 && random() % 2 ? "" : pieces[random() % pieces.size()];
    return edit;
}

}  // namespace quorbin::latex::testing
