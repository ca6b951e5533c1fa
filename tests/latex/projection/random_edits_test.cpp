#include "../book_shape.h"
#include "latex/editing/list_scopes.h"
#include "latex/labels/displays.h"
#include "latex/projection/projection.h"
#include "latex/projection/rechunk.h"
#include "support/ascii.h"
#include "support/utf8.h"
#include "test_views.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <tuple>

// The promise of the visual editor: whatever the document and the edit, following the edits gives what
// reading the text afresh gives, a view kept while the caret moves is the one building it afresh gives, and
// every caret stop survives the way to the screen and back.
namespace quorbin::latex::projection {
namespace {

constexpr std::string_view pieces[] = {
    "Some prose with é and 😀 in it.",
    "\\section{Intro}",
    "\\section{Broken",
    "\\section{Spectral estimates\nand their limits}\\label{sec:x}",
    "\\chapter*[Short]{A title % wrapped\r\nwith $x$ and \\cite{k}}",
    "\\subsection[A short title\nwrapped]{Long}",
    "$x + y$",
    "\\begin{itemize}\n\\item one\n\\end{itemize}",
    "\\begin{itemize}",
    "\\end{itemize}",
    "\\[ x \\]",
    "$$\na\n$$",
    "\\begin{verbatim}\n{ % \\end{x}\n\\end{verbatim}",
    "\\begin{verbatim}",
    "\\textbf{bold}",
    "}",
    "{",
    "% a comment",
    "\r\n",
    "\n",
    "\n\n",
    "\\begin{document}",
    "\\end{document}",
    "\\maketitle",
    "text\\",
    "\\verb|x{|",
    "ü",
    "\t",
    "\\begin{tabular}{lc}\na & b \\\\\n\\hline\nc & d\n\\end{tabular}",
    // One figure, over two lines.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "\\begin{figure}\n\\centering\n\\includegraphics[width=0.5\\textwidth]{a}\n\\caption{A}\\label{f}\n"
    "\\end{figure}",
    "\\begin{theorem}[Zorn]\nEvery chain. \\label{t}\n\\end{theorem}",
    "\\begin{enumerate}\n\\item[a] x\n\\begin{itemize}\n\\item y\n\\end{itemize}\n\\end{enumerate}",
    "\\begin{description}\n\\item[$x$, {y}] x\n\\item[i)] y\n\\end{description}",
    "See \\ref{sec:a_b} and \\label{c_d}.",
    "\\begin{theorem}\\label{thm:a_b}\nX.\n\\end{theorem}",
    "\\begin{quote}\nq -- r ``s'' it's\n\\end{quote}",
    "See \\ref{t} and \\cite{k}~\\footnote{n}.",
    "\\emph{e} \\textcolor{red}{c} \\SI{3}{\\metre} \\LaTeX{} \\%",
    "\\begin{equation}\nx\n\\end{equation} after",
    "\\begin{abstract}\nA\n\\end{abstract}",
    "\\bibliography{refs}",
    "\\bibliographystyle{plain}",
    "\\printbibliography",
    "\\newcommand{\\printbibliography}{References}",
};

std::string random_document(std::mt19937& random) {
    std::string text;
    const int count = std::uniform_int_distribution(0, 40)(random);
    for (int i = 0; i < count; ++i) {
        text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        text += std::uniform_int_distribution(0, 2)(random) == 0 ? "\n\n" : "\n";
    }
    return text;
}

/// Makes a random edit, and tells it as an editor may: its range sometimes wider than what changed.
SourceEdit edit(std::string& text, std::mt19937& random) {
    const std::size_t at =
        utf8::floor_boundary(text, std::uniform_int_distribution<std::size_t>(0, text.size())(random));
    const std::size_t removed = utf8::floor_boundary(
        text, std::min(text.size(), at + std::uniform_int_distribution<std::size_t>(0, 12)(random)));
    std::string inserted;
    switch (std::uniform_int_distribution(0, 3)(random)) {
    case 0: inserted = "a"; break;
    case 1:
        inserted = pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        break;
    case 2: break;
    default: inserted = "\n\n"; break;
    }
    const std::size_t end = std::max(at, removed);
    const auto widened = [&](std::size_t offset, std::ptrdiff_t most, std::size_t size) {
        const auto by = std::uniform_int_distribution<std::ptrdiff_t>(0, 3)(random) * most / 3;
        return utf8::floor_boundary(
            text, std::clamp<std::ptrdiff_t>(std::ptrdiff_t(offset) + by, 0, std::ptrdiff_t(size)));
    };
    const std::size_t start = widened(at, -3, text.size());
    const std::size_t stop = widened(end, 3, text.size());
    text.replace(at, end - at, inserted);
    const std::ptrdiff_t shift = std::ptrdiff_t(inserted.size()) - std::ptrdiff_t(end - at);
    return {At{start}, At{stop}, text.substr(start, std::size_t(std::ptrdiff_t(stop) + shift) - start)};
}

void expect_tiled(const ChunkView& view, std::size_t size) {
    Local previous_end;
    for (const Leaf& leaf : view.leaves) {
        EXPECT_LE(previous_end, leaf.source.start);
        previous_end = leaf.source.end;
        Local source = leaf.source.start;
        Shown shown;
        for (const Segment& segment : leaf.segments) {
            EXPECT_EQ(segment.source.start, source);
            EXPECT_EQ(segment.shown.start, shown);
            if (segment.hidden())
                EXPECT_TRUE(segment.shown.empty());
            if (segment.is_text())
                EXPECT_EQ(segment.shown.size().value(), segment.source.size().value());
            source = segment.source.end;
            shown = segment.shown.end;
        }
        EXPECT_EQ(source, leaf.source.end);
        EXPECT_EQ(shown, Shown{leaf.text.size()});
    }
    EXPECT_LE(previous_end.value(), size);
}

/// Whether a view kept across caret moves is the one that building it afresh gives.
void expect_same_view(const ChunkView& kept, const ChunkView& fresh, std::string_view text) {
    EXPECT_EQ(kept.touched, fresh.touched) << text;
    EXPECT_EQ(kept.blank_caret, fresh.blank_caret) << text;
    ASSERT_EQ(kept.leaves.size(), fresh.leaves.size()) << text;
    for (std::size_t i = 0; i < kept.leaves.size(); ++i) {
        EXPECT_EQ(kept.leaves[i].text, fresh.leaves[i].text) << text;
        EXPECT_EQ(kept.leaves[i].segments, fresh.leaves[i].segments) << text;
        EXPECT_EQ(kept.leaves[i].role, fresh.leaves[i].role) << text;
    }
}

void expect_consistent(const ViewBuilder& builder, const Projection& projection) {
    const std::string& text = projection.source();
    const Chunked fresh = Chunked::of(text);
    ASSERT_EQ(projection.chunks().size(), fresh.spans.size()) << text;
    At tiled;
    for (const ChunkSpan& span : fresh.spans) {
        EXPECT_EQ(span.start, tiled);
        EXPECT_EQ(
            span.first_line,
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(span.start.value()), '\n'));
        EXPECT_LE(span.content_len.value(), span.size());
        tiled = span.end;
    }
    EXPECT_EQ(tiled, At{text.size()});
    std::vector<ChunkId> ids;
    for (std::size_t i = 0; i < fresh.spans.size(); ++i) {
        const Chunk& chunk = projection.chunks()[i];
        EXPECT_EQ(chunk.span, fresh.spans[i]) << "chunk " << i << " of\n" << text;
        EXPECT_EQ(projection.index_of(chunk.id), i);
        ids.push_back(chunk.id);
    }
    std::ranges::sort(ids);
    EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end());
    Projection afresh(builder);
    afresh.sync(1, [&] { return text; }, At{0}, At{0}, false);
    EXPECT_EQ(projection.bibliography(), afresh.bibliography()) << text;
    EXPECT_EQ(projection.bibliography_style(), afresh.bibliography_style()) << text;

    for (std::size_t i = 0; i < projection.chunks().size(); ++i) {
        const Chunk& chunk = projection.chunks()[i];
        expect_tiled(*projection.view(i), chunk.span.size());
        // The chunks typed into are parsed again from their last trees; these are parsed afresh.
        ChunkInput afresh_input = projection.input(chunk);
        afresh_input.trees = nullptr;
        expect_same_view(*projection.view(i), builder.project(afresh_input, chunk.caret, chunk.raw),
                         chunk.span.text(text));
    }
    // The list items are those of the whole text.
    const editing::Lists lists(text);
    for (std::size_t at = 0; at <= text.size(); ++at)
        EXPECT_EQ(projection.item_moves(At{at}), lists.item_moves(at)) << at << " in\n" << text;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (!projection.owner(At{at}))
            continue;
        const auto shown = projection.to_leaf(At{at}, true);
        ASSERT_TRUE(shown) << at;
        const auto back = projection.to_source(shown->leaf, shown->offset, true);
        ASSERT_TRUE(back) << at;
        // Hidden runs may stand between two stops that show at one place; both come back to that place.
        EXPECT_EQ(projection.to_leaf(*back, true), shown) << at << " in\n" << text;
        EXPECT_TRUE(projection.owner(*back)) << at;
    }
}

void follow_random_edits(const ViewBuilder& builder, int documents, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int document = 0; document < documents; ++document) {
        std::string text = random_document(random);
        Projection projection(builder);
        std::uint64_t version = 0;
        // Mostly where the last edit ended, as when typing, so that the chunk typed into is read again from
        // the trees of its last view.
        std::optional<std::size_t> typed;
        const auto sync = [&](std::uint64_t next, std::optional<SourceEdit> change) {
            const std::size_t caret =
                typed && random() % 4 != 0
                    ? *typed
                    : utf8::floor_boundary(
                          text, std::uniform_int_distribution<std::size_t>(0, text.size())(random));
            projection.sync(
                next, [&] { return change ? *change : SourceEdit(text); }, At{caret}, At{caret}, false);
        };
        sync(++version, std::nullopt);
        for (int step = 0; step < 25; ++step) {
            SourceEdit change = edit(text, random);
            typed = std::min(text.size(), change.replaced->first.value() + change.text.size());
            // Half the time the whole text, as an editor tells what it can no longer account for.
            sync(++version, random() % 2 == 0 ? std::optional(std::move(change)) : std::nullopt);
            // Views built for the caret before stay while they are current for the one after.
            for (std::size_t i = 0; i < projection.chunks().size(); ++i)
                (void)projection.view(i);
            sync(version, std::nullopt);
            ASSERT_EQ(projection.source(), text);
            ASSERT_NO_FATAL_FAILURE(expect_consistent(builder, projection));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(RandomEdits, FollowingEditsEqualsReadingAfresh) {
    follow_random_edits(testing::simple_views(), 80, 20261228);
}

// A key in the preamble of a text whose chunks cross: the preamble read alone ends in a definition left open,
// which it passes over, where the whole text closes it with a brace in the body and so hides where the
// document begins.
TEST(RandomEdits, AnEditThatLeavesAPreambleGroupOpenInATextWhoseChunksCrossReadsAsTheWholeText) {
    const std::string before = R"tex(\bibliography{refs}

)tex"
                               "\t"
                               R"tex(

% a comment




\end{document}
\begin{description}
\item[$x$, {y}] x
\item[i)] y
\end{description}
See \ref{sec:a_b} and \label{c_\newcommand{\printbibliography}{References}
\begin{document}
\begin{tabular}{lc}
a & b \\
\hline
c & d
\end{tabular}
\emph{e} \textcolor{red}{c} \SI{3}{\metre}a\%
}
\begin{tabular}{lc}
a & b \\
\hline
c & d
\end{tabular}

\maketitle
\section{Intro}
\begin{verbatim}
\emph{e} \textcolor{red}{c} \SI{3}{\metre} \LaTeX{} \%
\bibliographystyle{plain}

\e\begin{verbatim}ph{e} \{red}{c} \SI{3}{\metre} \LaTeX{} \%
\begin{itemize}
% a comment

Some prose with é a\end{document}😀 in it.

\maketitle
text\
\begin{verbatim}
{ % \end{x}
\end{verbatim}

% a comme

ntbibliography




\begic}
a & b \\
\hline
c & d
\end{tabular}
\[ x \]
\begin{tabular}{lc}
a & b \\
\hline
c & d
\end{tabular}
\begin{verbatim}
{ % \end{x}
\end{verbatim}
\printbibliography


\begin{theorem}\label{thm:a_b}
X.
\end{theorem}

\b

egin{theorem}\label{thm:a_b}
X.
\end{theorem}
\newcommand{\printbibliography}{References}
\newcommand{\printbibliography}{References}arb|x{|
$x + y$
)tex";
    const std::size_t at = before.find("\\printbibliography}{References}\n\\begin{document}") +
                           std::string_view("\\printbiblio").size();
    std::string text = before;
    text.insert(at, "% a comment");
    const ViewBuilder& builder = testing::simple_views();
    Projection projection(builder);
    projection.sync(1, [&] { return SourceEdit(before); }, At{0}, At{0}, false);
    projection.sync(2, [&] { return SourceEdit(At{at}, At{at}, "% a comment"); }, At{at}, At{at}, false);
    ASSERT_EQ(projection.source(), text);
    expect_consistent(builder, projection);
}

// A list that the list reader sees begun in one chunk and ended in another, where the chunker sees no
// environment cross: here it begins in the preamble, which the chunker does not read for environments, and
// ends after the document's end. Its items move as in the whole text, which the list's chunks are.
TEST(RandomEdits, AListThatRunsOnPastItsChunkIsReadInTheWholeText) {
    const std::string text =
        "\\begin{itemize}\n\\item one\n\\item two\n\\begin{document}\nx\n\\end{document}\n\\end{itemize}\n";
    const ViewBuilder& builder = testing::simple_views();
    Projection projection(builder);
    projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
    EXPECT_EQ(projection.item_moves(At{text.find("two")}), (editing::ItemMoves{.indent = true}));
    EXPECT_EQ(projection.lists_around(At{text.find("x\n")}, At{text.find("x\n")}).text(), text);
    expect_consistent(builder, projection);
}

TEST(RandomEdits, TheVisualEditorsViewsTileAndKeepTheirStops) {
    follow_random_edits(view_builder(), 40, 1228);
}

/// Whether the projection followed its edits to what a fresh one reads of its text: the chunks, their ids,
/// the theorem numbers and the display formulas, which it keeps across edits where it can. Its chunks' bytes
/// are read before anything that reads its whole text.
void expect_as_fresh(const Projection& projection, std::string_view text, const std::string& told) {
    Projection fresh;
    fresh.sync(1, [&] { return std::string(text); }, At{0}, At{0}, false);
    ASSERT_EQ(projection.chunks().size(), fresh.chunks().size()) << told;
    std::vector<ChunkId> ids;
    for (std::size_t i = 0; i < fresh.chunks().size(); ++i) {
        const Chunk& chunk = projection.chunks()[i];
        ASSERT_EQ(chunk.span, fresh.chunks()[i].span) << "chunk " << i << ", " << told;
        ASSERT_EQ(projection.text(i), fresh.text(i)) << "chunk " << i << ", " << told;
        ASSERT_EQ(projection.index_of(chunk.id), i) << told;
        ASSERT_EQ(projection.chunk_at(chunk.end()), fresh.chunk_at(chunk.end()))
            << "chunk " << i << ", " << told;
        ids.push_back(chunk.id);
    }
    std::ranges::sort(ids);
    EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end()) << told;
    EXPECT_EQ(projection.theorem_numbers(), fresh.theorem_numbers()) << told;
    EXPECT_EQ(projection.size(), text.size()) << told;
    const auto& displays = projection.displays().entries;
    const auto& fresh_displays = fresh.displays().entries;
    ASSERT_EQ(displays.size(), fresh_displays.size()) << told;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        EXPECT_EQ(displays[i].offset, fresh_displays[i].offset) << "display " << i << ", " << told;
        EXPECT_EQ(*displays[i].rows, *fresh_displays[i].rows) << "display " << i << ", " << told;
    }
}

/// Keys made in `text`, which `projection` follows as the editor tells it of each: the bytes it replaced and
/// what it put there, with the caret after that.
struct Typing {
    Projection& projection;
    std::string& text;
    std::uint64_t& version;

    /// `length` bytes at `at` give way to `put`, the caret left `caret` bytes past `at`, after `put` unless
    /// given.
    void key(std::size_t at, std::size_t length, std::string_view put,
             std::optional<std::size_t> caret = std::nullopt) {
        text.replace(at, length, put);
        const At moved{at + caret.value_or(put.size())};
        projection.sync(
            ++version, [&] { return SourceEdit(At{at}, At{at + length}, std::string(put)); }, moved, moved,
            false);
    }

    /// The same, then checked against a fresh projection of the text (`expect_as_fresh`), told as `told`.
    void checked(std::size_t at, std::size_t length, std::string_view put, std::string_view told = {},
                 std::optional<std::size_t> caret = std::nullopt) {
        key(at, length, put, caret);
        expect_as_fresh(projection, text,
                        fmt::format("{}{}{} bytes at {} gave way to {:?}", told, told.empty() ? "" : ": ",
                                    length, at, put));
    }
};

// A book's chunks follow a long chain of random edits, each told as the editor tells it, with the numbers and
// displays read after each so that the next edit follows them in turn. An edit that leaves the structure
// broken, which has every edit chunk the whole text, is undone after it, as a writer mends it, so that most
// edits are followed in the chunks around them while those after them only move.
TEST(RandomEdits, ABooksChunksFollowAChainOfEditsAsAFreshProjectionReadsThem) {
    constexpr std::string_view book_pieces[] = {
        "x",
        "\n",
        "\n\n",
        "\r\n",
        "}",
        "$",
        "\\[ y \\]",
        "\\ref{sec:1}",
        "\\label{eq:new} ",
        "% ",
        "\\begin{align}\n  a &= b \\label{eq:a}\n\\end{align}\n",
        "\\section{New}\n",
        "\\end{lemma}\n",
        "\\iffalse ",
        "\\fi ",
        "\\newcommand{\\x}{",
    };
    // With its drafts hidden in `\iffalse` blocks, which leave the chunks standing for the whole book.
    std::string text = latex::testing::book_shape(12);
    ASSERT_NE(text.find("\\iffalse"), std::string::npos);
    ASSERT_FALSE(Chunked::of(text).crossing);
    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    std::mt19937 random(3812);
    for (int n = 0; n < 300; ++n) {
        const auto [at, removed, inserted] = latex::testing::random_edit(random, text, book_pieces, 40);
        const std::string gone = text.substr(at, removed);
        const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
            typing.checked(start, length, put, fmt::format("edit {}", n));
            // Now and then the whole text, which puts the chunks kept apart in their place.
            if (n % 7 == 0)
                ASSERT_EQ(projection.source(), text) << n;
        };
        ASSERT_NO_FATAL_FAILURE(follow(at, removed, inserted));
        const Chunked chunked = Chunked::of(text);
        if (chunked.crossing || std::ranges::any_of(chunked.spans, [](const ChunkSpan& span) {
                return span.kind == ChunkKind::Raw;
            }))
            ASSERT_NO_FATAL_FAILURE(follow(at, inserted.size(), gone));
    }
}

// The same over a book written with a real book's habits, whose chapters go on without a blank line, so
// that the chunks about an edit reach far: shorthand displays, `$$`, footnotes, `\verb`, a commented proof
// and half an environment in `\iffalse`, with the edits that such books see.
TEST(RandomEdits, ABookWithHandKeptHabitsFollowsAChainOfEditsAsAFreshProjectionReadsIt) {
    constexpr std::string_view rich_pieces[] = {
        "x",
        "\n",
        "\n\n",
        "}",
        "$",
        "$$",
        "\\be ",
        "\\ee\n",
        "\\footnote{",
        "\\verb|",
        "\\par\n",
        "%\\begin{proof}\n",
        "\\iffalse ",
        "\\fi ",
        "\\end{proof}\n",
        "\\section{New}\n",
        "\\item[(c)] ",
    };
    std::string text = latex::testing::rich_book_shape();
    ASSERT_FALSE(Chunked::of(text).crossing);
    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    std::mt19937 random(4646);
    for (int n = 0; n < 300; ++n) {
        const auto [at, removed, inserted] = latex::testing::random_edit(random, text, rich_pieces, 30);
        const std::string gone = text.substr(at, removed);
        const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
            typing.checked(start, length, put, fmt::format("edit {}", n));
        };
        ASSERT_NO_FATAL_FAILURE(follow(at, removed, inserted));
        // An edit that leaves the book's structure broken is undone, as a writer mends it, so that most
        // edits are followed in the chunks about them.
        const Chunked chunked = Chunked::of(text);
        if (chunked.crossing || chunked.tangled ||
            std::ranges::any_of(chunked.spans,
                                [](const ChunkSpan& span) { return span.kind == ChunkKind::Raw; }))
            ASSERT_NO_FATAL_FAILURE(follow(at, inserted.size(), gone));
    }
    EXPECT_EQ(projection.source(), text);
    // Most are followed in the chunks about them, not by reading the whole text.
    EXPECT_LT(projection.whole_chunkings(), version / 3);
}

/// `text` with no blank line: each run of line breaks made one.
std::string without_blank_lines(std::string text) {
    for (std::size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at))
        text.erase(at, 1);
    return text;
}

/// `text` with CR LF line ends from `from` on.
std::string crlf_from(std::string text, std::size_t from) {
    for (std::size_t at = text.find('\n', from); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
    return text;
}

// The same over the book with no blank line at all, where the chunks about a key reach only to the headings,
// environments and displays about it, in LF and in CRLF: the keys open and close displays, which seek their
// close over headings, what `\iffalse` skips, environments and titles wrapped over lines, and what they leave
// open is mended now and then, later, as a writer does, so that edits are made with it open.
TEST(RandomEdits, ABookWithoutBlankLinesFollowsKeysThatOpenAndCloseWhatReadsOnAsAFreshProjectionReadsIt) {
    constexpr std::string_view open_pieces[] = {
        "x",
        "\n",
        "\r\n",
        "$$",
        "$$\n",
        "\\[",
        "\\]\n",
        "\\be ",
        "\\ee\n",
        "\\iffalse ",
        "\\fi ",
        "\\begin{lemma}\n",
        "\\end{lemma}\n",
        "\\section{",
        "\\section{New}\n",
        "\\subsection[Short\nwrapped]{Long}\n",
        "{",
        "}",
        "\\par\n",
        "\\verb|",
        "\n\n",
    };
    const std::string book = without_blank_lines(latex::testing::rich_book_shape(6));
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CRLF" : "LF");
        std::string text = crlf ? crlf_from(book, book.find("\\begin{document}")) : book;
        ASSERT_FALSE(Chunked::of(text).crossing);
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        std::mt19937 random(crlf ? 1146 : 4611);
        const std::string whole = text;
        for (int n = 0; n < 400; ++n) {
            // In the body: a brace typed there may close a definition that a key left open in the preamble.
            const std::size_t body = text.find('\n', text.find("\\begin{document}")) + 1;
            auto [at, removed, inserted] =
                latex::testing::random_edit(random, std::string_view(text).substr(body), open_pieces, 20);
            at += body;
            // Half of them at the start of a line, where what they type begins a display, a heading or an
            // environment.
            if (random() % 2 == 0 && at > body) {
                at = text.rfind('\n', at - 1) + 1;
                removed = std::min<std::size_t>(random() % 3 == 0 ? 2 : 0, text.size() - at);
            }
            const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
                typing.checked(start, length, put, fmt::format("edit {}", n));
            };
            ASSERT_NO_FATAL_FAILURE(follow(at, removed, inserted));
            // Now and then the writer mends what the keys broke: the book as it was comes back in one edit.
            if (n % 25 == 24) {
                const auto [prefix, suffix] = rechunk::common_ends(text, whole);
                ASSERT_NO_FATAL_FAILURE(
                    follow(prefix, text.size() - prefix - suffix,
                           std::string_view(whole).substr(prefix, whole.size() - prefix - suffix)));
            }
        }
        EXPECT_EQ(projection.source(), text);
    }
}

// What a definition reads over: a brace that a key closes after a heading ends a body begun before it,
// and one typed in a body left open closes on a brace after the headings past the window about the key, in a
// chapter without a blank line, where what the body passes over is one chunk with the lines before it.
TEST(RandomEdits, AKeyThatClosesADefinitionsBodyOverAHeadingChunksAsAFreshProjectionReadsIt) {
    struct Case {
        std::string_view text;
        std::string_view anchor;
        std::size_t removed;
        std::string_view put;
    };
    constexpr Case cases[] = {
        // A `{` taken away after the headings lets the last `}` close the body begun before them.
        {"\\be \\newcommand{\\x}{\n\\section{Cut}\n\\section{Plain\\end{lemma}\n}\n\\section{Plain}\n",
         "{Plain}", 1, ""},
        {"\\def\\y{\nText.\n\\section{A}\nMore.\n\\section{B}\nEnd {here}.\n", "{here}", 1, ""},
        // A body begun by a key closes on a brace past the headings after it.
        {"Text.\n\\section{A}\nMore.\n\\section{B}\nPlain.\n\\section{C}\nEnd }.\n\\section{D}\n", "More.", 0,
         "\\newcommand{\\z}{"},
        // A parameter text that comments run on over their line ends takes in the brace of an environment's
        // beginning below them, past the window about the key.
        {"\\end{lemma}\n%x\n\\begin{proof}\nP.\n\\end{proof}\n", "\n%x", 1, " \\def\\r#1%\n"},
    };
    for (const bool preamble : {false, true}) {
        for (const Case& c : cases) {
            const std::string head = preamble ? "\\documentclass{book}\n\\begin{document}\n" : "";
            const std::string tail = preamble ? "\\end{document}\n" : "";
            std::string text = head + std::string(c.text) + tail;
            const std::size_t at = text.find(c.anchor);
            ASSERT_NE(at, std::string::npos) << c.anchor;
            Projection projection;
            std::uint64_t version = 1;
            projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
            Typing{projection, text, version}.checked(at, c.removed, c.put, c.text);
        }
    }
}

// What reads on over an edge of the document: a definition's body left open just before the line that
// begins the document or the one that ends it, which a key after that line closes, by a brace typed or one
// taken away, and a brace typed after a `\iffalse` over a blank line whose `\fi` a key takes away. `|` is
// where `removed` bytes give way to `put`; each key is undone after it.
TEST(RandomEdits, AKeyThatClosesWhatReadsOnOverTheDocumentsEdgesChunksAsAFreshProjectionReadsIt) {
    struct Case {
        std::string_view text;
        std::size_t removed;
        std::string_view put;
    };
    constexpr Case cases[] = {
        {"\\newcommand{\\x}{\n\\begin{document}\n|\\section{Cut}\nProse with $x$ and "
         "\\ref{a}.\n\\section{B}\n",
         9, "\\["},
        {"\\newcommand{\\x}{\n\\begin{document}\n|\\section{Open}\n\\[ y \\]\n\\section{B}\n", 0, "}"},
        {"\\documentclass{book}\n\\def\\y{%\n\\begin{document}\nText.\n\\section{A}\n|{More}.\n\\end{"
         "document}\n",
         1, ""},
        {"\\begin{document}\r\n\\section{A}\r\n\\newcommand{\\x}{\r\n\\end{document}\nte|xt \\fi more\r\n", 0,
         "}"},
        {"\\]\\begin{document}\n\\section{A}\n\\newcommand{\\x}{\n\\end{document}\n|{document}\n", 3,
         "\\end{lemma}\n"},
        {"\\begin{document}\n\\section{A}\n\\newcommand{\\x}{\n\\end{document}\nNotes.\n|\nMore notes}\n", 1,
         ""},
        {"\\begin{document}\n\\section{A}\nText.\n|\\end{document}\nNotes }.\n", 0, "\\newcommand{\\x}{"},
        {"$$\r\n$$\\iffalse {\r\n\n|\\fi\\end{lstlisting}\n\\section{A}\nText.\n", 3, ""},
        // A definition's body left open before a line that a backslash ends, and a blank line after it.
        {"Text \\newcommand{\\x}{\n\\\n\nMore.\n\\section{A}\nE|nd.\n", 0, "}"},
        // Read from its line's start, the line where `\iffalse` ends holds a definition, which it skips.
        {"\\iffalse\n\\newcommand{\\fi \\x}{\\begin{lemma}\n\ne|mma}\n", 0, "\r\n"},
    };
    for (const Case& c : cases)
        [&] {
            SCOPED_TRACE(fmt::format("{:?}", c.text));
            std::string text(c.text);
            const std::size_t at = text.find('|');
            text.erase(at, 1);
            const std::string gone = text.substr(at, c.removed);
            Projection projection;
            projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
            std::uint64_t version = 1;
            Typing typing{projection, text, version};
            for (const auto& [removed, put] :
                 {std::pair<std::size_t, std::string_view>(c.removed, c.put), {c.put.size(), gone}})
                ASSERT_NO_FATAL_FAILURE(typing.checked(at, removed, put));
        }();
}

// Lines that read on past a heading, an environment's line or an edge of the document, and lines that end
// what they begin, of which the random documents below are made.
constexpr std::string_view reading_on[] = {
    "Prose with $x$ and \\ref{a} in it.",
    "\\section{A}",
    "\\section{Wrapped\nover two lines}",
    "\\subsection[Short]{Long}",
    "\\[ x \\]",
    "\\[",
    "\\]",
    "$$",
    "$$\na\n$$",
    "\\be x \\ee",
    "\\iffalse",
    "\\iffalse {",
    "\\fi",
    "\\iffalse\n\\section{Hidden}\n\\fi",
    "\\begin{lemma}\nL.\n\\end{lemma}",
    "\\begin{lemma}",
    "\\end{lemma}",
    "\\begin{verbatim}",
    "\\end{verbatim}",
    "\\begin{lstlisting}\n\\section{Code}\n\\end{lstlisting}",
    "\\begin{itemize}\n\\item one",
    "\\end{itemize}",
    "\\textbf{open",
    "\\newcommand{\\x}{",
    "\\newcommand{\\y}{z}",
    "\\def\\z{",
    "\\par",
    "\\medskip",
    "\\noindent Text.",
    "% a comment {",
    "}",
    "{",
    "\\end{document}",
};

// The keys made in them: each typed at a random place, or at a line's start, or one of the pieces that
// begin or end something taken away where the text holds it.
constexpr std::string_view reading_on_keys[] = {
    "x",
    "x",
    "\n",
    "\r\n",
    "\n\n",
    "$$",
    "\\[",
    "\\]\n",
    "\\fi ",
    "\\iffalse ",
    "{",
    "}",
    "%",
    "\\section{",
    "\\textbf{",
    "\\be ",
    "\\ee\n",
    "\\end{lemma}\n",
    "\\begin{document}\n",
    "\\end{document}\n",
    "\\newcommand{\\x}{",
    "\\section{Pasted}\nText.\n\\begin{lemma}\nL.\n\\end{lemma}\n",
};
constexpr std::string_view taken_away[] = {
    "$$", "\\[", "\\]", "\\fi", "\\iffalse", "{", "}", "%", "\\begin{document}", "\\end{document}", "\n",
};

/// What the random documents are made of and the keys made in them.
struct Shapes {
    std::span<const std::string_view> pieces;
    std::span<const std::string_view> keys;
    std::span<const std::string_view> taken_away;
    /// Whether the preamble holds some of the pieces too, and a key falls in the preamble or the last
    /// lines one time in two.
    bool edges = false;
};
constexpr Shapes reading_on_shapes{reading_on, reading_on_keys, taken_away};

/// A random document of the pieces, or of a run of the lines of a book with a real book's habits, with or
/// without a preamble and an end, mostly without blank lines, a fourth of them in CR LF.
std::string reading_on_document(std::mt19937& random, const std::string& book, const Shapes& shapes) {
    const auto some_pieces = [&](int count) {
        std::string lines;
        for (int n = count; n > 0; --n) {
            lines += shapes.pieces[random() % shapes.pieces.size()];
            lines += random() % 8 == 0 ? "\n\n" : "\n";
        }
        return lines;
    };
    std::string body;
    if (random() % 3 == 0) {
        std::size_t at = book.find('\n', random() % book.size());
        const std::size_t end = book.find('\n', std::min(book.size() - 1, at + 200 + random() % 2000));
        body = at == std::string::npos || end == std::string::npos ? std::string()
                                                                   : book.substr(at + 1, end - at);
    } else {
        body = some_pieces(5 + static_cast<int>(random() % 30));
    }
    const unsigned edges = random() % 4;
    std::string text = body;
    if (edges & 1) {
        text = "\\documentclass{book}\n" + std::string(random() % 4 == 0 ? "\\def\\q{\n" : "");
        if (shapes.edges)
            text += some_pieces(static_cast<int>(random() % 6));
        text += "\\begin{document}\n" + body;
    }
    if (edges & 2)
        text += "\\end{document}\n" + std::string(random() % 2 ? "Notes after the end.\n" : "");
    return random() % 4 == 0 ? crlf_from(text, random() % (text.size() + 1)) : text;
}

/// A place in the preamble, up to the line that begins the document, or in the text's last three lines.
std::size_t at_an_edge(std::mt19937& random, const std::string& text) {
    if (random() % 2 == 0) {
        const std::size_t begin = text.find("\\begin{document}");
        if (begin != std::string::npos)
            return random() % (begin + 1);
    }
    std::size_t from = text.size();
    for (int n = 0; n < 3 && from > 0; ++n)
        from = text.rfind('\n', from - 1) == std::string::npos ? 0 : text.rfind('\n', from - 1);
    return from + random() % (text.size() - from + 1);
}

/// Follows `keys` random keys in each of `documents` random documents from `seed` on, each checked against a
/// fresh projection of its text; what a key left open is left standing for the keys after it.
void follow_keys_that_read_on(int documents, std::uint32_t seed, int keys, const std::string& book,
                              const Shapes& shapes = reading_on_shapes) {
    for (int document = 0; document < documents; ++document) {
        std::mt19937 random(seed + static_cast<std::uint32_t>(document));
        std::string text = reading_on_document(random, book, shapes);
        Projection projection;
        std::uint64_t version = 1;
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        Typing typing{projection, text, version};
        for (int n = 0; n < keys; ++n) {
            std::size_t at = random() % (text.size() + 1);
            if (shapes.edges && random() % 2 == 0)
                at = at_an_edge(random, text);
            std::size_t removed = 0;
            std::string_view put = shapes.keys[random() % shapes.keys.size()];
            if (const std::string_view gone = shapes.taken_away[random() % shapes.taken_away.size()];
                random() % 3 == 0) {
                const std::size_t found = text.find(gone, at);
                if (found != std::string::npos) {
                    at = found;
                    removed = gone.size();
                    put = random() % 4 == 0 ? shapes.keys[random() % shapes.keys.size()] : "";
                }
            } else if (random() % 2 == 0 && at > 0) {
                at = text.rfind('\n', at - 1) + 1;
            }
            if (at < text.size() && utf8::is_continuation(text[at]))
                continue;
            const std::string before = text;
            typing.checked(at, removed, put,
                           fmt::format("seed {}, key {}, in {:?}",
                                       seed + static_cast<std::uint32_t>(document), n, before));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Random documents of what reads on past headings, environments and the document's edges, and runs of a hand-
// kept book's lines, followed over keys that open and close what reads on. QUORBIN_RANDOM_DOCUMENTS asks for
// more of them, from QUORBIN_RANDOM_SEED on, than the few of a test run, and QUORBIN_RANDOM_BOOK the book
// whose lines they take.
TEST(RandomEdits, KeysThatOpenAndCloseWhatReadsOnInRandomDocumentsChunkAsAFreshProjectionReadsThem) {
    const char* documents = std::getenv("QUORBIN_RANDOM_DOCUMENTS");
    const char* seed = std::getenv("QUORBIN_RANDOM_SEED");
    std::string book = latex::testing::rich_book_shape(3);
    if (const char* path = std::getenv("QUORBIN_RANDOM_BOOK")) {
        std::ifstream file(path, std::ios::binary);
        book.assign(std::istreambuf_iterator<char>(file), {});
        ASSERT_FALSE(book.empty()) << path;
    }
    // Documents of these seeds once went otherwise than a fresh projection: a chunk read from a line where
    // what `\iffalse` skips ends, a definition over a line that a backslash ends, a chunk that crosses read
    // as one that does not, and a beginning of the document that a listing hid and an `\iffalse` typed
    // before it showed.
    for (const std::uint32_t faulted : {200127u, 312396u, 323002u, 502550u, 422368u, 603630u})
        ASSERT_NO_FATAL_FAILURE(follow_keys_that_read_on(1, faulted, 40, book));
    follow_keys_that_read_on(documents ? std::atoi(documents) : 150,
                             seed ? static_cast<std::uint32_t>(std::atoll(seed)) : 4700, 40, book);
}

// Shapes that the scanner and the body's reading each read their own way: verbatim text with braces, a
// verbatim body or a comment environment left open, `@` in names, `\csname`, `\iffalse` nested and with
// `\else`, a `%` ending a definition's lines, tabs, letters of several bytes and lone CRs.
constexpr std::string_view odd_pieces[] = {
    "\\verb|{| and \\verb+}+",
    "\\verb!\\fi! \\verb*|\\begin{document}|",
    "\\verb|\\iffalse| {",
    "\\begin{verbatim}",
    "\\begin{verbatim}\n\\section{Listed} {\n\\end{verbatim}",
    "\\end{verbatim}",
    "\\makeatletter\n\\def\\@x#1{\\@y{#1}}\n\\makeatother",
    "\\makeatletter\n\\def\\@open{",
    "\\csname x@y\\endcsname",
    "\\expandafter\\def\\csname q\\endcsname{",
    "\\iffalse a \\iffalse b \\else c \\fi d \\fi",
    "\\iffalse\n\\else\nshown {\n\\fi",
    "\\iftrue\n\\section{Shown}\n\\else\n\\section{Hidden}\n\\fi",
    "\\begin{comment}\n\\section{Commented} }\n\\end{comment}",
    "\\begin{comment}",
    "\\end{comment}",
    "\\newcommand{\\w}{%\n  a %\n  b}%",
    "\\newcommand{\\v}{%",
    "\\def\\u{a%}\n}",
    "\ttabbed\tline\t",
    "\\section{Über\tTab}",
    "Ünïcödé — 数学 😀",
    "a\rlone CR\rb",
    "\\[ \\{ \\]",
    "$x \\in \\{ y \\}$ \\\\",
    "\\begin{lemma}\n\\label{l}L.\n\\end{lemma}",
    "\\[",
    "$$",
    "{",
    "}",
};
constexpr std::string_view odd_keys[] = {
    "x",
    "é",
    "\t",
    "\r",
    "\r\n",
    "\n",
    "%",
    "{",
    "}",
    "|",
    "@",
    "\\verb|",
    "\\iffalse ",
    "\\else ",
    "\\fi ",
    "\\begin{verbatim}\n",
    "\\end{verbatim}\n",
    "\\begin{comment}\n",
    "\\end{comment}\n",
    "\\makeatletter\n",
    "\\csname ",
    "\\endcsname ",
    "\\newcommand{\\x}{",
    "\\def\\y{",
    "\\begin{document}\n",
    "\\end{document}\n",
};
constexpr std::string_view odd_taken_away[] = {
    "{",
    "}",
    "\\fi",
    "\\else",
    "\\iffalse",
    "\\end{verbatim}",
    "\\end{comment}",
    "%",
    "\r",
    "\n",
    "|",
    "\\begin{document}",
    "\\end{document}",
    "\\endcsname",
    "\\makeatother",
};

// The same over documents of those shapes, with some of them in the preamble, and half the keys made in the
// preamble or the last lines. QUORBIN_RANDOM_DOCUMENTS and QUORBIN_RANDOM_SEED ask for more as above.
TEST(RandomEdits,
     KeysAtTheEdgesOfDocumentsOfVerbatimTextCommentsAndNestedConditionalsChunkAsAFreshProjection) {
    const char* documents = std::getenv("QUORBIN_RANDOM_DOCUMENTS");
    const char* seed = std::getenv("QUORBIN_RANDOM_SEED");
    const std::string book = latex::testing::rich_book_shape(3);
    const Shapes odd{odd_pieces, odd_keys, odd_taken_away, true};
    // Documents of these seeds once went otherwise than a fresh projection: a verbatim body's end taken away
    // in a display formula, which let the body run on over the comment that hid the document's beginning,
    // and keys after the line that begins the document, under a definition left open before it, that moved
    // that line.
    for (const std::uint32_t faulted : {2012557u, 3014367u, 3031900u})
        ASSERT_NO_FATAL_FAILURE(follow_keys_that_read_on(1, faulted, 40, book, odd));
    follow_keys_that_read_on(documents ? std::atoi(documents) : 150,
                             seed ? static_cast<std::uint32_t>(std::atoll(seed)) : 4700, 40, book, odd);
}

// Definitions whose parameter text a comment splits, which the scanner reads on over the comment's line end
// to the body's brace: with a brace in the comment, with CR LF, with the body left open, and keys that make
// and unmake the comment and the line ends between the parameter text and its body.
constexpr std::string_view split_definitions[] = {
    "\\def\\t#1%\n#2{#1 {#2}}",
    "\\def\\s#1% a { in the comment\r\n#2{\\emph{#1}#2}",
    "\\def\\be%\n{\\begin{equation}}\n\\def\\ee%\n{\\end{equation}}",
    "\\def\\o#1%\n%\n#2{",
    "\\def\\p\\{#1%\n\\}{#1}",
    "\\be x = 1 \\ee",
    "\\begin{lemma}\n\\label{l}L.\n\\end{lemma}",
    "{",
    "}",
};
constexpr std::string_view split_definition_keys[] = {
    "%", "\n", "\r\n", "{", "}", "#1", "\\def\\r#1%\n", "\\begin{document}\n",
};
constexpr std::string_view split_definition_taken_away[] = {"%", "\n", "{", "}", "#", "\\begin{document}"};

TEST(RandomEdits, KeysAboutDefinitionsWhoseParameterTextACommentSplitsChunkAsAFreshProjection) {
    const char* documents = std::getenv("QUORBIN_RANDOM_DOCUMENTS");
    const char* seed = std::getenv("QUORBIN_RANDOM_SEED");
    const std::string book = latex::testing::rich_book_shape(3);
    const Shapes split{split_definitions, split_definition_keys, split_definition_taken_away, true};
    follow_keys_that_read_on(documents ? std::atoi(documents) : 100,
                             seed ? static_cast<std::uint32_t>(std::atoll(seed)) : 5100, 40, book, split);
}

// A definition typed key by key on the preamble's last line, in a book whose body has no blank line, leaves
// its brace open over the line that begins the document until its last key: each key is followed in the
// preamble's chunk, and while the brace is open a key far into the body in the chunks about it, as a fresh
// projection reads them. A brace typed on the body's first line closes it over that line.
TEST(RandomEdits, ADefinitionTypedKeyByKeyBeforeTheDocumentBeginsIsFollowedWithoutChunkingTheWholeBook) {
    std::string text = latex::testing::rich_book_shape(6);
    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    const std::size_t chunkings = projection.whole_chunkings();
    std::size_t at = text.find("\\begin{document}");
    ASSERT_NO_FATAL_FAILURE(typing.checked(at - 1, 0, "\n"));
    for (const char key : std::string_view("\\newcommand{\\x}{\\mathbf{x}")) {
        ASSERT_NO_FATAL_FAILURE(typing.checked(at++, 0, std::string(1, key)));
        const std::size_t far = text.rfind("Prose goes on");
        ASSERT_NO_FATAL_FAILURE(typing.checked(far, 0, "q"));
        ASSERT_NO_FATAL_FAILURE(typing.checked(far, 1, ""));
    }
    EXPECT_EQ(projection.whole_chunkings(), chunkings);
    const std::size_t body = text.find("\\frontmatter");
    ASSERT_NO_FATAL_FAILURE(typing.checked(body, 0, "}"));
    ASSERT_NO_FATAL_FAILURE(typing.checked(body, 1, ""));
    ASSERT_NO_FATAL_FAILURE(typing.checked(at, 0, "}"));
}

/// The book with `put` in place of the first `anchor` from `from` on, which must be there.
std::string with(std::string book, std::size_t from, std::string_view anchor, std::string_view put) {
    const std::size_t at = book.find(anchor, from);
    EXPECT_NE(at, std::string::npos) << anchor;
    if (at != std::string::npos)
        book.replace(at, anchor.size(), put);
    return book;
}

// The theorem numbers of a book with theorems sharing a counter, numbered within sections and chapters and
// through the book, unnumbered ones, counters set by hand and appendices, kept over a chain of keys that
// change its structure, asked for now and then as a view asks for them: they are those that numbering the
// text afresh gives. Most of these keys count again only from near themselves.
TEST(RandomEdits, TheoremNumbersKeptOverKeysThatChangeABooksStructureAreThoseOfAFreshNumbering) {
    constexpr std::string_view preamble = "\\newtheorem{theorem}{Theorem}[section]\n"
                                          "\\newtheorem{lemma}[theorem]{Lemma}\n"
                                          "\\newtheorem{definition}{Definition}[chapter]\n"
                                          "\\newtheorem{example}{Example}\n"
                                          "\\newtheorem*{remark}{Remark}\n"
                                          "\\numberwithin{example}{section}\n";
    std::string text = with(latex::testing::book_shape(14), 0, "\\newtheorem{lemma}{Lemma}\n", preamble);
    // Statements in a list, and around a display; the last chapters in appendices after a counter set by
    // hand.
    text = with(text, text.size() / 4, "\\item $|f_n|",
                "\\item \\begin{definition}\\label{def:in}\nD.\n\\end{definition}\n\\item $|f_n|");
    text = with(text, text.size() / 3, "\\begin{proof}",
                "\\begin{example}\n\\[ \\begin{remark} x \\end{remark} \\]\n\\end{example}\n"
                "\\begin{theorem}\\label{thm:around}\n\\begin{equation}\ny\n\\end{equation}\n\\end{theorem}\n"
                "\\begin{proof}");
    text = with(text, text.size() / 2, "\\chapter",
                "\\setcounter{section}{4}\n\\setcounter{theorem}{2}\n\\chapter");
    text = with(text, text.size() * 4 / 5, "\\chapter", "\\appendix\n\\chapter");
    constexpr std::string_view structure[] = {
        "\\begin{theorem}\\label{thm:new}\nT.\n\\end{theorem}\n",
        "\\begin{lemma}\nL.\n\\end{lemma}\n",
        "\\begin{definition}\nD.\n\\end{definition}\n",
        "\\begin{remark}\nR.\n\\end{remark}\n",
        "\\begin{enumerate}\n\\item \\begin{lemma}\nIn a list.\n\\end{lemma}\n\\end{enumerate}\n",
        "\\begin{itemize}\n\\item \n\\end{itemize}\n",
        "\\item \n",
        "\\section{New}\n",
        "\\section*{Starred}\n",
        "\\subsection{Sub}\n",
        "\\chapter{New}\n",
        "\\setcounter{theorem}{7}\n",
        "\\setcounter{section}{1}\n",
        "\\appendix\n",
        "\\begin{align}\n  a &= b \\label{eq:new}\n\\end{align}\n",
        "\\begin{lemma}",
        "\\end{lemma}\n",
        "\\label{lem:other}",
        "\\begin{",
        "\n\n",
        "\r\n",
        "*",
        "x",
    };
    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    ASSERT_FALSE(projection.theorem_numbers().empty());
    const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
        typing.key(start, length, put);
    };
    std::mt19937 random(4417);
    const std::size_t numberings = projection.whole_numberings();
    for (int n = 0; n < 400; ++n) {
        // In the body, whose preamble declares the theorems: mostly at the start of a line, where a writer
        // puts a heading or a statement, or after a heading's command, which a star makes unnumbered; now and
        // then a line taken away whole.
        const std::size_t body = text.find('\n', text.find("\\begin{document}")) + 1;
        std::size_t at = body + random() % (text.size() - body + 1);
        if (random() % 4 != 0)
            at = std::max(body, text.rfind('\n', at - 1) + 1);
        std::string_view put = structure[random() % std::size(structure)];
        std::size_t removed = 0;
        if (put == "*") {
            const std::size_t heading = text.find("\\section", at);
            at = heading == std::string::npos ? at : heading + 8;
        } else if (random() % 5 == 0) {
            removed = std::min(text.find('\n', at), text.size() - 1) + 1 - at;
            put = "";
        }
        const std::string gone = text.substr(at, removed);
        ASSERT_NO_FATAL_FAILURE(follow(at, removed, put));
        // Some typed and taken away again before the numbers are asked for, as with undo.
        const bool undone = random() % 4 == 0;
        if (undone)
            ASSERT_NO_FATAL_FAILURE(follow(at, put.size(), gone));
        if (random() % 3 == 0) {
            expect_as_fresh(projection, text,
                            fmt::format("edit {}: {} bytes at {} gave way to {:?}", n, removed, at, put));
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
        // A chain of edits that broke the chunking is taken back to where it reads as a book again.
        if (!undone && Chunked::of(text).tangled)
            ASSERT_NO_FATAL_FAILURE(follow(at, put.size(), gone));
    }
    // The book keeps its chapters throughout, so no key numbered the whole text again.
    EXPECT_EQ(projection.whole_numberings(), numberings);
}

std::string crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

// Real documents are often typed in with an environment left open somewhere: a proof not yet closed, a
// chapter whose environment opens in one file and closes in another, a stray `\begin{comment}`. Keys there
// are followed in the chunks about them, as far from the open environment as next to it, and give what a
// fresh projection reads; closing the environment, typing an `\end{`, or taking a `\begin` away gives it too.
TEST(RandomEdits, ABookWithAnEnvironmentLeftOpenFollowsItsKeysInTheChunksAboutThem) {
    const std::string book = latex::testing::book_shape(12);
    const std::size_t middle = book.size() / 2;
    const std::size_t end = book.rfind("A paragraph after a blank line");
    const std::string open_proof = "\\begin{proof}\nSuppose $x$ were not bounded. ";
    const std::pair<std::string, std::string> fixtures[] = {
        {"a proof left open near the start",
         with(book, 0, "\\section{Limits", open_proof + "\n\\section{Limits")},
        {"in the middle", with(book, middle, "\\section{Limits", open_proof + "\n\\section{Limits")},
        {"at the end", with(book, end, "A paragraph after", open_proof + "\n\nA paragraph after")},
        {"in CRLF", crlf(with(book, middle, "\\section{Limits", open_proof + "\n\\section{Limits"))},
        {"a chapter that closes an environment opened in another file",
         with(book, middle, "\\section{Limits", "Last words.\n\\end{proof}\n\\section{Limits")},
        {"a stray comment", with(book, middle, "\\section{Limits", "\\begin{comment}\n\\section{Limits")},
        {"no end of the document", with(book, middle, "\\end{document}\n", "")},
    };
    constexpr std::string_view pieces[] = {
        "x",
        "x",
        "x",
        "\n",
        "\n\n",
        "\r\n",
        "}",
        "$",
        "\\end{",
        "\\begin{",
        "\\end{proof}\n",
        "\\begin{proof}\n",
        "\\begin{comment}\n",
        "\\end{comment}\n",
        "\\begin{lemma}",
        "\\iffalse ",
        "\\fi ",
    };
    for (const auto& [name, fixture] : fixtures) {
        SCOPED_TRACE(name);
        std::string text = fixture;
        ASSERT_FALSE(Chunked::of(text).tangled);
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
            typing.checked(start, length, put);
        };
        // Letters typed next to the open environment, far from it and near the end chunk no more than the
        // chunks about them.
        const std::size_t near = text.find("Suppose $x$");
        for (const std::size_t place :
             {near == std::string::npos ? middle : near + 8, text.size() / 4, text.rfind("as in") + 3}) {
            const std::size_t chunkings = projection.whole_chunkings();
            for (std::size_t n = 0; n < 4; ++n)
                ASSERT_NO_FATAL_FAILURE(follow(place + n, 0, "q"));
            ASSERT_NO_FATAL_FAILURE(follow(place + 3, 1, ""));
            EXPECT_EQ(projection.whole_chunkings(), chunkings) << place;
        }
        // Closing the proof key by key and opening it again; a lemma's `\begin` taken away and put back.
        if (near != std::string::npos) {
            const std::size_t at = text.find('\n', near);
            const std::string_view closing = "\n\\end{proof}";
            for (std::size_t n = 0; n < closing.size(); ++n)
                ASSERT_NO_FATAL_FAILURE(follow(at + n, 0, closing.substr(n, 1)));
            ASSERT_NO_FATAL_FAILURE(follow(at, closing.size(), ""));
        }
        // A verbatim body's end tag in a comment, which ends a stray `\begin{comment}` before it.
        const std::size_t later = text.find("We study", text.size() * 3 / 4);
        ASSERT_NO_FATAL_FAILURE(follow(later, 0, "% \\end{comment}\n"));
        ASSERT_NO_FATAL_FAILURE(follow(later, std::string_view("% \\end{comment}\n").size(), ""));
        const std::size_t lemma = text.find("\\begin{lemma}", text.size() / 3);
        ASSERT_NO_FATAL_FAILURE(follow(lemma, 6, ""));
        ASSERT_NO_FATAL_FAILURE(follow(lemma, 0, "\\begin"));

        // Random edits; one that tangles the book, which only a whole chunking can follow, is undone.
        std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(name)));
        for (int n = 0; n < 60; ++n) {
            const auto [at, removed, inserted] = latex::testing::random_edit(random, text, pieces, 30);
            const std::string gone = text.substr(at, removed);
            ASSERT_NO_FATAL_FAILURE(follow(at, removed, inserted));
            if (Chunked::of(text).tangled)
                ASSERT_NO_FATAL_FAILURE(follow(at, inserted.size(), gone));
        }
        // Then a letter after a space of prose anywhere in the body, which changes no structure, in whatever
        // state the edits left the book: each is followed in the chunks about it, but in the chunk before the
        // document's end, which is read with it. Where the edits took the document's beginning away, a
        // verbatim body left open may hide it, and the whole is read again.
        const Chunked chunked = Chunked::of(text);
        const bool in_document = chunked.spans.front().kind == ChunkKind::Preamble;
        const std::size_t body = chunked.spans.front().end.value();
        for (int n = 0; n < 20;) {
            const std::size_t at =
                text.find(' ', std::uniform_int_distribution<std::size_t>(body, text.size() - 4096)(random));
            const std::size_t line = text.rfind('\n', at) + 1;
            const std::string_view content = std::string_view(text).substr(line, text.find('\n', at) - line);
            if (at == std::string::npos || content.contains("\\begin") || content.contains("\\end") ||
                content.contains("\\fi") || content.contains("\\iffalse"))
                continue;
            const std::size_t chunkings = projection.whole_chunkings();
            ASSERT_NO_FATAL_FAILURE(follow(at + 1, 0, "x"));
            if (in_document || chunked.unended.empty())
                EXPECT_EQ(projection.whole_chunkings(), chunkings) << content;
            ++n;
        }
    }
}

// A book whose long section titles are wrapped over two lines, in LF and CRLF chapters, one in three with a
// comment at its first line's end, and whose lemmas are numbered within sections. Each title is its heading's
// chunk; letters typed in it are followed in the chunks about it, and a line break typed after it or taken
// out of it, a brace that leaves it open or closes it early, and random keys give what a fresh projection
// reads, theorem numbers included.
TEST(RandomEdits, ABookWithTitlesWrappedOverTwoLinesFollowsKeysInThemAsAFreshProjectionReadsThem) {
    std::string text = with(latex::testing::book_shape(12), 0, "{Lemma}\n", "{Lemma}[section]\n");
    int wrapped = 0;
    for (std::size_t at = text.find("{of} maps"); at != std::string::npos; at = text.find("{of} maps", at)) {
        const std::size_t feed = text.find('\n', at);
        const std::string put = fmt::format("{{of}}{}{}maps", wrapped % 3 == 0 ? " % wrapped" : "",
                                            text[feed - 1] == '\r' ? "\r\n" : "\n");
        text.replace(at, std::string_view("{of} maps").size(), put);
        at += put.size();
        ++wrapped;
    }
    ASSERT_EQ(wrapped, 12);
    const Chunked chunked = Chunked::of(text);
    ASSERT_FALSE(chunked.crossing);
    EXPECT_EQ(std::ranges::count_if(chunked.spans,
                                    [&](const ChunkSpan& span) {
                                        return span.kind == ChunkKind::Heading &&
                                               span.text(text).starts_with("\\section{Limits");
                                    }),
              wrapped);
    EXPECT_EQ(std::ranges::count(chunked.spans, ChunkKind::Raw, &ChunkSpan::kind), 0);

    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
        typing.checked(start, length, put);
    };
    // In chapter 3 the title's first line ends in a comment, in chapter 4 in CR LF.
    for (const int chapter : {3, 4, 5}) {
        SCOPED_TRACE(chapter);
        const std::size_t maps = text.find(fmt::format("maps {}}}", chapter));
        ASSERT_NE(maps, std::string::npos);
        const std::size_t wrap = text.rfind("{of}", maps) + 4;
        const std::string wrapping = text.substr(wrap, maps - wrap);
        const std::size_t chunkings = projection.whole_chunkings();
        for (std::size_t n = 0; n < 3; ++n)
            ASSERT_NO_FATAL_FAILURE(follow(maps + n, 0, "q"));
        ASSERT_NO_FATAL_FAILURE(follow(maps, 3, ""));
        ASSERT_NO_FATAL_FAILURE(follow(wrap, 0, " q"));
        ASSERT_NO_FATAL_FAILURE(follow(wrap, 2, ""));
        EXPECT_EQ(projection.whole_chunkings(), chunkings);
        // Enter at the end of the heading's last line, and taken back.
        std::size_t line_end = text.find('\n', maps);
        line_end -= text[line_end - 1] == '\r';
        const std::string_view enter = text[line_end] == '\r' ? "\r\n" : "\n";
        ASSERT_NO_FATAL_FAILURE(follow(line_end, 0, enter));
        ASSERT_NO_FATAL_FAILURE(follow(line_end, enter.size(), ""));
        // The title joined on one line and wrapped again.
        ASSERT_NO_FATAL_FAILURE(follow(wrap, wrapping.size(), " "));
        ASSERT_NO_FATAL_FAILURE(follow(wrap, 1, wrapping));
        // A brace that leaves the title open, one that closes it on its first line, each taken back.
        for (const std::string_view brace : {"{", "}"}) {
            ASSERT_NO_FATAL_FAILURE(follow(maps, 0, brace));
            ASSERT_NO_FATAL_FAILURE(follow(maps, 1, ""));
        }
    }
    constexpr std::string_view pieces[] = {
        "x",
        "x",
        "\n",
        "\r\n",
        "{",
        "}",
        "% ",
        "\\label{sec:w} ",
        "\\section{Wrapped\ntitle}\n",
        "\\begin{lemma}x\\end{lemma}\n",
    };
    std::mt19937 random(4617);
    for (int n = 0; n < 80; ++n) {
        const auto [at, removed, inserted] = latex::testing::random_edit(random, text, pieces, 30);
        const std::string gone = text.substr(at, removed);
        ASSERT_NO_FATAL_FAILURE(follow(at, removed, inserted));
        if (Chunked::of(text).crossing)
            ASSERT_NO_FATAL_FAILURE(follow(at, inserted.size(), gone));
    }
}

// The book with a real book's habits, whose chapters go on without a blank line, with its titles wrapped over
// two to four lines: a formula, a citation and a footnote across a line break, a brace in a comment, `\verb`,
// a starred title, a short title wrapped in CR LF, and each title right before a lemma. Keys in and about the
// titles, and a heading pasted in, are followed as a fresh projection reads them, most of them taken back.
TEST(RandomEdits, ABookWithoutBlankLinesWhoseTitlesAreWrappedFollowsKeysInThemAsAFreshProjectionReadsThem) {
    std::string text = latex::testing::rich_book_shape();
    constexpr std::string_view titles[] = {
        "\\section{{Limits {0} of maps\nwith $x +\ny$ and\nmore}}",
        "\\section*{{Limits {0} % a {{brace\nand \\cite{{k,\nl}} too}}",
        "\\section{{Limits {0} \\footnote{{a\nb}} end}}",
        "\\section{{Limits \\verb|x{{| {0}\nwrapped}}",
        "\\section[Short\r\n{0}]{{Limits {0}\r\nwrapped}}",
    };
    int n = 0;
    for (std::size_t at = text.find("\\section{Limits "); at != std::string::npos;
         at = text.find("\\section{Limits ", at), ++n) {
        const std::size_t close = text.find('}', at);
        const std::string put =
            fmt::format(fmt::runtime(titles[n % std::size(titles)]), text.substr(at + 16, close - at - 16));
        text.replace(at, close + 1 - at, put);
        at += put.size();
    }
    for (std::size_t at = text.find("\\chapter{Chapter "); at != std::string::npos;
         at = text.find("\\chapter{Chapter ", at + 1))
        text[at + 16] = '\n';
    const Chunked chunked = Chunked::of(text);
    ASSERT_FALSE(chunked.crossing);
    EXPECT_EQ(std::ranges::count(chunked.spans, ChunkKind::Raw, &ChunkSpan::kind), 0);
    EXPECT_EQ(std::ranges::count(chunked.spans, ChunkKind::Heading, &ChunkSpan::kind), 2 * n + 13);

    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
        typing.checked(start, length, put);
    };
    constexpr std::string_view pieces[] = {"x",           "{",         "}",           "\n",
                                           "\r\n",        "$",         "% ",          "%{ ",
                                           "]",           "\\verb|{|", "\\footnote{", "\\section{A\nB}\n",
                                           "\\[ y \\]\n", "\n\n"};
    std::mt19937 random(4672);
    for (int k = 0; k < 150; ++k) {
        // Three in four keys fall in a heading's chunk or just about it.
        std::vector<ChunkSpan> headings;
        std::ranges::copy_if(Chunked::of(text).spans, std::back_inserter(headings),
                             [](const ChunkSpan& span) { return span.kind == ChunkKind::Heading; });
        const ChunkSpan& heading = headings[random() % headings.size()];
        std::size_t at = random() % 4 == 0 ? random() % (text.size() + 1)
                                           : heading.start.value() + random() % (heading.size() + 1);
        at = utf8::floor_boundary(text, at);
        const std::size_t removed =
            utf8::floor_boundary(text, std::min(text.size(), at + (random() % 3 == 0 ? random() % 6 : 0))) -
            at;
        std::string put =
            removed > 0 && random() % 2 ? "" : std::string(pieces[random() % std::size(pieces)]);
        if (random() % 10 == 0)
            put = heading.text(text);
        const std::string gone = text.substr(at, removed);
        ASSERT_NO_FATAL_FAILURE(follow(at, removed, put)) << k;
        if (random() % 3 != 0 || Chunked::of(text).crossing)
            ASSERT_NO_FATAL_FAILURE(follow(at, put.size(), gone)) << k;
    }
    EXPECT_EQ(projection.source(), text);
}

// A book whose verbatim bodies never end, one of them before the document's beginning, which it hides: keys
// in its prose are followed in the chunks about them. Taking away or putting back the body's beginning that
// hides the document's, or typing a body's end, is read as a fresh projection reads it.
TEST(RandomEdits, ABookWithVerbatimBodiesLeftOpenFollowsItsKeysInTheChunksAboutThem) {
    const std::string book = latex::testing::book_shape(12);
    // Bodies whose ends the book has nowhere.
    const std::string_view opened[] = {"\\begin{comment}\n", "\\begin{lstlisting}\n", "\\begin{Verbatim}\n"};
    // The first a paragraph before the document's beginning, which is not in the chunks about it.
    std::string text = with(book, 0, "\\usepackage", std::string(opened[0]) + "\n\\usepackage");
    text = with(text, 0, "\\begin{document}", "\n\\begin{document}");
    text = with(text, text.size() / 2, "\\section{Limits", std::string(opened[1]) + "\\section{Limits");
    text = with(text, text.size() * 3 / 4, "\\section{Limits", std::string(opened[2]) + "\\section{Limits");
    const Chunked chunked = Chunked::of(text);
    ASSERT_NE(chunked.spans.front().kind, ChunkKind::Preamble);
    ASSERT_EQ(chunked.unended.size(), 3u);
    ASSERT_FALSE(chunked.tangled);
    Projection projection;
    std::uint64_t version = 1;
    Typing typing{projection, text, version};
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
        typing.checked(start, length, put);
    };
    for (const std::size_t place : {text.find("We study"), text.find("We study", text.size() / 2 + 100),
                                    text.rfind("A paragraph after")}) {
        const std::size_t chunkings = projection.whole_chunkings();
        for (std::size_t n = 0; n < 3; ++n)
            ASSERT_NO_FATAL_FAILURE(follow(place + 2 + n, 0, "q"));
        ASSERT_NO_FATAL_FAILURE(follow(place + 4, 1, ""));
        EXPECT_EQ(projection.whole_chunkings(), chunkings) << place;
    }
    // Each body's beginning taken away and put back, commented out and broken.
    for (const std::string_view body : {opened[0], opened[1]}) {
        const std::size_t at = text.find(body);
        ASSERT_NO_FATAL_FAILURE(follow(at, body.size(), ""));
        ASSERT_NO_FATAL_FAILURE(follow(at, 0, body));
        ASSERT_NO_FATAL_FAILURE(follow(at, 0, "%"));
        ASSERT_NO_FATAL_FAILURE(follow(at, 1, ""));
        ASSERT_NO_FATAL_FAILURE(follow(at + 1, 1, "x"));
        ASSERT_NO_FATAL_FAILURE(follow(at + 1, 1, "b"));
    }
    // The first body's end typed after the last one's beginning, and taken away.
    const std::size_t after = text.find("We study", text.find(opened[2]));
    const std::string_view end = "\\end{comment}\n";
    ASSERT_NO_FATAL_FAILURE(follow(after, 0, end));
    ASSERT_NO_FATAL_FAILURE(follow(after, end.size(), ""));
}

// Keys at the edges of a book's structure are followed in the chunks about them as keys in its middle are: in
// the last paragraph before `\end{document}` and in the text after it, in the first chunk of the body, in a
// heading, after a long verbatim listing, in a file whose last line has no line break, and in CRLF. Edits
// there that change what comes before or after still give what a fresh projection reads.
TEST(RandomEdits, KeysAtTheEdgesOfTheBookAreFollowedInTheChunksAboutThem) {
    const std::string book = latex::testing::book_shape(12);
    const std::string listing = [] {
        std::string lines = "\\begin{verbatim}\n";
        for (int n = 0; n < 400; ++n)
            lines += fmt::format("line {} of the listing, with $ and {{ left open\n", n);
        return lines + "\\end{verbatim}\nAfter the listing, a line of prose.\n";
    }();
    const std::string with_notes = book + "Notes kept after the end, never typeset.\n\nMore notes.\n";
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view anchor;
        /// From the end of the text, or from its middle.
        bool from_end = true;
    };
    const Case cases[] = {
        {"the last paragraph", book, "A paragraph after"},
        {"the last paragraph in CRLF", crlf(book), "A paragraph after"},
        {"the last paragraph of a file without a last line break", book.substr(0, book.size() - 1),
         "A paragraph after"},
        {"the last paragraph, with notes after the end", with_notes, "A paragraph after"},
        {"the last paragraph, with an end in a comment and in a listing",
         with(book, book.rfind("A paragraph after"), "A paragraph after",
              "% \\end{document} for now\n\\begin{verbatim}\n\\end{document}\n\\end{verbatim}\n"
              "A paragraph after"),
         "A paragraph after"},
        {"the notes after the end", with_notes, "Notes kept"},
        {"the notes after the end in CRLF", crlf(with_notes), "More notes"},
        {"the first chunk of the body", book, "\\tableofcontents", false},
        {"a heading", book, "\\section{Limits", false},
        {"after a long listing",
         with(book, book.size() / 2, "\\section{Limits", listing + "\\section{Limits"), "After the listing",
         false},
    };
    for (const auto& [name, fixture, anchor, from_end] : cases) {
        SCOPED_TRACE(name);
        std::string text = fixture;
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
            typing.checked(start, length, put);
        };
        const std::size_t place = (from_end ? text.rfind(anchor) : text.find(anchor, text.size() / 3)) + 5;
        ASSERT_LT(place, text.size());
        const std::size_t chunkings = projection.whole_chunkings();
        for (std::size_t n = 0; n < 4; ++n)
            ASSERT_NO_FATAL_FAILURE(follow(place + n, 0, "q"));
        ASSERT_NO_FATAL_FAILURE(follow(place + 3, 1, ""));
        EXPECT_EQ(projection.whole_chunkings(), chunkings);
    }

    // A paragraph begun at the end of the body, just before `\end{document}`, line by line.
    {
        std::string text = book;
        Projection projection;
        std::uint64_t version = 1;
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        const std::size_t chunkings = projection.whole_chunkings();
        std::size_t at = text.rfind("\\end{document}");
        Typing typing{projection, text, version};
        for (const std::string_view put : {"L", "ast words", ".", "\n", "\n", "Really.\n"}) {
            typing.checked(at, 0, put);
            at += put.size();
        }
        // Only the keys typed on the line of `\end{document}`, until the line break moved it down, read the
        // whole text.
        EXPECT_EQ(projection.whole_chunkings(), chunkings + 4);
    }

    // Edits at the end that change what the text before or after reads: a listing begun in the last
    // paragraph, whose end lies in the notes after the document's end, which then hides it; text put before
    // `\end{document}` on its line; a preamble typed into the notes of a file without one; a listing's end
    // typed into the notes of a file where one is left open.
    const std::string ending_listing = with_notes + "\\end{verbatim}\n";
    const std::string headless = with_notes.substr(with_notes.find("\\begin{document}\n") + 17);
    const std::string open_listing =
        with(with_notes, book.size() / 2, "\\section{Limits", "\\begin{lstlisting}\n\\section{Limits");
    ASSERT_EQ(Chunked::of(open_listing).unended, std::vector<std::string>{"\\end{lstlisting}"});
    const std::tuple<std::string_view, std::string, std::string_view, std::string_view> edits[] = {
        {"a listing begun", ending_listing, "A paragraph after", "\\begin{verbatim}\n"},
        {"text before the end on its line", book, "\\end{document}", "and "},
        {"a document begun after the end", headless, "More notes", "\\begin{document}\n"},
        {"a listing ended after the end", open_listing, "More notes", "\\end{lstlisting}\n"},
    };
    for (const auto& [name, fixture, anchor, put] : edits) {
        SCOPED_TRACE(name);
        std::string text = fixture;
        Projection projection;
        std::uint64_t version = 1;
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        const std::size_t at = text.rfind(anchor);
        ASSERT_NE(at, std::string::npos);
        Typing typing{projection, text, version};
        ASSERT_NO_FATAL_FAILURE(typing.checked(at, 0, put, "done", 0));
        typing.checked(at, put.size(), "", "undone", 0);
    }

    // Random edits about the document's end, in LF and CRLF: the end typed, cut in half and taken away, a
    // second one, ends in comments and listings, what TeX skips, environments left open; each undone now and
    // then, and done again.
    constexpr std::string_view near_end[] = {
        "x",
        "x",
        "\n",
        "\n\n",
        "\r\n",
        "%",
        "\\end{document}",
        "\\end{document}\n",
        "\\end{doc",
        "\\begin{verbatim}\n",
        "\\end{verbatim}\n",
        "\\iffalse ",
        "\\fi ",
        "\\begin{proof}\n",
        "\\end{proof}\n",
        "\\begin{document}\n",
        "$",
    };
    for (const std::string& fixture : {with_notes, crlf(with_notes)}) {
        std::string text = fixture;
        Projection projection;
        std::uint64_t version = 1;
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        Typing typing{projection, text, version};
        const auto follow = [&](std::size_t start, std::size_t length, std::string_view put) {
            typing.checked(start, length, put, {}, 0);
        };
        std::mt19937 random(static_cast<std::uint32_t>(fixture.size()));
        for (int n = 0; n < 150; ++n) {
            const std::size_t tail = std::min<std::size_t>(text.size(), 400);
            const std::size_t at = text.size() - tail + random() % (tail + 1);
            const std::size_t removed =
                random() % 3 == 0 ? std::min<std::size_t>(random() % 20, text.size() - at) : 0;
            const std::string_view put = near_end[random() % std::size(near_end)];
            const std::string gone = text.substr(at, removed);
            ASSERT_NO_FATAL_FAILURE(follow(at, removed, put));
            if (random() % 3 == 0) {
                ASSERT_NO_FATAL_FAILURE(follow(at, put.size(), gone));
                ASSERT_NO_FATAL_FAILURE(follow(at, gone.size(), put));
            }
        }
    }
}

// A writer's edits that random keys seldom make, each undone and done again: a statement's `\begin` typed a
// letter at a time and another unmade by a letter, a block of headings and theorems pasted, a run of
// sections across chapters cut, a heading's line taken away whole, a chapter starred, a part begun, theorems
// in a footnote and a minipage, counters set by hand a digit at a time, the appendices begun a letter at a
// time, a theorem declared in the body. The book declares its theorems in its own preamble, in CRLF, in a
// preamble file that the main document reads, or counts on from files before it. The numbers are asked for
// after most keys, not all, as a frame that two keys come within asks once: they are those of a fresh
// numbering of the same text.
TEST(RandomEdits, TheoremNumbersOverAWritersEditsUndoneAndRedoneAreThoseOfAFreshNumbering) {
    constexpr std::string_view declarations = "\\newtheorem{theorem}{Theorem}[section]\n"
                                              "\\newtheorem{lemma}[theorem]{Lemma}\n"
                                              "\\newtheorem{definition}{Definition}[chapter]\n"
                                              "\\newtheorem*{remark}{Remark}\n"
                                              "\\newtheorem{claim}{Claim}[part]\n"
                                              "\\newtheorem{prop}[equation]{Proposition}\n"
                                              "\\setcounter{section}{-1}\n\\counterwithin{claim}{section}\n";
    struct Setup {
        std::string_view name;
        bool own = true;  // The declarations stand in the book's preamble, else in the main one.
        bool crlf = false;
        std::string_view before;  // The body of the files before this one.
    };
    const Setup setups[] = {
        {"own preamble"},
        {"CRLF", true, true},
        {"preamble file", false},
        {"after other files", true, false,
         "\\part{One}\\chapter{Before}\\section{S}\n\\begin{theorem}x\\end{theorem}\n\\setcounter{chapter}{3}"
         "\n"},
    };
    // At `anchor` in the chapter so named, `skip` bytes on: `removed` bytes, the rest of the line with
    // `line`, or the text up to the same place `cut` chapters on, give way to `put`, typed a byte at a time
    // with `letters`. The numbers are not asked for after a step `unasked`.
    struct Step {
        int chapter = 0;
        std::string_view anchor;
        std::string_view put;
        std::size_t skip = 0;
        std::size_t removed = 0;
        int cut = 0;
        bool letters = false;
        bool line = false;
        bool unasked = false;
    };
    constexpr Step steps[] = {
        {.chapter = 2,
         .anchor = "\\begin{proof}",
         .put = "\\begin{lemma}\\label{lem:typed}\nTyped.\n\\end{lemma}\n",
         .letters = true},
        {.chapter = 3, .anchor = "\\begin{lemma}", .skip = 7, .removed = 1},
        {.chapter = 3,
         .anchor = "\\section{",
         .put = "\\chapter{Pasted}\n\\section{One}\n\\begin{theorem}\nT.\n\\end{theorem}\n\\begin{definition}"
                "\nD.\n"
                "\\end{definition}\n\\section*{Two}\n\\begin{lemma}\nL.\n\\end{lemma}\n"
                "\\begin{remark}R.\\end{remark}\n"},
        {.chapter = 1, .anchor = "\\section{", .cut = 2},
        {.chapter = 5, .anchor = "\\chapter{", .put = "*", .skip = 8},
        {.chapter = 5, .anchor = "\\section{", .put = "\\part{Second}\n\\begin{claim}P.\\end{claim}\n"},
        {.chapter = 6,
         .anchor = "Each $x$",
         .put = "A note\\footnote{\\begin{theorem}\\label{thm:foot}F.\\end{theorem}} and "
                "\\begin{minipage}{3cm}\\begin{lemma}M.\\end{lemma}\\end{minipage}\n"},
        {.chapter = 6, .anchor = "\\section{", .put = "\\setcounter{theorem}{41}\n", .letters = true},
        {.chapter = 6,
         .anchor = "\\begin{lemma}",
         .put = "\\addtocounter{section}{2}\n\\setcounter{section}{7}\n"},
        {.chapter = 7, .anchor = "\\chapter{", .put = "\\appendix\n", .letters = true},
        {.chapter = 7, .anchor = "Each $x$", .put = "x", .unasked = true},
        {.chapter = 8, .anchor = "\\section{", .line = true},
        {.chapter = 8, .anchor = "\\begin{lemma}", .line = true, .unasked = true},
        {.chapter = 4,
         .anchor = "\\begin{lemma}",
         .put = "\\newtheorem{note}{Note}\n\\begin{note}N.\\end{note}\n"},
        {.chapter = 4,
         .anchor = "\\section{",
         .put = "\\theoremstyle{definition}\n\\newtheorem{conj}{Conjecture}[section]\n\n"
                "\\begin{conj}C.\\end{conj}\n",
         .letters = true},
        {.chapter = 4, .anchor = "\\newtheorem{conj}", .line = true},
        {.chapter = 6, .anchor = "\\begin{lemma}", .put = "\\newtheorem{conj}{Conjecture}[section]\n"},
        {.chapter = 5,
         .anchor = "\\section{",
         .put = "\\begin{prop}P.\\end{prop}\n\\begin{prop}Q.\\end{prop}\n"},
        {.chapter = 5,
         .anchor = "\\begin{prop}",
         .put = "\\begin{align}a\\\\b\\nonumber\\\\c\\end{align}\n",
         .letters = true},
        {.chapter = 4,
         .anchor = "\\section{",
         .put = "\\renewcommand{\\thetheorem}{T\\arabic{theorem}}\n",
         .letters = true},
    };
    for (const Setup& setup : setups) {
        std::string text = latex::testing::book_shape(9);
        text = with(text, 0, "\\newtheorem{lemma}{Lemma}\n", setup.own ? declarations : "\\input{macros}\n");
        if (setup.crlf)
            text = crlf(text);
        const auto prelude = setup.before.empty() ? nullptr : NumberingPrelude::of(setup.before);
        const auto made = [&](Projection& projection, std::string_view source) {
            if (!setup.own)
                projection.set_main_preamble(std::string(declarations));
            projection.set_numbering_prelude(prelude);
            projection.sync(1, [&] { return std::string(source); }, At{0}, At{0}, false);
        };
        Projection projection;
        made(projection, text);
        ASSERT_FALSE(projection.theorem_numbers().empty()) << setup.name;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        struct Key {
            std::size_t at = 0;
            std::string gone;
            std::string put;
        };
        std::vector<Key> done;
        const auto ask = [&](std::string_view told) {
            Projection fresh;
            made(fresh, text);
            ASSERT_TRUE(projection.declared() == fresh.declared()) << setup.name << ", " << told;
            ASSERT_EQ(projection.theorem_numbers(), fresh.theorem_numbers())
                << setup.name << ", " << told << ", after " << done.back().gone.size() << " bytes at "
                << done.back().at << " gave way to " << done.back().put;
        };
        const auto press = [&](std::size_t at, std::size_t length, std::string_view put) {
            done.push_back({at, text.substr(at, length), std::string(put)});
            typing.key(at, length, put);
        };
        const auto place = [&](int chapter, std::string_view anchor) {
            const std::size_t head = text.find(fmt::format("{{Chapter {}}}", chapter));
            return head == std::string::npos ? head : text.find(anchor, head);
        };
        for (const Step& step : steps) {
            const std::string put = setup.crlf ? crlf(step.put) : std::string(step.put);
            const std::size_t at = place(step.chapter, step.anchor);
            ASSERT_NE(at, std::string::npos) << setup.name << ", " << step.chapter << " " << step.anchor;
            std::size_t removed = step.removed;
            if (step.cut) {
                const std::size_t to = place(step.chapter + step.cut, step.anchor);
                ASSERT_NE(to, std::string::npos);
                removed = to - at;
            } else if (step.line) {
                removed = text.find('\n', at) + 1 - at;
            }
            if (step.letters) {
                for (std::size_t n = 0; n < put.size(); ++n) {
                    press(at + step.skip + n, n == 0 ? removed : 0, put.substr(n, 1));
                    if (n % 2 == 1)
                        ASSERT_NO_FATAL_FAILURE(ask("typed"));
                }
            } else {
                press(at + step.skip, removed, put);
            }
            if (!step.unasked)
                ASSERT_NO_FATAL_FAILURE(ask("done"));
        }
        // Undone key by key, and done again.
        const std::vector<Key> keys = std::exchange(done, {});
        for (std::size_t n = keys.size(); n-- > 0;) {
            press(keys[n].at, keys[n].put.size(), keys[n].gone);
            if (n % 3 != 0)
                ASSERT_NO_FATAL_FAILURE(ask("undone"));
        }
        for (std::size_t n = 0; n < keys.size(); ++n) {
            press(keys[n].at, keys[n].gone.size(), keys[n].put);
            if (n % 3 != 1)
                ASSERT_NO_FATAL_FAILURE(ask("redone"));
        }
        ASSERT_NO_FATAL_FAILURE(ask("redone"));
    }
}

// A chunk taken away whole, such as a heading's line cut, after a statement's label renamed further up, which
// the numbers are not yet counted again for: the counters kept where the chunk began are those from before
// it, which the chunk now in its place does not count on from. Taken away at every place, the checkpoints of
// the counters among them, and put back.
TEST(RandomEdits, TheoremNumbersAfterAChunkTakenAwayWholeBelowAnotherEditAreThoseOfAFreshNumbering) {
    // Lemmas numbered through the book, and a definition numbered within its chapter at each chapter's end.
    std::string text = with(latex::testing::book_shape(6), 0, "\\newtheorem{lemma}{Lemma}\n",
                            "\\newtheorem{lemma}{Lemma}\n\\newtheorem{definition}{Definition}[chapter]\n");
    for (std::size_t at = 0; (at = text.find("\nA paragraph after", at)) != std::string::npos; at += 40)
        text.insert(at + 1, "\\begin{definition}\nD.\n\\end{definition}\n");
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    Typing typing{projection, text, version};
    const auto press = [&](std::size_t at, std::size_t length, std::string_view put) {
        typing.key(at, length, put);
    };
    const auto expect_fresh = [&](const std::string& told) {
        Projection fresh;
        fresh.sync(1, [&] { return text; }, At{0}, At{0}, false);
        ASSERT_EQ(projection.theorem_numbers(), fresh.theorem_numbers()) << told;
    };
    // A label's name, which moves no number but which the numbers are counted again for, as a compile's
    // numbers go by it.
    const std::size_t label = text.find("{lem:0}") + 6;
    const std::size_t after = projection.chunk_at(At{label}) + 1;
    // A heading or a statement, found without asking for the numbers, which would count them again.
    const auto moves = [&](std::size_t at) {
        const ChunkSpan& span = projection.chunks()[at].span;
        return span.kind == ChunkKind::Heading || span.text(text).contains("\\begin{");
    };
    for (std::size_t index = after; index + 1 < projection.chunks().size(); ++index) {
        if (!moves(index))
            continue;
        ASSERT_FALSE(projection.theorem_numbers().empty());
        press(label, 0, "x");
        const ChunkSpan gone = projection.chunks()[index].span;
        const std::string bytes(gone.text(text));
        press(gone.start.value(), gone.size(), "");
        ASSERT_NO_FATAL_FAILURE(expect_fresh(fmt::format("chunk {} taken away: {:?}", index, bytes)));
        press(gone.start.value(), 0, bytes);
        press(label, 1, "");
        ASSERT_NO_FATAL_FAILURE(expect_fresh(fmt::format("chunk {} put back", index)));
    }
}

// Letters typed into the name of an end, in a book without a blank line, make an end that closes nothing, of
// a new name at each key, while the environment it closed is closed by the one around it: the chunks about
// the key follow it as a fresh projection reads it, without the whole text chunked, when no chunk before them
// crosses. One left open before could be what such an end closes, and the whole text is chunked then; an
// environment left open or an end that closes none after them closes nothing the key changes.
TEST(RandomEdits, LettersTypedIntoTheNameOfAnEndChunkOnlyTheChunksAboutThem) {
    enum class Elsewhere { nothing, open_before, crossing_after };
    for (const Elsewhere elsewhere :
         {Elsewhere::nothing, Elsewhere::open_before, Elsewhere::crossing_after}) {
        SCOPED_TRACE(static_cast<int>(elsewhere));
        std::string text = latex::testing::book_shape(12);
        const std::size_t display = text.find("\\end{proof}", text.size() / 2);
        ASSERT_NE(display, std::string::npos);
        text.insert(display, "\\begin{equation}\n  \\begin{cases} a \\\\ b \\end{cases}\n\\end{equation}\n");
        if (elsewhere == Elsewhere::open_before) {
            const std::size_t early = text.find("\\chapter{");
            text.insert(early, "\\begin{casesq}\n");
        } else if (elsewhere == Elsewhere::crossing_after) {
            const std::size_t late = text.rfind("\\chapter{");
            text.insert(late, "\\end{casesq}\n\\begin{casesqw}\n");
        }
        ASSERT_FALSE(Chunked::of(text).tangled);
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        const std::size_t name = text.find("\\end{cases}", display) + std::string_view("\\end{cases").size();
        const std::size_t chunkings = projection.whole_chunkings();
        for (std::size_t n = 0; n < 4; ++n)
            ASSERT_NO_FATAL_FAILURE(typing.checked(name + n, 0, std::string_view("qwer").substr(n, 1)));
        for (std::size_t n = 4; n-- > 0;)
            ASSERT_NO_FATAL_FAILURE(typing.checked(name + n, 1, ""));
        if (elsewhere == Elsewhere::open_before)
            EXPECT_GT(projection.whole_chunkings(), chunkings);
        else
            EXPECT_EQ(projection.whole_chunkings(), chunkings);
    }
}

// A letter typed at any place of a list, or one taken away, chunks as a fresh projection reads the text: in
// an item's words and its label, before a command or an end on its line, in a verbatim argument or body, in a
// comment, and after the list's end on its line; in line ends of one byte and of two.
TEST(RandomEdits, LettersTypedAnywhereInAListChunkAsAFreshProjectionReadsThem) {
    for (const std::string_view feed : {"\n", "\r\n"}) {
        SCOPED_TRACE(feed.size());
        const std::vector<std::string_view> lines = {
            "\\documentclass{article}",
            "\\begin{document}",
            "A paragraph before.",
            "",
            "\\begin{enumerate}",
            "\\item kernel $x_1$ below \\emph{space} holds.",
            "\\item[(b)] labelled with \\verb|v x| in it.",
            "  \\begin{itemize}",
            "  \\item inner word % a comment word",
            "  \\item \\begin{verbatim}",
            "raw words end",
            "\\end{verbatim}",
            "  \\end{itemize}",
            "\\item last one \\\\ more",
            "\\end{enumerate} words after",
            "",
            "A paragraph after.",
            "\\end{document}",
        };
        std::string text;
        for (const auto line : lines)
            text += std::string(line) + std::string(feed);
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        // Where lists begin and end across the chunks, as a begin or an end that no longer starts its line
        // leaves them.
        const auto edges_as_fresh = [&](std::size_t at) {
            Projection fresh;
            fresh.sync(1, [&] { return text; }, At{0}, At{0}, false);
            ASSERT_EQ(projection.chunks().size(), fresh.chunks().size());
            for (std::size_t i = 0; i < fresh.chunks().size(); ++i) {
                const auto& kept = projection.chunks()[i].list_edges;
                const auto& made = fresh.chunks()[i].list_edges;
                ASSERT_EQ(kept == nullptr, made == nullptr) << "chunk " << i << ", at " << at;
                if (kept)
                    ASSERT_EQ(*kept, *made) << "chunk " << i << ", at " << at;
            }
        };
        const std::size_t from = text.find("\\begin{enumerate}");
        const std::size_t to = text.find("after", from) + 5;
        for (std::size_t at = from; at <= to; ++at) {
            ASSERT_NO_FATAL_FAILURE(typing.checked(at, 0, "x", "typed"));
            ASSERT_NO_FATAL_FAILURE(edges_as_fresh(at));
            ASSERT_NO_FATAL_FAILURE(typing.checked(at, 1, "", "taken back"));
            ASSERT_NO_FATAL_FAILURE(edges_as_fresh(at));
            if (ascii::is_alphanumeric(text[at])) {
                const std::string letter(1, text[at]);
                ASSERT_NO_FATAL_FAILURE(typing.checked(at, 1, "", "deleted"));
                ASSERT_NO_FATAL_FAILURE(edges_as_fresh(at));
                ASSERT_NO_FATAL_FAILURE(typing.checked(at, 0, letter, "put back"));
            }
        }
    }
}

// A letter that makes a word of a list into a command or an environment's name, or parts one, chunks as a
// fresh projection reads the text, typed, undone and typed again: an item, a list begun or ended, a label, a
// bibliography's item, a theorem declared and a `%` before an item, in a list of lines and in one written on
// one line, in line ends of one byte and of two.
TEST(RandomEdits, LettersThatMakeOrPartANameInAListChunkAsAFreshProjectionReadsThem) {
    // The line put in the list, with `|` where the key is typed; none where it takes the letter after it
    // away.
    const struct {
        std::string_view line;
        std::string_view typed;
    } cases[] = {
        {"\\ite| nine", "m"},
        {"\\begin{itemiz|}", "e"},
        {"\\end{enumerat|}", "e"},
        {"\\labe|{it:a} words", "l"},
        {"\\bibite|{key} A. Author", "m"},
        {"\\newtheore|{thm}{Theorem}", "m"},
        {"|\\item commented", "%"},
        {"\\item|x words", ""},
        {"\\begin{enumerate|x}", ""},
    };
    for (const std::string_view feed : {"\n", "\r\n"}) {
        for (const auto& [marked, typed] : cases) {
            for (const bool one_line : {false, true}) {
                SCOPED_TRACE(fmt::format("{:?} in {} bytes' line ends{}", marked, feed.size(),
                                         one_line ? ", the list on one line" : ""));
                std::string line(marked);
                const std::size_t mark = line.find('|');
                line.erase(mark, 1);
                const std::string_view between = one_line ? " " : feed;
                std::string text = fmt::format(
                    "\\documentclass{{article}}{0}\\begin{{document}}{0}A paragraph.{0}{0}"
                    "\\begin{{enumerate}}{1}\\item one{1}\\item two{1}{2}{1}\\item "
                    "three{1}\\begin{{itemize}}{1}"
                    "\\item inner{1}\\end{{itemize}}{1}\\end{{enumerate}}{0}{0}After.{0}"
                    "\\begin{{thebibliography}}{{9}}{0}\\bibitem{{k}} B.{0}\\end{{thebibliography}}{0}"
                    "\\end{{document}}{0}",
                    feed, between, line);
                Projection projection;
                std::uint64_t version = 1;
                Typing typing{projection, text, version};
                projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
                const std::size_t at = text.find(line) + mark;
                const std::string key = typed.empty() ? std::string(1, text[at]) : std::string(typed);
                if (typed.empty())
                    ASSERT_NO_FATAL_FAILURE(typing.checked(at, 1, "", "taken away"));
                else
                    ASSERT_NO_FATAL_FAILURE(typing.checked(at, 0, key, "typed"));
                ASSERT_NO_FATAL_FAILURE(typed.empty() ? typing.checked(at, 0, key, "undone")
                                                      : typing.checked(at, 1, "", "undone"));
                ASSERT_NO_FATAL_FAILURE(typed.empty() ? typing.checked(at, 1, "", "redone")
                                                      : typing.checked(at, 0, key, "redone"));
            }
        }
    }
}

// The same keys in the name of an end about what such an end meets in a book: line ends of two bytes, a
// comment after it, a verbatim end on the line before it, an end of the same name inside it, another
// environment left open about it, an end already of the name typed, a display formula left open after it,
// and a book that ends right after it.
TEST(RandomEdits, LettersTypedIntoTheNameOfAnEndAboutWhatItMeetsAreChunkedAsAFreshProjectionChunksThem) {
    struct Case {
        std::string_view told;
        std::string_view put;
        bool at_end = false;
    };
    const Case cases[] = {
        {"line ends of two bytes",
         "\\begin{equation}\r\n  \\begin{cases} a \\\\ b \\end{cases}\r\n\\end{equation}\r\n"},
        {"a comment after it",
         "\\begin{equation}\n  \\begin{cases} a \\end{cases}% the cases\n\\end{equation}\n"},
        {"a verbatim end before it",
         "See \\verb|\\end{cases}| here.\n\\begin{cases} a \\end{cases} and on.\n"},
        {"nested", "\\begin{equation}\n\\begin{cases}\\begin{cases} a \\end{cases} b \\end{cases}\n"
                   "\\end{equation}\n"},
        {"another left open about it",
         "\\begin{equation}\n\\begin{aligned} x \\\\\n\\begin{cases} a \\end{cases}\n"
         "\\end{equation}\n"},
        {"an end of the name typed",
         "\\end{casesqw} stray.\n\\begin{equation}\n\\begin{cases} a \\end{cases}\n"
         "\\end{equation}\n"},
        {"a display that crosses after it", "\\begin{cases} a \\end{cases} then\n\\[ x = y\nand on\n"},
        {"the book's last lines", "\\begin{equation}\n\\begin{cases} a \\end{cases}\n\\end{equation}\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        std::string text = latex::testing::book_shape(8);
        const std::size_t at =
            c.at_end ? text.rfind("\\end{document}") : text.find("\\end{proof}", text.size() / 2);
        ASSERT_NE(at, std::string::npos);
        text.insert(at, c.put);
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        const std::size_t name = text.find("\\end{cases}", at + c.put.find("\\begin{cases}")) +
                                 std::string_view("\\end{cases").size();
        for (std::size_t n = 0; n < 4; ++n)
            ASSERT_NO_FATAL_FAILURE(typing.checked(name + n, 0, std::string_view("qwer").substr(n, 1)));
        for (std::size_t n = 4; n-- > 0;)
            ASSERT_NO_FATAL_FAILURE(typing.checked(name + n, 1, ""));
        // The whole name taken away and typed again.
        ASSERT_NO_FATAL_FAILURE(typing.checked(name - 5, 5, ""));
        for (std::size_t n = 0; n < 5; ++n)
            ASSERT_NO_FATAL_FAILURE(typing.checked(name - 5 + n, 0, std::string_view("cases").substr(n, 1)));
    }
}

// While a definition typed before the document begins leaves its brace open, the keys typed on the body's
// first lines, which that brace reads over, are followed as a fresh projection reads them: braces and a
// backslash typed there, in a group, a comment, a verbatim text, a conditional or lines that end in two
// bytes.
TEST(RandomEdits,
     KeysOnTheBodysFirstLinesWhileADefinitionBeforeItIsOpenAreChunkedAsAFreshProjectionChunksThem) {
    constexpr std::string_view starts[] = {
        "First line {with a group {nested}} here.\nand on.\n",
        "First line % a comment } with a brace\nand on.\n",
        "First \\verb|}| line.\nand on.\n",
        "First line.\r\nand on.\r\n",
        "First line.\n\\begin{verbatim}\n}\n\\end{verbatim}\nand on.\n",
        "First \\iffalse } \\fi line.\nand on.\n",
    };
    constexpr std::string_view keys[] = {"q", "}", "{", "%", "\\", "\n\n"};
    for (const std::string_view start : starts) {
        SCOPED_TRACE(start);
        std::string text =
            fmt::format("\\documentclass{{book}}\n\\usepackage{{amsmath}}\n\\begin{{document}}\n{}"
                        "\\section{{A}}\nText $x$.\n\n\\section{{B}}\nMore.\n\n\\end{{document}}\n",
                        start);
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        std::size_t at = text.find("\\begin{document}");
        for (const char typed : std::string_view("\\newcommand{\\x}{\\mathbf{x}")) {
            ASSERT_NO_FATAL_FAILURE(typing.checked(at++, 0, std::string(1, typed)));
            const std::size_t body = text.find("First");
            for (const std::size_t place : {body + 2, text.find_first_of("\r\n", body)}) {
                for (const std::string_view key : keys) {
                    ASSERT_NO_FATAL_FAILURE(typing.checked(place, 0, key));
                    ASSERT_NO_FATAL_FAILURE(typing.checked(place, key.size(), ""));
                }
            }
        }
        ASSERT_NO_FATAL_FAILURE(typing.checked(at, 0, "}"));
        ASSERT_NO_FATAL_FAILURE(typing.checked(at, 1, ""));
    }
}

// Letters typed into and taken from the names of ends and beginnings, in books with environments left open
// and ends that close none here and there before and after them, as a fresh projection reads them.
// QUORBIN_RANDOM_DOCUMENTS asks for more of them than the few of a test run.
TEST(RandomEdits, NamesOfEndsEditedAboutEnvironmentsLeftOpenElsewhereChunkAsAFreshProjectionReadsThem) {
    const char* documents = std::getenv("QUORBIN_RANDOM_DOCUMENTS");
    const int count = documents ? std::atoi(documents) : 12;
    constexpr std::string_view strays[] = {"\\begin{casesq}\n",    "\\end{casesq}\n",  "\\begin{cases}\n",
                                           "\\end{cases} after\n", "\\begin{lemma}\n", "\\end{proof}\n"};
    for (int document = 0; document < count; ++document) {
        std::mt19937 random(4800 + document);
        std::string text = latex::testing::book_shape(6);
        for (int n = std::uniform_int_distribution(0, 2)(random); n-- > 0;) {
            std::size_t at = text.find(
                "\\chapter{", std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random));
            if (at == std::string::npos)
                at = text.find("\\chapter{");
            text.insert(at,
                        strays[std::uniform_int_distribution<std::size_t>(0, std::size(strays) - 1)(random)]);
        }
        const std::size_t display = text.find("\\end{proof}", text.size() / 3);
        text.insert(display, "\\begin{equation}\n  \\begin{cases} a \\\\ b \\end{cases}\n\\end{equation}\n");
        Projection projection;
        std::uint64_t version = 1;
        Typing typing{projection, text, version};
        projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
        for (int key = 0; key < 30; ++key) {
            // A name of an end or a beginning, of those after the display's.
            std::vector<std::size_t> names;
            for (std::size_t at = text.find("{", display); at != std::string::npos && names.size() < 12;
                 at = text.find("{", at + 1)) {
                if (text.compare(at - 4, 4, "\\end") == 0 ||
                    (at >= 6 && text.compare(at - 6, 6, "\\begin") == 0))
                    names.push_back(at + 1);
            }
            ASSERT_FALSE(names.empty());
            const std::size_t name =
                names[std::uniform_int_distribution<std::size_t>(0, names.size() / 2)(random)];
            const std::size_t length = text.find('}', name) - name;
            const std::size_t at = name + std::uniform_int_distribution<std::size_t>(0, length)(random);
            const std::string told = fmt::format("document {}, key {}", document, key);
            if (at > name && std::bernoulli_distribution(0.4)(random))
                ASSERT_NO_FATAL_FAILURE(typing.checked(at - 1, 1, "", told));
            else
                ASSERT_NO_FATAL_FAILURE(typing.checked(
                    at, 0, std::string(1, "qwcases"[std::uniform_int_distribution(0, 6)(random)]), told));
        }
    }
}

/// One long paragraph as a mathematical book writes them: some seventy source lines and no blank one, with
/// inline formulas in most lines, references, citations, emphasis nested in other styles and `%` comments at
/// the ends of lines.
std::string long_paragraph(std::mt19937& random, int lines) {
    constexpr std::string_view words[] = {"bounded",  "the", "lattice", "converges", "so",    "hence",
                                          "estimate", "of",  "weakly",  "uniform",   "claim", "since"};
    constexpr std::string_view inline_pieces[] = {
        "$\\abs{x - y}$",
        "\\(t > 0\\)",
        "$\\mu(E)$",
        "$\\set{x : f(x) > 7}$",
        "Theorem~\\ref{thm:limit-4}",
        "\\eqref{eq:lattice-454}",
        "\\cite{src129}",
        "\\emph{lattice hence}",
        "\\textit{large \\textbf{function}}",
        "\\textbf{for \\emph{converges} $f \\in L^{9}$}",
        "$k = 1, \\dots, 6$",
    };
    std::string paragraph;
    for (int line = 0; line < lines; ++line) {
        const int count = std::uniform_int_distribution(6, 11)(random);
        for (int n = 0; n < count; ++n) {
            if (n > 0)
                paragraph += ' ';
            paragraph += random() % 3 == 0 ? inline_pieces[random() % std::size(inline_pieces)]
                                           : words[random() % std::size(words)];
        }
        paragraph += random() % 9 == 0 ? " % a remark\n" : "\n";
    }
    return paragraph;
}

/// The views of every chunk, each against the one that building its text afresh, without its trees, gives.
void expect_views_as_fresh(Projection& projection, const std::string& told) {
    const ViewBuilder& builder = view_builder();
    for (std::size_t i = 0; i < projection.chunks().size(); ++i) {
        const Chunk& chunk = projection.chunks()[i];
        ChunkInput afresh = projection.input(chunk);
        afresh.trees = nullptr;
        const ChunkView fresh = builder.project(afresh, chunk.caret, chunk.raw);
        const ChunkView& kept = *projection.view(i);
        ASSERT_EQ(kept.blocks.size(), fresh.blocks.size()) << "chunk " << i << ", " << told;
        ASSERT_EQ(kept.constructs.size(), fresh.constructs.size()) << "chunk " << i << ", " << told;
        for (std::size_t c = 0; c < kept.constructs.size(); ++c) {
            EXPECT_EQ(kept.constructs[c].start, fresh.constructs[c].start) << told;
            EXPECT_EQ(kept.constructs[c].end, fresh.constructs[c].end) << told;
            EXPECT_EQ(kept.constructs[c].construct, fresh.constructs[c].construct) << told;
        }
        expect_same_view(kept, fresh, told);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Keys typed into the book's long paragraphs, in LF and CRLF, with the caret where they leave it: letters,
// Backspace, Enter, what opens and closes a formula or a group, a comment, a reference, a title, a jump
// elsewhere in the paragraph that follows the heading or in the one after it, and an undo of the last key now
// and then. The chunk typed into is parsed again from its last tree at each key; every view must be the one
// that building it afresh gives.
TEST(RandomEdits, KeysInALongParagraphGiveTheViewsThatBuildingItAfreshGives) {
    constexpr std::string_view typed[] = {
        "x", "x", "x", " ", "$", "}", "{", "\\emph{", "\\ref{lem:a}", "% ", "~", "\\\\", " \\maketitle "};
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 4907 : 4906);
        std::string text = "\\documentclass{book}\n\\usepackage{amsmath}\n\\begin{document}\n"
                           "\\section{Limits}\\label{sec:limits}\n" +
                           long_paragraph(random, 70) + "\n" + long_paragraph(random, 20) +
                           "\\end{document}\n";
        if (crlf)
            text = crlf_from(std::move(text), 0);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        const std::size_t first = text.find("\\label{sec:limits}") + 20;
        const std::size_t last = text.find("\\end{document}") - feed.size();
        Projection projection;
        std::uint64_t version = 1;
        projection.sync(version, [&] { return text; }, At{first}, At{first}, false);
        Typing typing{projection, text, version};
        // The LF text is typed into from the paragraph that follows the heading, the CRLF text from the one
        // after it, which is a chunk of its own.
        std::size_t caret = crlf ? text.find("\r\n\r\n") + 4 : text.find('\n', first + 2000) + 1;
        struct Undo {
            std::size_t at = 0;
            std::size_t length = 0;
            std::string gone;
        };
        std::optional<Undo> undo;
        for (int n = 0; n < 160; ++n) {
            const auto told = fmt::format("{} key {}", crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 20;
            if (choice == 0 && undo) {
                const Undo last_key = *std::exchange(undo, std::nullopt);
                ASSERT_NO_FATAL_FAILURE(typing.checked(last_key.at, last_key.length, last_key.gone, told));
                caret = last_key.at + last_key.gone.size();
            } else if (choice == 1) {
                caret = utf8::floor_boundary(
                    text, std::uniform_int_distribution(first, std::min(last, text.size()))(random));
                if (crlf && text[caret] == '\n')
                    --caret;
                projection.sync(version, [&] { return text; }, At{caret}, At{caret}, false);
                ASSERT_NO_FATAL_FAILURE(expect_views_as_fresh(projection, told));
                continue;
            } else if (choice < 5 && caret > first) {
                // Backspace takes a line end whole.
                const std::size_t length = crlf && text.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
                undo = Undo{caret - length, 0, text.substr(caret - length, length)};
                ASSERT_NO_FATAL_FAILURE(typing.checked(caret - length, length, "", told));
                caret -= length;
            } else {
                const std::string_view put = choice < 7 ? feed : typed[random() % std::size(typed)];
                undo = Undo{caret, put.size(), ""};
                ASSERT_NO_FATAL_FAILURE(typing.checked(caret, 0, put, told));
                caret += put.size();
            }
            ASSERT_NO_FATAL_FAILURE(expect_views_as_fresh(projection, told));
        }
    }
}

// Dollars typed and taken away beside and between formulas of a paragraph, some side by side as `$a$$b$`,
// which the grammar reads as a formula that holds a display: each key gives the views that building the text
// afresh gives, as the caret stands in a formula, at the dollars two share, or in the words between.
TEST(RandomEdits, DollarsTypedBetweenFormulasSideBySideGiveTheViewsThatBuildingItAfreshGives) {
    constexpr std::string_view typed[] = {"$", "$", "x", " ", "$$", "}", "{"};
    std::mt19937 random(6101);
    std::string text = "\\begin{document}\nLet $f$$g$ be \\textbf{$x$$y$} and $h$, with\n"
                       "$a \\text{ if $b$$c$} d$ and $p$ $q$$$r$$ so\n$u$$v$$w$ end.\n\n\\end{document}\n";
    const std::size_t first = text.find("Let");
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(version, [&] { return text; }, At{first}, At{first}, false);
    Typing typing{projection, text, version};
    for (int n = 0; n < 200; ++n) {
        const auto told = fmt::format("key {}", n);
        const std::size_t last = text.find("\n\n");
        std::vector<std::size_t> dollars;
        for (std::size_t at = text.find('$', first); at < last; at = text.find('$', at + 1))
            dollars.push_back(at);
        if (dollars.empty())
            break;
        const std::size_t caret = dollars[random() % dollars.size()] + random() % 2;
        if (random() % 3 == 0 && text[caret - 1] != '\n') {
            ASSERT_NO_FATAL_FAILURE(typing.checked(caret - 1, 1, "", told));
        } else {
            ASSERT_NO_FATAL_FAILURE(typing.checked(caret, 0, typed[random() % std::size(typed)], told));
        }
        ASSERT_NO_FATAL_FAILURE(expect_views_as_fresh(projection, told));
    }
}

// Keys typed into the words of a list whose items' labels the grammar reads with an error, `\item[(a)]` and
// `\item[$\bullet$]`, nested in a theorem and followed by prose in the same chunk, in LF and in CRLF: letters
// within and at the ends of words before, among and past the errors, with Backspace, undo, and now and then a
// label, a bracket or a formula typed, each giving the views that building the text afresh gives.
TEST(RandomEdits, KeysInAListWhoseLabelsReadWithAnErrorGiveTheViewsThatBuildingItAfreshGives) {
    constexpr std::string_view typed[] = {
        "x", "e", "s", "q", "'", "x", "e", "s", " ", "$", "]", "[", "\\item[(c)] ", "(b)", "\\ref{eq:a_b}"};
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 5203 : 5202);
        std::string text = "\\documentclass{book}\n\\usepackage{amsmath}\n\\begin{document}\n"
                           "\\section{Limits}\\label{sec:limits}\n\\begin{theorem}\\label{thm:a}\n" +
                           long_paragraph(random, 4) + "\\begin{enumerate}\n";
        for (const std::string_view label : {"(a)", "(b)", "$\\bullet$", "(iv)", "(d)"})
            text += fmt::format("\\item[{}] {}", label, long_paragraph(random, 2));
        text += "\\end{enumerate}\n" + long_paragraph(random, 3) + "\\end{theorem}\n\\end{document}\n";
        if (crlf)
            text = crlf_from(std::move(text), 0);
        const std::size_t first = text.find("\\label{thm:a}") + 14;
        Projection projection;
        std::uint64_t version = 1;
        projection.sync(version, [&] { return text; }, At{first}, At{first}, false);
        Typing typing{projection, text, version};
        struct Undo {
            std::size_t at = 0;
            std::size_t length = 0;
            std::string gone;
        };
        std::optional<Undo> undo;
        std::size_t caret = first;
        for (int n = 0; n < 200; ++n) {
            const auto told = fmt::format("{} key {}", crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 20;
            if (choice < 3 || caret >= text.size()) {
                // To just after a letter of the theorem, the list or the prose after it.
                const std::size_t last = text.find("\\end{theorem}");
                caret = std::uniform_int_distribution(first, last)(random);
                while (caret < last && !ascii::is_alpha(text[caret - 1]))
                    ++caret;
                projection.sync(version, [&] { return text; }, At{caret}, At{caret}, false);
            } else if (choice == 3 && undo) {
                const Undo last_key = *std::exchange(undo, std::nullopt);
                ASSERT_NO_FATAL_FAILURE(typing.checked(last_key.at, last_key.length, last_key.gone, told));
                caret = last_key.at + last_key.gone.size();
            } else if (choice < 6 && caret > first && ascii::is_alpha(text[caret - 1])) {
                undo = Undo{caret - 1, 0, text.substr(caret - 1, 1)};
                ASSERT_NO_FATAL_FAILURE(typing.checked(caret - 1, 1, "", told));
                --caret;
            } else {
                const std::string_view put =
                    choice < 17 ? typed[random() % 8] : typed[random() % std::size(typed)];
                undo = Undo{caret, put.size(), ""};
                ASSERT_NO_FATAL_FAILURE(typing.checked(caret, 0, put, told));
                caret += put.size();
            }
            ASSERT_NO_FATAL_FAILURE(expect_views_as_fresh(projection, told));
        }
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
