/*
 * Generates random LaTeX documents from a table of fragments, cuts them into chunks and projects
 * each chunk for several carets. The resulting views are checked structurally rather than against
 * expected output: a walk over leaves and segments must tile the chunk's source and each leaf's
 * text without gaps. The views built for one chunk are then compared pairwise, so that whenever
 * `is_current` would let a view be reused for another caret, the two views hold the same leaves.
 * Failure messages carry the whole document, because a failing input exists nowhere else.
 */
#include "latex/projection/chunk.h"
#include "latex/projection/declared.h"
#include "latex/projection/project/project.h"

#include <gtest/gtest.h>

#include <random>

// Over random documents, broken ones among them, and random carets: every byte of a chunk lands in exactly
// one segment, and what a segment shows as text is its source.

namespace quorbin::latex::projection::project {
namespace {

// Whole constructs stand beside fragments that only open or close one, such as "{", "\\end{x}" or
// "\\caption{", so joined picks give nested, crossed and unterminated input. Lone "\r", CRLF and
// multi-byte characters exercise the byte offsets. Adding, removing or moving an entry changes
// which documents the fixed seed yields.
constexpr std::string_view pieces[] = {
    "word ",
    "other words. ",
    "\\textbf{bold} ",
    "\\emph{it} ",
    "$x^2$ ",
    "\\cite{key} ",
    "a -- b ",
    "``q'' ",
    "it's ",
    "a~b ",
    "\\% ",
    "\\LaTeX{} ",
    "\\LaTeX ",
    "\\ref{r} ",
    "\\footnote{n \\cite{c}} ",
    "\\verb|v b| ",
    "\\foo{bar} ",
    "\\textcolor{red}{hot} ",
    "\\href{u}{t} ",
    "é ",
    "😀 ",
    "\\\\[2pt] ",
    "% comment\n",
    "\n",
    "\n\n",
    "\r\n",
    "\r\n\r\n",
    "{",
    "}",
    "\\begin{itemize}",
    "\\end{x}",
    "\\verb|",
    "$",
    "\\[ x \\]\n",
    "as follows \\begin{equation} a = b \\end{equation} and ",
    "\\begin{align} x \\end{align}\n",
    "\\begin{proof}\nso \\begin{equation} a \\end{equation} and\n\\end{proof}\n",
    "\\section{Title} \\label{s}\n",
    "\\section{Broken\n",
    "\\begin{itemize}\n\\item one\n\\item[x] two\n\\item[] three\n\\end{itemize}\n",
    // One case, over two lines.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "\\begin{description}\n\\item[Term] text\n\n\\item \\begin{enumerate}\n\\item in\n\\end{enumerate}\n"
    "\\end{description}\n",
    "\\begin{description}\n\\item[a $x$, {b}] t\n\\item[$y$]\n\\end{description}\n",
    "See \\ref{a_b} and \\label{c_d}.\n\\begin{figure}\n\\includegraphics{a}\\label{f:a_b}\n\\end{figure}\n",
    "\\begin{theorem}[Name] \\label{t}\nBody $y$.\n\n\\[ z \\]\n\\end{theorem}\n",
    "\\begin{abstract}\nWe show.\n\\end{abstract}\n",
    "\\begin{quote}\n\\begin{center}\nx\n\\end{center}\n\\end{quote}\n",
    "\\begin{figure}[h]\n\\centering\n\\includegraphics{a}\n\\caption{Cap "
    "\\emph{x}}\\label{f}\n\\end{figure}\n",
    "\\begin{figure}\n\\begin{subfigure}{0.5\\textwidth}\n\\includegraphics{a}\n\\end{subfigure}\\hfill\n"
    "\\subfloat[L]{\\includegraphics{b}}\n\\end{figure}\n",
    "\\begin{table}\n\\caption{T}\n\\begin{tabular}{|l|>{$}c<{$}|}\n\\hline\na & x^2 \\\\ \\hline\n"
    "\\multicolumn{2}{c}{wide} \\\\\n\\cline{1-1}\n  & \n\\end{tabular}\n\\end{table}\n",
    "\\begin{tabular}{ll}\na & b & c\n\\end{tabular}\n",
    "\\begin{equation}\nx\n\\end{equation}\n",
    "\\begin{equation}\nx\n\\end{equation} tail\n",
    "\\begin{verbatim}\n{ $\n\\end{verbatim}\n",
    "text \\maketitle more\n",
    "\r",
    "\t",
    "\u00A0",
    "\\item ",
    "[",
    "]",
    "\\\\",
    "&",
    "\\end{itemize}\n",
    "\\begin{tabular}{ll}\n",
    "\\end{tabular}\n",
    "\\begin{figure}\n",
    "\\end{figure}\n",
    "\\caption{",
    "\\subfloat[",
    "\\textbf{",
    "\\section*{S}\n",
    "\\end{document}",
    "\\begin{document}\n",
    "\\begingroup\\ttfamily 'a'\\endgroup 'b' ",
    "\\bibliographystyle{plain}\n",
};

std::string random_document(std::mt19937& random) {
    std::string document;
    const auto count = std::uniform_int_distribution<int>(1, 14)(random);
    // The distribution includes both ends, hence the minus one. Picks may repeat, and since no
    // piece is empty, neither is a document.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int i = 0; i < count; ++i) {
        document += pieces[pick(random)];
    }
    return document;
}

/// Whether `shown` is `source` as a text segment outside source shows it: line breaks become spaces, except
/// the line feeds that end or precede a comment, which stay.
bool shows_as_text(std::string_view shown, std::string_view source) {
    // Equal sizes are needed for the shared index below, and they make a line break keep its byte
    // count: "\r\n" shows as two characters, not one.
    if (shown.size() != source.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const bool line_break = source[i] == '\n' || source[i] == '\r';
        // A carriage return may only show as a space; a line feed may show as a space or as
        // itself. So "a\r\nb" passes as "a", two spaces, "b", or with the second of them still a
        // line feed.
        if (line_break ? !(shown[i] == ' ' || (shown[i] == '\n' && source[i] == '\n'))
                       : shown[i] != source[i]) {
            return false;
        }
    }
    return true;
}

// Three cursors do the work: `at` runs over the chunk from leaf to leaf, while `source` and
// `shown` run over one leaf from segment to segment. Each start must equal the cursor, so a gap
// and an overlap both fail. An ASSERT here returns from this function only; the caller has to look
// for the fatal failure itself.
void check(const ChunkView& view, std::string_view text, Local content_len, const std::string& where) {
    ASSERT_FALSE(view.leaves.empty()) << where;
    Local at;
    for (std::size_t l = 0; l < view.leaves.size(); ++l) {
        const auto& leaf = view.leaves[l];
        ASSERT_EQ(leaf.source.start, at) << where << " leaf " << l;
        Local source = leaf.source.start;
        Shown shown;
        for (const auto& segment : leaf.segments) {
            ASSERT_EQ(segment.source.start, source) << where << " leaf " << l;
            ASSERT_EQ(segment.shown.start, shown) << where << " leaf " << l;
            // Checked before the slice below is taken, so that a segment reaching past the chunk
            // ends the check instead of being read.
            ASSERT_LE(segment.source.end.value(), text.size()) << where;
            const auto piece = local_slice(text, segment.source);
            const auto shows =
                std::string_view(leaf.text).substr(segment.shown.start.value(), segment.shown.size().value());
            if (segment.is_text()) {
                // A source leaf shows its bytes unchanged, line breaks included; in other leaves
                // the breaks may have become spaces.
                if (leaf.is<leaf_role::Source>()) {
                    EXPECT_EQ(shows, piece) << where;
                } else {
                    EXPECT_TRUE(shows_as_text(shows, piece))
                        << where << ": «" << shows << "» for «" << piece << "»";
                }
            } else if (const auto* hidden = segment.hidden()) {
                // A hidden segment takes up source but no shown text. For `\textbf{x}` shown as
                // "x", the source cursor moves over the command and braces while the shown cursor
                // stays put.
                EXPECT_TRUE(segment.shown.empty()) << where;
                if (hidden->side) {
                    EXPECT_LT(hidden->side->construct, view.constructs.size()) << where;
                }
            } else {
                // What is neither text nor hidden is an atom, whose `construct` is an index into
                // the view's constructs.
                EXPECT_LT(segment.atom()->construct, view.constructs.size()) << where;
            }
            source = segment.source.end;
            shown = segment.shown.end;
        }
        ASSERT_EQ(source, leaf.source.end) << where << " leaf " << l;
        // Text at the end of the leaf that no segment accounts for fails here.
        ASSERT_EQ(shown, Shown{leaf.text.size()}) << where << " leaf " << l;
        at = leaf.source.end;
    }
    EXPECT_EQ(at, Local{text.size()}) << where;
    // When the whole chunk shows as source, its leaf still covers all of the chunk's bytes, but
    // its text stops at `content_len`.
    if (view.blocks.size() == 1) {
        if (const auto* source = std::get_if<block::Source>(&view.blocks[0].value)) {
            EXPECT_EQ(view.leaves[source->leaf].text, slice_to(text, content_len.value())) << where;
        }
    }
}

// Compares leaf texts and segments in order, and blocks by their count alone.
bool same_leaves(const ChunkView& a, const ChunkView& b) {
    if (a.leaves.size() != b.leaves.size() || a.blocks.size() != b.blocks.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.leaves.size(); ++i) {
        if (a.leaves[i].text != b.leaves[i].text || a.leaves[i].segments != b.leaves[i].segments) {
            return false;
        }
    }
    return true;
}

TEST(ViewInvariants, EveryByteLandsInOneSegment) {
    // The constant seed makes a failure repeat from run to run with the same standard library.
    std::mt19937 random(1234);
    const auto declared = Declared::read("", "\\newcommand{\\Co}{Company}\\newtheorem{conj}{Conjecture}");
    for (int round = 0; round < 400; ++round) {
        const auto document = random_document(random);
        const auto chunks = Chunked::of(document);
        for (std::size_t c = 0; c < chunks.spans.size(); ++c) {
            const auto& span = chunks.spans[c];
            // The last field is the bibliography flag, on in even rounds, so both ways of showing
            // `\bibliographystyle` come up.
            const ChunkInput input{
                span.text(document), &declared, span.content_len, span.kind, span.end == At{document.size()},
                round % 2 == 0};
            const Local size{input.text.size()};
            // The upper bound is included, as a caret may stand after the last byte.
            std::uniform_int_distribution<std::uint32_t> numbers(0, size.value());
            const auto offset = [&](auto& random) { return Local{numbers(random)}; };
            const Local near = offset(random);
            // No caret, a random one, two at most one byte apart, and a range whose ends may come
            // in either order. The neighbours make it likely that one view serves two carets; at
            // the chunk's end they coincide. Braced initializers run left to right, so the draws
            // keep their order.
            const Caret carets[] = {{},
                                    Caret::at(offset(random)),
                                    Caret::at(near),
                                    Caret::at(std::min(near + Local{1}, size)),
                                    Caret{offset(random), offset(random)}};
            // Filled in the order of `carets`, so that index `a` or `b` below means the same caret
            // in both.
            std::vector<ChunkView> views;
            for (const auto& caret : carets) {
                const auto where = "document «" + document + "» chunk " + std::to_string(c);
                auto view = project(input, caret, false);
                check(view, input.text, input.content_len, where);
                EXPECT_TRUE(is_current(view, input, caret, false)) << where;
                // Stops at the first broken view, before it is stored and compared.
                if (::testing::Test::HasFatalFailure()) {
                    return;
                }
                views.push_back(std::move(view));
            }
            // A view that counts as current for another caret is what that caret would build.
            for (std::size_t a = 0; a < views.size(); ++a) {
                // Both directions of a pair are tried, as nothing here assumes that `is_current`
                // is symmetric.
                for (std::size_t b = 0; b < views.size(); ++b) {
                    if (a != b && is_current(views[a], input, carets[b], false)) {
                        EXPECT_TRUE(same_leaves(views[a], views[b]))
                            << "document «" << document << "» chunk " << c;
                    }
                }
            }
            // The raw projection must tile the chunk in the same way.
            check(project(input, {}, true), input.text, input.content_len, "raw");
        }
    }
}

}  // namespace
}  // namespace quorbin::latex::projection::project
