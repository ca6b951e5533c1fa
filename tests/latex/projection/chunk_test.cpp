#include "../book_shape.h"
#include "latex/labels/displays.h"
#include "latex/projection/chunk.h"
#include "latex/projection/rechunk.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

namespace quorbin::latex::projection {
namespace {

char letter(ChunkKind kind) {
    return "PHGEDRZ"[static_cast<int>(kind)];
}

/// One letter a span: Preamble, Heading, paragraph (G), Environment, Display, Raw, document end (Z); then
/// the lines of each span.
std::string shape(std::string_view text) {
    const Chunked chunked = Chunked::of(text);
    std::string kinds;
    for (const ChunkSpan& span : chunked.spans) {
        kinds += letter(span.kind);
        kinds += std::to_string(span.first_line);
    }
    return kinds + (chunked.crossing ? " crossing" : "");
}

TEST(Chunker, SpansTileTheTextWithContentBeforeTrailingBlankLines) {
    const std::string_view text =
        "\\documentclass{article}\n\\begin{document}\n\nText\nmore\n\n\n\\end{document}\n";
    const Chunked chunked = Chunked::of(text);
    ASSERT_EQ(chunked.spans.size(), 3u);
    At at;
    for (const ChunkSpan& span : chunked.spans) {
        EXPECT_EQ(span.start, at);
        at = span.end;
    }
    EXPECT_EQ(at, At{text.size()});
    EXPECT_EQ(chunked.spans[0].text(text), "\\documentclass{article}\n\\begin{document}\n\n");
    EXPECT_EQ(chunked.spans[0].content_len, Local{40});
    EXPECT_EQ(chunked.spans[1].text(text), "Text\nmore\n\n\n");
    EXPECT_EQ(chunked.spans[1].content_len, Local{9});
    EXPECT_TRUE(chunked.spans[1].has_blank_tail(text));
    EXPECT_EQ(chunked.spans[2].kind, ChunkKind::DocumentEnd);
    EXPECT_EQ(chunked.spans[2].content_len, Local{14});
}

TEST(Chunker, GroupsLinesByHowTheyStart) {
    struct Case {
        std::string_view text;
        std::string_view shape;
    };
    const Case cases[] = {
        {"", "G0"},
        {"\n\nText\n", "G0G2"},
        {"\\begin{document}", "P0"},
        {"\\begin{document}\n\n\nA\n", "P0G3"},
        {"$$ x^2 $$\nA\n", "D0G1"},
        {"$$\nx\n$$\nA\n", "D0G3"},
        {"$$\nx\n\n$$\n", "G0G3"},
        {"\\[ x \\]\n\\[\nx\n\\]\n\\[\n\nA\n", "D0D1G4G6"},
        // A title wrapped over lines is one heading through the line where its braces close; one that does
        // not close before a blank line, or that a display or another heading breaks, leaves its line as
        // source.
        {"\\section{Intro\n}\n", "H0"},
        {"\\section{Spectral estimates\nand their limits}\\label{sec:x}\nText\n", "H0G2"},
        {"\\chapter{A long % the first line\r\ntitle}\r\nText\r\n\r\nMore\r\n", "H0G2G4"},
        {"\\subsection*[Short]{Weighted $L^{2}$\nbounds and \\cite{k}\nof order $n$}\n\nB\n", "H0G4"},
        {"\\section{Intro\nmore\n\nB\n", "R0G1G3"},
        {"\\section{A\n}}\nB\n", "R0G1"},
        {"\\section{A\n\\[x\\]\n}\n", "R0D1G2"},
        {"\\section{A\n\\section{B}\n}\n", "R0H1G2"},
        // So is a short title in brackets.
        {"\\section*[A short {title]}\r\nwrapped]{Long}\r\nWords.\r\n", "H0G2"},
        {"\\section[A short % ]\nwrapped]{Long\ntitle}\nWords.\n", "H0G3"},
        {"\\section[Open\n\nB\n", "R0G2"},
        {"\\section*{A}\nText\n\\sectionmark{x}\n", "H0G1"},
        {"Text\n\\begin{x}a\\end{x}\nmore\n\\[x\\]\n", "G0D3"},
        {"A\n\\section{B}\nC\n$$x$$\n", "G0H1G2D3"},
        {"\\begin{verbatim}\n\n% $$ \\end{itemize}\n\\end{verbatim}\nA\n", "E0G4"},
        {"\\begin{verbatim}\nA\n\nB\n", "R0G1G3 crossing"},
        {"\\begin{alltt}\n\\end{itemize}\n\\end{alltt}\n", "E0 crossing"},
        {"A\n\\end{itemize}\nB\n", "G0R1G2 crossing"},
        {"Some text \\begin{itemize}\n\\item x\n\\end{itemize}\nB\n", "R0G3"},
        {"\\begin{itemize}\n\\item x\n\n\\end{itemize}\n", "E0"},
        {"\\begin{lemma}\r\nA\r\n\\end{lemma}\\begin{proof}\r\nB\r\n\\end{proof}\r\nC\r\n", "E0G5"},
        {"\\begin{a}\n\\end{a} \\begin{b}\n\\end{b}\\begin{c}\n\\end{c}\n\n\\begin{d}\n\\end{d}\n", "E0E5"},
        {"A\n\\end{document}\n\\begin{x}\n\n\nZ\n\n", "G0Z1"},
        {"Text \\end{document}\n", "R0"},
        // What `\iffalse` skips up to its `\fi` holds no structure and no paragraph's end: drafts kept there
        // stay in the paragraph around them.
        {"A\n\\iffalse\n\\begin{lemma} hidden {\n\n\\section{X}\n\\fi\nB\n\n\\section{C}\n", "G0H8"},
        {"\\iffalse \\end{itemize} \\fi A\n\\iffalse \\fiddle \\end{x}\n\\fi\n\\section{C}\n", "G0H3"},
        {"A % \\iffalse\n\\section{B}\n", "G0H1"},
        // Begun on a heading's line, it ends the heading's chunk, whose lines are no paragraph of their own.
        {"\\section{A} \\iffalse draft\r\n\r\nmore {\r\n\\fi\r\nB\r\n", "H0G4"},
        {"\\chapter{A}\\label{c} \\iffalse x\n\\fi \\iffalse y\n\\begin{lemma}\n\\fi Then.\nMore.\n", "H0G4"},
        {"\\section{A}\\newcommand{\\x}{\n\\begin{lemma}}\n\nText\n", "H0G3"},
        {"A\n\\iffalse\n\\begin{x}\n", "G0R1R2 crossing"},
        // Nor does what a definition holds for later.
        {"A\n\\newcommand*{\\bl}[1][]{\\begin{lemma}[#1]}\n"
         "\\newenvironment{x}{\\begin{center}}\n{\\end{center}}\n\\def\\el{\\end{lemma}}B\n",
         "G0"},
        // A parameter text that comments carry over line ends takes in what they reach, up to the text's
        // end.
        {"A\n\\def\\r#1%\n%\n\\begin{proof}\nB\n", "G0"},
        {"A\n\\section{B}\\def\\r#1%\n%\n", "G0H1"},
        {"\\begin{comment}\n\\begin{lemma}\n\n\\end{comment}\nA\n", "E0G4"},
        // A line of only what ends a paragraph, as `\\par` or a vertical skip, ends its chunk; one before any
        // text goes with the paragraph after it, and a brace group, `\\noindent` or what TeX skips keep the
        // lines together.
        {"A\n\\par\nB\n\\medskip\\noindent % next\r\nC\n\\section{D}\n", "G0G2G4H5"},
        {"\\bigskip\n\\par\nA\n\\smallskip\n", "G0"},
        {"A\n\\noindent\nB \\par\n\\parfoo\n\\vspace{1ex}\n\\par{}\nC\n", "G0"},
        {"{\\bfseries A\n\\par\nB}\n\\par\nC\n", "G0G4"},
        {"A\n\\iffalse\n\\par\n\\fi\nB\n", "G0"},
        // A `$` formula that runs on over a line end takes the next line into its chunk, as TeX reads the
        // lines as one formula; what it joins to source shows as source together. A blank line, a heading,
        // a display, a list or a rendered environment ends it, as its line starts.
        {"A\r\nB \\begin{x}y\r\nz\\end{x} \\verb|{%$| by $a_1 +\r\nb^2$ so $c$\r\nC $d$\r\n", "G0R1G4"},
        {"by $a_1 +\nb^2$ so \\begin{x}y\nz\\end{x} by $a +\nb$ so\nC\n", "R0G4"},
        {"A $b$\nc by $a_1 +\n% d\nb^2$ so $e\nf$ \\begin{x}y\nz\\end{x}\nC\n", "G0R1G6"},
        {"\\begin{x}a\n\\end{x} by $a\nc$ d $e\n% f\nf$\ng\n", "R0G5"},
        {"\\begin{x}\nby $a\n\\end{x} b\nc$ d\n", "E0G3"},
        {"B \\begin{x}y\nz\\end{x} $a\n\nb$\n", "R0G3"},
        {"B \\begin{x}y\nz\\end{x} $a\n\\section{B}\n", "R0H2"},
        {"B \\begin{x}y\nz\\end{x} $a\n\\[x\\]\n", "R0D2"},
        {"by $a\n\\begin{itemize}\n\\item x\n\\end{itemize}\n", "G0E1"},
        {"by $a\n\\begin{equation}\nx\n\\end{equation}\n", "G0E1"},
        // A formula left open before a rendered environment stays out of it and of the prose after it.
        {"by $a\n\\begin{equation}\nx\n\\end{equation}\nthus $k$ so\nC\n", "G0E1G4"},
        {"by $a\n\\begin{itemize}\n\\item x\n\\end{itemize}\nthus $k$\n", "G0E1G4"},
        {"by $a\n \\item x \\begin{x}y\nz\\end{x}\n", "G0R1"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(shape(test.text), test.shape) << test.text;
}

TEST(Chunker, AMergeConflictShowsAsSourceInAChunkOfItsOwn) {
    struct Case {
        std::string_view text;
        std::string_view shape;
    };
    const Case cases[] = {
        // In a paragraph, with both sides, and with the common base between them.
        {"A $\\beta^4$.\n<<<<<<< HEAD\nclosed one\n=======\nclosed two\n>>>>>>> a08f5d5\nsuppose\n",
         "G0R1G6"},
        {"<<<<<<< HEAD\r\nclosed one\r\n||||||| base\r\nclosed\r\n=======\r\n\r\nclosed two\r\n"
         ">>>>>>> theirs\r\n\r\nB\r\n",
         "R0G9"},
        // Neither side is read for its structure: an environment begun on each closes after the conflict.
        {"<<<<<<< HEAD\n\\begin{lemma}[A]\n=======\n\\begin{lemma}[B]\n>>>>>>> x\nText.\n\\end{lemma}\nC\n",
         "R0G5R6G7 crossing"},
        {"<<<<<<< HEAD\n\\[ x\n=======\n\\] y\n>>>>>>> x\n", "R0"},
        // In a list or a proof, the environment shows as source with it.
        {"\\begin{itemize}\r\n\\item a\r\n<<<<<<< HEAD\r\n\\item b\r\n=======\r\n\\item c\r\n>>>>>>> x\r\n"
         "\\end{itemize}\r\nD\r\n",
         "R0G8"},
        {"\\begin{proof}\nA\n<<<<<<< HEAD\nB\n=======\nC\n>>>>>>> x\n\\end{proof}\n\\section{D}\n", "R0H8"},
        {"\\[\nx\n<<<<<<< HEAD\ny\n=======\nz\n>>>>>>> x\n\\]\n", "R0"},
        // Lines that only look like markers, or markers that make no whole conflict, are ordinary text.
        {"A\n=======\nB\n", "G0"},
        {"A\n<<<<<<< HEAD\nB\n>>>>>>> x\nC\n", "G0"},
        {"A\n <<<<<<< HEAD\n=======\n>>>>>>> x\n", "G0"},
        {"A\n<<<<<<<< HEAD\n=======\n>>>>>>>x\n", "G0"},
        {"A\n=======\n<<<<<<< HEAD\nB\n=======\nC\n>>>>>>> x\n", "G0R2"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(shape(test.text), test.shape) << test.text;
    EXPECT_FALSE(Chunked::of(cases[0].text).lone_conflict_marker);
    EXPECT_TRUE(Chunked::of("A\n=======\nB\n").lone_conflict_marker);
}

TEST(Chunker, TheDocumentEndRunsToTheLastNonBlankLine) {
    const std::string_view text = "A\n\n\\end{document}\nafter\n\n\n";
    const ChunkSpan end = Chunked::of(text).spans.back();
    EXPECT_EQ(end.kind, ChunkKind::DocumentEnd);
    EXPECT_EQ(slice_to(end.text(text), end.content_len.value()), "\\end{document}\nafter");
    EXPECT_EQ(end.end, At{text.size()});
}

TEST(Chunker, LineBreaksMayBeCrLf) {
    const std::string_view text = "A\r\nB\r\n\r\n\\section{C}\r\n";
    const Chunked chunked = Chunked::of(text);
    ASSERT_EQ(chunked.spans.size(), 2u);
    EXPECT_EQ(chunked.spans[0].content_len, Local{4});
    EXPECT_TRUE(chunked.spans[0].has_blank_tail(text));
    EXPECT_EQ(chunked.spans[1].kind, ChunkKind::Heading);
}

TEST(Chunker, MovedSpansAreTheSameAndEditedOnesAreNot) {
    const auto first = Chunked::of("A\n\nWe use a then: x holds.\n").spans[1];
    const auto moved = Chunked::of("AB\n\nWe use a then: x holds.\n").spans[1];
    // A word-wise hash confuses these two; a well-mixed one must not.
    const auto swapped = Chunked::of("A\n\nWe use f then: a holds.\n").spans[1];
    EXPECT_TRUE(first.same_as(moved));
    EXPECT_NE(first.start, moved.start);
    EXPECT_FALSE(first.same_as(swapped));
    EXPECT_NE(chunk_hash("ab"), chunk_hash("ba"));
    EXPECT_NE(chunk_hash(std::string(8, 'a')), chunk_hash(std::string(9, 'a')));
    EXPECT_NE(chunk_hash(""), chunk_hash(std::string(1, '\0')));
}

TEST(Rechunk, CommonEndsAreThoseFoundByteByByte) {
    // Long texts, with the edit near either end, inside or at the edge of a long run, and none at all.
    std::string base;
    for (int i = 0; base.size() < 20000; ++i)
        base += "Line " + std::to_string(i) + " of prose.\n";
    const auto slow = [](std::string_view a, std::string_view b) {
        std::size_t prefix = 0;
        while (prefix < std::min(a.size(), b.size()) && a[prefix] == b[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < std::min(a.size(), b.size()) - prefix &&
               a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
            ++suffix;
        return std::pair(prefix, suffix);
    };
    const std::pair<std::size_t, std::string_view> edits[] = {
        {0, "x"},
        {1, ""},
        {4095, "y"},
        {4096, "yy"},
        {8191, ""},
        {10000, "abc"},
        {base.size() - 4096, "z"},
        {base.size() - 1, "w"},
        {base.size(), "end"},
    };
    for (const auto& [at, inserted] : edits) {
        std::string edited = base;
        edited.insert(at, inserted);
        EXPECT_EQ(rechunk::common_ends(base, edited), slow(base, edited)) << at;
        std::string removed = base;
        removed.erase(std::min(at, base.size() - 3), 3);
        EXPECT_EQ(rechunk::common_ends(base, removed), slow(base, removed)) << at;
    }
    EXPECT_EQ(rechunk::common_ends(base, base), slow(base, base));
}

TEST(Rechunk, AnEditBeforeTheDocumentBeginsRechunksThePreambleAlone) {
    const std::string base = "\\documentclass{book}\n\\title{T}\n\n\\begin{document}\n\nOne.\n\n"
                             "\\begin{theorem}\nA\n\\end{theorem}\n\nTwo.\n\n\\end{document}\n";
    const Chunked old = Chunked::of(base);
    const auto span_of = [&](std::size_t index) { return old.spans[index]; };
    // The first `from` of the text replaced with `to`, and whether only the preamble is chunked again.
    const std::tuple<std::string_view, std::string_view, bool> edits[] = {
        {"{T}", "{Typed}", true},
        {"\\title{T}\n", "", true},
        {"\n\n\\begin{document}", "\n\\usepackage{x}\n\n\\begin{document}", true},
        {"{T}", "{T}\\begin{document}", false},
        {"\\begin{document}", "\\begin{documentx}", false},
        {"\n\\begin{document}", "\\begin{document}", false},
        // What hides the document's beginning moves it.
        {"{T}\n\n", "{T}\n\\iffalse\n", false},
    };
    for (const auto& [from, to, alone] : edits) {
        std::string text = base;
        text.replace(text.find(from), from.size(), to);
        const auto [prefix, suffix] = rechunk::common_ends(base, text);
        const rechunk::Change change{prefix, suffix,
                                     std::string_view(text).substr(prefix, text.size() - prefix - suffix)};
        const auto window = rechunk::local(span_of, old.spans.size(), base, change);
        ASSERT_EQ(window.has_value(), alone) << to;
        if (!window)
            continue;
        std::vector<ChunkSpan> spans = old.spans;
        for (std::size_t i = window->end; i < spans.size(); ++i) {
            spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
            spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
            spans[i].first_line += window->lines;
        }
        spans.erase(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(window->end));
        spans.insert(spans.begin(), window->spans.begin(), window->spans.end());
        EXPECT_EQ(spans, Chunked::of(text).spans) << to;
    }
}

// The body's first chunk, a title or a draft just after `\begin{document}`, begins where the preamble ends:
// an edit in it re-chunks the chunks about it without the preamble, as a fresh chunking of the whole would.
// One that reaches into the preamble's line, or hides or begins the document, does not.
TEST(Rechunk, AnEditInTheBodysFirstChunkLeavesThePreambleOut) {
    const std::string base =
        "\\documentclass{book}\r\n\\title{T}\r\n\\begin{document}\r\n\\maketitle\r\n\r\n"
        "\\iffalse\r\n\\begin{lemma} A draft {\r\n\r\n\\fi\r\n\\chapter{A}\r\nOne.\r\n\r\n"
        "\\begin{theorem}\r\nA\r\n\\end{theorem}\r\n\r\nTwo.\r\n\r\n\\end{document}\r\n";
    const Chunked old = Chunked::of(base);
    ASSERT_EQ(old.spans.front().kind, ChunkKind::Preamble);
    const auto span_of = [&](std::size_t index) { return old.spans[index]; };
    // The first `from` of the text replaced with `to`, and whether the chunks about it are chunked alone.
    const std::tuple<std::string_view, std::string_view, bool> edits[] = {
        {"\\maketitle", "\\maketitxle", true},
        {"\\maketitle", "x\\maketitle", true},
        {"\\maketitle\r\n\r\n", "\\maketitle\r\n", true},
        {"\\maketitle", "\\maketitle\r\n\r\n\\section{B}", true},
        {"\\maketitle", "\\begin{lemma}X\\end{lemma}", true},
        {"\\maketitle", "\\begin{lemma}", false},
        {"\\maketitle", "\r\n\\maketitle", false},
        {"\\maketitle\r\n", "", false},
        // Up to the draft's `\fi`, which the chunks about the edit hold.
        {"\\maketitle", "\\iffalse", true},
        {"\\fi", "", false},
        {"\\maketitle", "\\begin{document}", false},
        {"\r\n\\maketitle", "\\maketitle", false},
    };
    for (const auto& [from, to, alone] : edits) {
        std::string text = base;
        text.replace(text.find(from), from.size(), to);
        const auto [prefix, suffix] = rechunk::common_ends(base, text);
        const rechunk::Change change{prefix, suffix,
                                     std::string_view(text).substr(prefix, text.size() - prefix - suffix)};
        const auto window = rechunk::local(span_of, old.spans.size(), base, change);
        ASSERT_EQ(window.has_value(), alone) << to;
        if (!window)
            continue;
        EXPECT_EQ(window->first, 1u) << to;
        std::vector<ChunkSpan> spans = old.spans;
        for (std::size_t i = window->end; i < spans.size(); ++i) {
            spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
            spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
            spans[i].first_line += window->lines;
        }
        spans.erase(spans.begin() + 1, spans.begin() + static_cast<std::ptrdiff_t>(window->end));
        spans.insert(spans.begin() + 1, window->spans.begin(), window->spans.end());
        EXPECT_EQ(spans, Chunked::of(text).spans) << to;
    }
}

// The line of `\end{document}` begins a chunk whatever the body before it holds: an edit in the chunk just
// before it re-chunks the chunks about it with that line read along, and one in the text after it re-chunks
// the document's end alone, as a fresh chunking of the whole would. One that reaches into that line, or that
// could end or hide what lies before or after, does not.
TEST(Rechunk, AnEditAtTheDocumentsEndLeavesTheRestOut) {
    const std::string lf = "\\documentclass{book}\n\\begin{document}\nOne.\n\n\\begin{theorem}\nA\n"
                           "\\end{theorem}\nTwo $x$.\n\\end{document}\nNotes.\n\nMore.\n";
    std::string crlf;
    for (const char c : lf)
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    // The first `from` of the text replaced with `to`, and whether the chunks about it are chunked alone.
    const std::tuple<std::string_view, std::string_view, bool> edits[] = {
        {"Two $x$", "Twoq $x$", true},
        {"Two $x$", "Two $x$ and \\ref{a}", true},
        {"Two $x$.", "Two $x$.\\begin{proof}", true},
        {"Two $x$.", "Two $x$.\\begin{verbatim}", false},
        {"Two $x$.", "Two $x$.\\end{theorem}", false},
        {"Two $x$.", "Two $x$. \\iffalse", false},
        {"Two $x$.", "Two $x$.\\end{lemma}", false},
        {"Two $x$.", "Two\n\\end{document}\n$x$.", false},
        {"Two $x$.", "Two $x$. % \\end{document}", true},
        {"Two $x$.", "Two \\verb|\\end{document}| $x$.", true},
        {"Two $x$.", "Two\n\\begin{verbatim}\n\\end{document}\n\\end{verbatim}\n$x$.", true},
        {"Two $x$.", "Two\n\\iffalse\n\\end{document}\n\\fi\n$x$.", true},
        {"\\end{document}", "x\\end{document}", false},
        {"\\end{document}", "\n\nThree.\n\\end{document}", true},
        {"{document}\n", "{document}\\begin{verbatim}\n", false},
        {"Notes.", "Notesq.", true},
        {"Notes.", "\\end{theorem}\\begin{verbatim}Notes.", true},
        {"More.", "More.\\begin{document}", true},
        {"More.", "", true},
        {"More.", "More.\n\\end{document}", true},
    };
    // The same with a lemma left open before the last paragraph, which an end typed there would close.
    std::string open_lemma = lf;
    open_lemma.replace(open_lemma.find("One."), 4, "One.\n\\begin{lemma}");
    for (const std::string& base : {lf, crlf, lf.substr(0, lf.size() - 1), open_lemma}) {
        const Chunked old = Chunked::of(base);
        ASSERT_EQ(old.spans.back().kind, ChunkKind::DocumentEnd);
        const auto span_of = [&](std::size_t index) { return old.spans[index]; };
        for (const auto& [from, to, alone] : edits) {
            std::string text = base;
            if (!text.contains(from))
                continue;
            text.replace(text.find(from), from.size(), to);
            const auto [prefix, suffix] = rechunk::common_ends(base, text);
            const rechunk::Change change{
                prefix, suffix, std::string_view(text).substr(prefix, text.size() - prefix - suffix)};
            const auto window = rechunk::local(span_of, old.spans.size(), base, change);
            ASSERT_EQ(window.has_value(), alone) << to;
            if (!window)
                continue;
            EXPECT_GE(window->first, 2u) << to;
            std::vector<ChunkSpan> spans = old.spans;
            for (std::size_t i = window->end; i < spans.size(); ++i) {
                spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
                spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
                spans[i].first_line += window->lines;
            }
            const auto first = spans.begin() + static_cast<std::ptrdiff_t>(window->first);
            spans.erase(first, spans.begin() + static_cast<std::ptrdiff_t>(window->end));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(window->first), window->spans.begin(),
                         window->spans.end());
            EXPECT_EQ(spans, Chunked::of(text).spans) << to;
        }
    }
}

// A book's drafts in `\iffalse` blocks, with an environment and a group they never close, leave it
// chunked as a whole: an edit in the block or around it re-chunks the few chunks about it, as reading the
// whole book afresh would chunk them. Taking the `\fi` away hides what follows up to the next one, which the
// chunks about the edit cannot tell.
TEST(Rechunk, AnEditInOrAroundAHiddenDraftRechunksTheChunksAboutIt) {
    const std::string book = latex::testing::book_shape(24);
    const Chunked old = Chunked::of(book);
    ASSERT_FALSE(old.crossing);
    ASSERT_TRUE(
        std::ranges::none_of(old.spans, [](const ChunkSpan& span) { return span.kind == ChunkKind::Raw; }));
    ASSERT_GT(old.spans.size(), 150u);
    const auto span_of = [&](std::size_t index) { return old.spans[index]; };
    const std::size_t hidden = book.find("\\iffalse", book.size() / 2);
    ASSERT_NE(hidden, std::string::npos);
    // An offset from the block's start, the bytes removed there, what takes their place, and whether the
    // chunks about the edit stand for the whole.
    const std::tuple<std::ptrdiff_t, std::size_t, std::string_view, bool> edits[] = {
        {-2, 0, "x", true},
        {0, 0, "x", true},
        {std::ptrdiff_t{std::string_view("\\iffalse\n\\begin{lemma} hid").size()}, 0, "x", true},
        {std::ptrdiff_t{std::string_view("\\iffalse\n\\begin{lemma} hidden {\n").size()}, 0,
         "\n\n\\section{A}\n", true},
        {std::ptrdiff_t{std::string_view("\\iffalse\n\\begin{lemma} hidden {\n\n\\fi\nAfter").size()}, 0, "x",
         true},
        {std::ptrdiff_t{std::string_view("\\iffalse\n\\begin{lemma} hidden {\n\n").size()}, 3, "", false},
    };
    for (const auto& [offset, removed, inserted, local] : edits) {
        std::string text = book;
        const std::size_t at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(hidden) + offset);
        text.replace(at, removed, inserted);
        const auto [prefix, suffix] = rechunk::common_ends(book, text);
        const rechunk::Change change{prefix, suffix,
                                     std::string_view(text).substr(prefix, text.size() - prefix - suffix)};
        const auto window = rechunk::local(span_of, old.spans.size(), book, change);
        ASSERT_EQ(window.has_value(), local) << at << " " << inserted;
        if (!window)
            continue;
        // Out to the blank lines about the edit, where the book leaves few.
        EXPECT_LE(window->end - window->first, 8u) << inserted;
        std::vector<ChunkSpan> spans = old.spans;
        for (std::size_t i = window->end; i < spans.size(); ++i) {
            spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
            spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
            spans[i].first_line += window->lines;
        }
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(window->first),
                    spans.begin() + static_cast<std::ptrdiff_t>(window->end));
        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(window->first), window->spans.begin(),
                     window->spans.end());
        EXPECT_EQ(spans, Chunked::of(text).spans) << at << " " << inserted;
    }
}

// An edit that joins chunks changes the chunk after it too: the line break before a proof taken away puts it
// in the lemma's chunk, and a letter typed in the blank line after the proof puts it in the next paragraph.
// The chunks about the edit reach a chunk further, where the book goes on as before, in LF and CRLF.
TEST(Rechunk, AnEditThatJoinsChunksReachesTheChunkAfterThem) {
    const std::string book = latex::testing::book_shape(12);
    const Chunked old = Chunked::of(book);
    const auto span_of = [&](std::size_t index) { return old.spans[index]; };
    // In chapter 4, whose lines end in CRLF, and in chapter 5.
    for (const std::string_view chapter : {"\\chapter{Chapter 4}", "\\chapter{Chapter 5}"}) {
        const std::size_t proof = book.find("\\begin{proof}", book.find(chapter));
        const std::size_t lemma_end =
            book.rfind("\\end{lemma}", proof) + std::string_view("\\end{lemma}").size();
        const std::size_t blank = book.find('\n', book.find("\\end{proof}", proof)) + 1;
        const std::tuple<std::string_view, std::size_t, std::size_t, std::string_view> edits[] = {
            {"the line break before the proof", lemma_end, proof - lemma_end, ""},
            {"a letter in the blank line after the proof", blank, 0, "x"},
        };
        for (const auto& [name, at, removed, put] : edits) {
            SCOPED_TRACE(fmt::format("{}, {}", chapter, name));
            std::string text = book;
            text.replace(at, removed, put);
            const auto [prefix, suffix] = rechunk::common_ends(book, text);
            const rechunk::Change change{
                prefix, suffix, std::string_view(text).substr(prefix, text.size() - prefix - suffix)};
            const auto window = rechunk::local(span_of, old.spans.size(), book, change);
            ASSERT_TRUE(window.has_value());
            // Out to the blank line after the next proof, where the book leaves few.
            EXPECT_LE(window->end - window->first, 12u);
            std::vector<ChunkSpan> spans = old.spans;
            for (std::size_t i = window->end; i < spans.size(); ++i) {
                spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
                spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
                spans[i].first_line += window->lines;
            }
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(window->first),
                        spans.begin() + static_cast<std::ptrdiff_t>(window->end));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(window->first), window->spans.begin(),
                         window->spans.end());
            EXPECT_EQ(spans, Chunked::of(text).spans);
        }
    }
}

// A conflict's markers typed or taken away one at a time make or unmake a whole conflict with markers in
// chunks far from the edit: the chunks about the edit stand for the whole text's only where they hold none.
TEST(Rechunk, AConflictMarkerTypedOrTakenAwayIsReadWithTheRestOfItsConflict) {
    std::string base = "\\documentclass{book}\n\\begin{document}\n";
    for (int paragraph = 0; paragraph < 12; ++paragraph)
        base += fmt::format("Paragraph {} of prose.\n\n", paragraph);
    base += "\\end{document}\n";
    const auto line_of = [&](const std::string& text, int paragraph) {
        return text.find(fmt::format("Paragraph {} ", paragraph));
    };
    std::string open = base;
    open.insert(line_of(open, 2), "<<<<<<< HEAD\n");
    open.insert(line_of(open, 6), "=======\n");
    std::string whole = open;
    whole.insert(line_of(whole, 9), ">>>>>>> theirs\n");
    const struct {
        const char* what;
        const std::string& before;
        std::string after;
    } edits[] = {
        {"the last marker typed", open, whole},
        {"the first marker taken away", whole,
         [&] {
             std::string text = whole;
             return text.erase(text.find("<<<<<<<"), std::string_view("<<<<<<< HEAD\n").size());
         }()},
        {"the marker between taken away", whole,
         [&] {
             std::string text = whole;
             return text.erase(text.find("======="), std::string_view("=======\n").size());
         }()},
        {"a lone marker's line joined to prose", open,
         [&] {
             std::string text = open;
             return text.erase(text.find("=======") + 7, 1);
         }()},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        const Chunked old = Chunked::of(edit.before);
        const auto [prefix, suffix] = rechunk::common_ends(edit.before, edit.after);
        const rechunk::Change change{
            prefix, suffix, std::string_view(edit.after).substr(prefix, edit.after.size() - prefix - suffix)};
        const auto window = rechunk::local([&](std::size_t index) { return old.spans[index]; },
                                           old.spans.size(), edit.before, change);
        if (!window)
            continue;
        std::vector<ChunkSpan> spans = old.spans;
        for (std::size_t i = window->end; i < spans.size(); ++i) {
            spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
            spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
            spans[i].first_line += window->lines;
        }
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(window->first),
                    spans.begin() + static_cast<std::ptrdiff_t>(window->end));
        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(window->first), window->spans.begin(),
                     window->spans.end());
        EXPECT_EQ(spans, Chunked::of(edit.after).spans);
    }
    EXPECT_TRUE(std::ranges::any_of(Chunked::of(whole).spans,
                                    [](const ChunkSpan& span) { return span.kind == ChunkKind::Raw; }));
}

/// A chapter of `sections` sections written without a blank line, each with a lemma, a proof holding a
/// display and prose around them, in a document of its own; CRLF line ends with `crlf`.
std::string chapter_without_blank_lines(int sections, bool crlf = false) {
    std::string body;
    for (int section = 0; section < sections; ++section)
        body += fmt::format("\\section{{Part {0}}}\\label{{sec:{0}}}\n"
                            "Prose about $f_{0}$ goes on here,\n"
                            "and on, as \\cite{{k{0}}} has it.\n"
                            "\\begin{{lemma}}\\label{{lem:{0}}}\n"
                            "For all $n$ it holds.\n"
                            "\\end{{lemma}}\n"
                            "\\begin{{proof}}\n"
                            "By \\ref{{sec:{0}}},\n"
                            "\\[\n"
                            "  u = {0}\n"
                            "\\]\n"
                            "and so on.\n"
                            "\\end{{proof}}\n"
                            "$$ v = {0} $$\n"
                            "More prose after it\\par\n",
                            section);
    std::string text =
        "\\documentclass{book}\n\\begin{document}\n\\chapter{One}\n" + body + "\\end{document}\n";
    if (crlf) {
        std::string with_cr;
        for (const char c : text)
            with_cr += c == '\n' ? std::string("\r\n") : std::string(1, c);
        text = with_cr;
    }
    return text;
}

// A key in a chapter without a blank line chunks again only the chunks about it, out to the headings,
// environments and displays around it, where no paragraph or title reads on. One that opens a display
// formula, whose close is sought over headings up to a blank line, or that leaves an environment open reaches
// out to the blank lines, and one that leaves what TeX skips open has the whole text read. Each window stands
// for a fresh chunking of the whole, in LF and CRLF.
/// How far the chunks that an edit has chunked again reach: within its section, further, or over the whole
/// text.
enum class Reach : std::uint8_t { Section, Far, Whole };

TEST(Rechunk, AKeyInAChapterWithoutBlankLinesRechunksTheChunksAboutIt) {
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CRLF" : "LF");
        const std::string book = chapter_without_blank_lines(40, crlf);
        const Chunked old = Chunked::of(book);
        ASSERT_FALSE(old.crossing);
        ASSERT_GT(old.spans.size(), 200u);
        const auto span_of = [&](std::size_t index) { return old.spans[index]; };
        const std::size_t middle = book.find("\\section{Part 20}");
        // What the first `anchor` from the middle on gives way to, and how far the chunks read again reach.
        const std::tuple<std::string_view, std::string_view, Reach> edits[] = {
            {"goes on", "goes xon", Reach::Section},
            {"goes on here,", "goes on here,$$", Reach::Section},
            {"goes on here,", "goes on here,\\iffalse", Reach::Whole},
            {"\\[", "\\[ x", Reach::Section},
            {"\\]", "", Reach::Section},
            {"\\]", "\\] \\[", Reach::Section},
            {"$$ v = 20 $$", "$$ v = 20", Reach::Far},
            {"$$ v = 20 $$", "v = 20 $$", Reach::Section},
            {"\\section{Part 20}", "\\section{Part 20", Reach::Section},
            {"\\section{Part 20}", "\\section{Part {20}", Reach::Section},
            {"\\end{lemma}", "", Reach::Far},
            {"\\begin{proof}", "\\begin{proof}{", Reach::Section},
            {"More prose", "\\begin{lemma}More prose", Reach::Far},
            {"More prose after it\\par", "More prose after it\n\\par", Reach::Section},
            {"More prose after it\\par", "\\par\nMore prose after it\n\\medskip\nand more", Reach::Section},
        };
        for (const auto& [anchor, put, reach] : edits) {
            SCOPED_TRACE(fmt::format("{:?} for {:?}", put, anchor));
            std::string text = book;
            const std::size_t at = text.find(anchor, middle);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, anchor.size(), put);
            const auto [prefix, suffix] = rechunk::common_ends(book, text);
            const rechunk::Change change{
                prefix, suffix, std::string_view(text).substr(prefix, text.size() - prefix - suffix)};
            const auto window = rechunk::local(span_of, old.spans.size(), book, change);
            const Reach reached = !window                                  ? Reach::Whole
                                  : window->text.size() < book.size() / 20 ? Reach::Section
                                                                           : Reach::Far;
            ASSERT_EQ(reached, reach);
            if (!window)
                continue;
            std::vector<ChunkSpan> spans = old.spans;
            for (std::size_t i = window->end; i < spans.size(); ++i) {
                spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
                spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
                spans[i].first_line += window->lines;
            }
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(window->first),
                        spans.begin() + static_cast<std::ptrdiff_t>(window->end));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(window->first), window->spans.begin(),
                         window->spans.end());
            ASSERT_EQ(spans, Chunked::of(text).spans);
        }
    }
}

// Letters, digits and spaces typed and taken away all over a text of paragraphs about every kind of line and
// name, as an edit in a long paragraph mostly is: the chunks come out as those of the whole text, and where
// the paragraph alone takes the edit, its bytes are not read again, nor for its displays.
TEST(Rechunk, WordsTypedOrTakenAwayInAParagraphLeaveTheChunksAsTheWholeTextHasThem) {
    const std::string base =
        "\\documentclass{article}\n\\begin{document}\n"
        "Some prose with $x$ and \\emph{a word} and~\\cite{key} in it, % and a comment\n"
        "a \\verb|code| and \\verb*xcodex here, then \\lstinline!more! and a\\\\ break\\\\[2pt] on.\n"
        "Text \\begin{equation} a \\label{eq:one} \\end{equation} more text\n"
        "and a name \\begin{equation} z \\end{equation} after it\n"
        "\\par\nthe rest \\medskip\n\\iffalse hidden words \\fi shown words\n"
        "$$a$$ and $b$ and \\(c\\) and \\ escaped, \\alpha\\beta gamma.\n"
        "\n"
        "\\section{A heading}\nA paragraph under it, of words\n=======\nand more words\n"
        "\\begin{equation}\n  e = mc^2 \\label{eq:two}\n\\end{equation}\n"
        "\\[ x \\]\nwords after a display\n\n"
        "\\begin{verbatim}\nverbatim words \\end{verbati}\n\\end{verbatim}\n"
        "Last paragraph of words\r\nwith a line feed of two bytes\r\n\r\n"
        "\\end{document}\n";
    std::mt19937 random(7);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::string text = base;
    {
        const Chunked chunked = Chunked::of(base);
        ASSERT_FALSE(chunked.tangled);
        ASSERT_TRUE(chunked.unended.empty());
        ASSERT_FALSE(std::ranges::any_of(chunked.spans, &ChunkSpan::crosses)) << shape(base);
    }
    std::size_t in_words = 0;
    for (int edit = 0; edit < 6000; ++edit) {
        const Chunked old = Chunked::of(text);
        const std::size_t crossing =
            static_cast<std::size_t>(std::ranges::count_if(old.spans, &ChunkSpan::crosses));
        if (old.tangled || crossing > 0 || !old.unended.empty() || edit % 200 == 0) {
            text = base;
            continue;
        }
        const std::size_t body = text.find("\\begin{document}") + 17;
        const std::size_t at = body + pick(text.size() - body - 16);
        std::string put;
        for (std::size_t count = pick(3); count > 0; --count)
            put += "ab1 Z"[pick(5)];
        const std::size_t gone = std::min(pick(3), text.size() - at);
        std::string edited = text;
        edited.replace(at, gone, put);
        const auto [prefix, suffix] = rechunk::common_ends(text, edited);
        const rechunk::Change change{
            prefix, suffix, std::string_view(edited).substr(prefix, edited.size() - prefix - suffix)};
        const auto span_of = [&](std::size_t index) { return old.spans[index]; };
        const auto window = rechunk::local(span_of, old.spans.size(), text, change, old.unended,
                                           std::ranges::any_of(old.spans, &ChunkSpan::leaves_open), crossing);
        SCOPED_TRACE(fmt::format("edit {}: {:?} for {:?} at {}", edit, put, text.substr(at, gone), at));
        const Chunked now = Chunked::of(edited);
        if (window) {
            std::vector<ChunkSpan> spans = old.spans;
            for (std::size_t i = window->end; i < spans.size(); ++i) {
                spans[i].start = At{offset_by(spans[i].start.value(), window->bytes)};
                spans[i].end = At{offset_by(spans[i].end.value(), window->bytes)};
                spans[i].first_line += window->lines;
            }
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(window->first),
                        spans.begin() + static_cast<std::ptrdiff_t>(window->end));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(window->first), window->spans.begin(),
                         window->spans.end());
            ASSERT_EQ(spans, now.spans);
            ASSERT_TRUE(!window->words_only || now.crossing == old.crossing)
                << text.substr(at > 60 ? at - 60 : 0, 120);
        }
        if (window && window->words_only) {
            ++in_words;
            ASSERT_EQ(window->end - window->first, 1u);
            const auto displays_before = labels::Displays::of_piece(old.spans[window->first].text(text));
            const auto displays_after = labels::Displays::of_piece(window->text);
            if (displays_before && displays_before->entries.empty()) {
                ASSERT_TRUE(displays_after);
                EXPECT_TRUE(displays_after->entries.empty());
            }
        }
        text = std::move(edited);
    }
    // Many edits land in words away from the names, dollars and verbatim arguments, which the text is full
    // of.
    EXPECT_GT(in_words, 400u);
}

// Where no chunk leaves a display formula or a definition's body open, a key far into a chapter without a
// blank line looks at no more of the chunks above it than one near the chapter's start: the chunks about it
// are found by a search over the chunks, and nothing above them is looked for that could read on into them.
TEST(Rechunk, AKeyFarIntoAChapterWithoutBlankLinesLooksAtNoMoreChunksAboveItThanOneNearItsStart) {
    const std::string book = chapter_without_blank_lines(80, false);
    const Chunked old = Chunked::of(book);
    ASSERT_GT(old.spans.size(), 400u);
    ASSERT_FALSE(std::ranges::any_of(old.spans, &ChunkSpan::leaves_open));
    const auto looked_at = [&](std::string_view section) {
        std::size_t chunks = 0;
        const auto span_of = [&](std::size_t index) {
            ++chunks;
            return old.spans[index];
        };
        const std::size_t at = book.find("goes on", book.find(section));
        const rechunk::Change change{at, book.size() - at, "x"};
        const auto window = rechunk::local(span_of, old.spans.size(), book, change, {}, false);
        EXPECT_TRUE(window && window->text.size() < 1000) << section;
        return chunks;
    };
    const std::size_t near = looked_at("\\section{Part 2}");
    EXPECT_LE(looked_at("\\section{Part 78}"), near + 12);
}

/// Whether two chunkings agree in every field.
void expect_same_chunks(const Chunked& got, const Chunked& want, std::string_view text) {
    EXPECT_EQ(got.spans, want.spans) << text;
    EXPECT_EQ(std::tuple(got.crossing, got.tangled, got.preamble_reach, got.hidden_to_end,
                         got.display_runs_on, got.definition_runs_on, got.lone_conflict_marker),
              std::tuple(want.crossing, want.tangled, want.preamble_reach, want.hidden_to_end,
                         want.display_runs_on, want.definition_runs_on, want.lone_conflict_marker))
        << text;
    EXPECT_EQ(got.left_open, want.left_open) << text;
    EXPECT_EQ(got.stray_ends, want.stray_ends) << text;
    EXPECT_EQ(got.unended, want.unended) << text;
}

/// A body of `lines` lines of prose, each with a formula, in one paragraph, numbered so that no two are
/// alike.
std::string prose_lines(int lines, int from = 0, std::string_view end = "\n") {
    std::string text;
    for (int n = from; n < from + lines; ++n)
        text += fmt::format("Line {} of prose with $x_{}$ and {{a group}} in it.{}", n, n % 7, end);
    return text;
}

TEST(Chunker, EachVersionOfAnEditedTextChunksAsTheWholeTextDoes) {
    const std::string before = prose_lines(60);
    const std::string after = prose_lines(60, 100);
    const std::string crlf_before = prose_lines(60, 0, "\r\n");
    const std::string crlf_after = prose_lines(60, 100, "\r\n");
    // Each case is a text in its versions, the middle one standing between the prose before and after; the
    // first and the last lines of the prose are far from every edit, so that the reading may resume and
    // meet the last one again.
    struct Case {
        std::string_view name;
        std::vector<std::string> middles;
        bool crlf = false;
        /// The middle ends the text, as what a search read up to the text's end may be typed after.
        bool last = false;
    };
    const Case cases[] = {
        {"iffalse typed, then its fi, then taken away",
         {"A line.\n", "\\iffalse A line.\n", "\\iffalse A line.\n\\fi\n", "A line.\n\\fi\n", "A line.\n"}},
        {"definition's body left open, then closed",
         {"\\newcommand{\\x}{a}\n", "\\newcommand{\\x}{a\n", "\\newcommand{\\x}{a\n\n}\n",
          "\\newcommand{\\x}{a}\n"}},
        {"dollar left open, then closed",
         {"A $y$ here.\n", "A $y here.\n", "A $y here.$\n", "A y$ here.\n", "A here.\n"}},
        {"group begun and ended",
         {"\\begingroup A.\n\\endgroup\n", "\\begingroup A.\n", "{\\begingroup A.\n", "A.\n\\endgroup}\n"}},
        {"verbatim with and without its end",
         {"\\begin{verbatim}\n{ $ \\end{x}\n\\end{verbatim}\n", "\\begin{verbatim}\n{ $ \\end{x}\n",
          "\\begin{verbatim}\n{ $ \\end{x}\n\\end{verbatim}\n", "\\begin{verbatim}\n"}},
        {"comments that hide braces and dollars",
         {"A {b} $c$.\n", "A % {b} $c$.\n", "A {b % } $c$.\n", "A {b} $c$. %\n"}},
        {"environment left open and ended",
         {"\\begin{itemize}\n\\item one\n\\end{itemize}\n", "\\begin{itemize}\n\\item one\n",
          "\\begin{itemize}\n\\item one\n\\end{enumerate}\n", "\\item one\n\\end{itemize}\n"}},
        {"document's end typed and taken away",
         {"A line.\n", "A line.\n\\end{document}\n", "A line.\n\\end{docu}\n", "A line.\n"}},
        {"blank lines typed and taken away",
         {"A line.\n", "A\n\nline.\n", "A\n\n\n\nline.\n", "A\n\nline.\n", "A line.\n"}},
        {"display begun and closed", {"A line.\n", "\\[ a\n", "\\[ a \\]\n", "$$ a\n", "$$ a $$\n"}},
        {"CRLF lines", {"A $y$.\r\n", "A $y.\r\n", "\\iffalse A.\r\n", "\\iffalse A.\r\n\\fi\r\n"}, true},
        {"definition's body closed at the text's end",
         {"\\def\\o#1{\n", "\\def\\o#1{\n}", "\\def\\o#1{\n}\n", "\\def\\o#1{\n"},
         false,
         true},
        {"iffalse ended at the text's end", {"\\iffalse\n", "\\iffalse\n\\fi", "\\iffalse\n"}, false, true},
        {"definition's body over many lines closed at the text's end",
         {"\\def\\o#1{\n" + prose_lines(20), "\\def\\o#1{\n" + prose_lines(20) + "}"},
         false,
         true},
    };
    for (const bool with_preamble : {false, true}) {
        for (const Case& each : cases) {
            Chunker chunker;
            const std::string_view head = with_preamble ? "\\documentclass{book}\n\\begin{document}\n" : "";
            const std::string_view tail = with_preamble && !each.last ? "\n\\end{document}\n" : "";
            const std::string_view rest = each.last ? std::string_view() : each.crlf ? crlf_after : after;
            for (const std::string& middle : each.middles) {
                const std::string text =
                    fmt::format("{}{}\n{}{}{}", head, each.crlf ? crlf_before : before, middle, rest, tail);
                SCOPED_TRACE(fmt::format("{}: {:?}", each.name, middle));
                expect_same_chunks(chunker.of(text), Chunked::of(text), "");
            }
        }
    }
}

TEST(Chunker, AKeyInALongParagraphOrListReadsOnlyTheLinesAboutIt) {
    const std::string list = [] {
        std::string items = "\\begin{enumerate}\n";
        for (int n = 0; n < 400; ++n)
            items += fmt::format("\\item shows $x_{}$ and {{b}} here.\n", n);
        return items + "\\end{enumerate}\n";
    }();
    for (const std::string& text : {prose_lines(400), prose_lines(400, 0, "\r\n"), list}) {
        Chunker chunker;
        chunker.of(text);
        EXPECT_GE(chunker.lines_read(), 400u);
        const std::string& edited = text;
        const std::size_t at = text.find(' ', text.size() / 2);
        // A `$` or a brace left open is carried on to the paragraph's end, which the reading reads to.
        for (const auto [key, carried] :
             {std::pair("w", false), std::pair("\n\n", false), std::pair("}", false), std::pair("$", true),
              std::pair("{", true)}) {
            std::string typed = edited;
            typed.insert(at, key);
            expect_same_chunks(chunker.of(typed), Chunked::of(typed), key);
            if (!carried)
                EXPECT_LE(chunker.lines_read(), 24u) << key;
            expect_same_chunks(chunker.of(edited), Chunked::of(edited), key);
            if (!carried)
                EXPECT_LE(chunker.lines_read(), 24u) << key;
        }
    }
}

TEST(Chunker, SearchesThatWouldRunOutOfTheirAllowanceInTheWholeTextAreReadAsItReadsThem) {
    // Each definition's body seeks its brace up to the blank line: two runs of them read a little less than
    // their allowance, and the run that taking the blank line away makes of them reads far more.
    std::string run;
    for (int n = 0; n < 235; ++n)
        run += "\\newcommand{\\a}{x\n";
    const std::string apart = run + "\n" + run;
    const std::string joined = run + run;
    Chunker chunker;
    for (const std::string* text : {&apart, &joined, &apart}) {
        expect_same_chunks(chunker.of(*text), Chunked::of(*text), "");
    }
}

TEST(Chunker, RandomEditsChunkAsTheWholeTextDoes) {
    constexpr std::string_view pieces[] = {
        "word ",
        "\n",
        "\n\n",
        "\r\n",
        "$",
        "$$",
        "{",
        "}",
        "\\[",
        "\\]",
        "%",
        "\\iffalse ",
        "\\fi ",
        "\\newcommand{\\y}{",
        "\\def\\z#1{",
        "\\begin{itemize}\n",
        "\\end{itemize}\n",
        "\\item ",
        "\\begin{verbatim}\n",
        "\\end{verbatim}\n",
        "\\section{A",
        "\\par\n",
        "\\end{document}\n",
        "\\begin{document}\n",
        "\\verb|{|",
        "=======\n",
        "<<<<<<< ours\n",
        ">>>>>>> theirs\n",
    };
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::string text = prose_lines(80) + "\\begin{itemize}\n" + prose_lines(40, 80) +
                           "\\end{itemize}\n\n" + prose_lines(80, 120);
        std::string previous = text;
        Chunker chunker;
        for (int edit = 0; edit < 250; ++edit) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            // Now and then an edit is taken back, as an undo does.
            if (random() % 4 == 0) {
                std::swap(text, previous);
            } else if (previous = text; random() % 3 == 0 && at < text.size()) {
                text.erase(at, std::uniform_int_distribution<std::size_t>(1, 12)(random));
            } else {
                const std::string_view piece = pieces[random() % std::size(pieces)];
                text.insert(at, piece);
            }
            const Chunked got = chunker.of(text);
            const Chunked want = Chunked::of(text);
            expect_same_chunks(got, want, "");
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << seed << ", edit " << edit;
                return;
            }
        }
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
