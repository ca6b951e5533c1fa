#pragma once

#include <fmt/format.h>

#include <string>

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
                                       "A paragraph after a blank line, with $a^2 + b^2 = c^2$ in it.\n"
                                       "\n",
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

}  // namespace quorbin::latex::testing
