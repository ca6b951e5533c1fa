#include "../book_shape.h"
#include "latex/projection/chunk.h"
#include "latex/prose/prose_words.h"
#include "latex/prose/word_count.h"
#include "latex/syntax/parse.h"
#include "support/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stop_token>

namespace quorbin::latex {
namespace {

/// A version of the text, as the editor hands the readers one.
std::shared_ptr<const std::string> shared(const std::string& text) {
    return std::make_shared<const std::string>(text);
}

using namespace word_count;

TEST(ProseWords, AreOnlyWhatADictionaryCouldHave) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"Hello TeX NASA a I x2 e.g. 3rd Hello", "Hello Hello"},
        {"don't rock’n’roll well-known (word), ``Résumé''.", "don't rock’n’roll well-known word Résumé"},
        {R"(caf\'e h\^otel)", ""},
        {R"(\cite{key}\ref{label}\url{site}\includegraphics[width=3cm]{file} $ab+cd$ % note)", ""},
        {R"(\usepackage[utf8]{inputenc}\pagestyle{plain}\vspace*{fill})", ""},
        {R"(\textcolor{red}{Some words} \colorbox{blue}{more})", "Some words more"},
        {R"(\section{Title}\begin{tabular}{lcr} cell & \emph{other} \end{tabular})", "Title cell other"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(join(spelling::prose_words(text), " ", [&](Range word) { return slice(text, word); }),
                  expected);
}

// The grammar takes the pair of dollars between two formulas side by side for a display's delimiter, which
// would read the second formula as prose and what follows it as mathematics.
TEST(ProseWords, ReadTwoFormulasSideBySideAsTeXDoes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Let $a + wrnog$$b + speling$ be maps, then plain wurds here.", "Let be maps then plain wurds here"},
        {"Then $a$$$b \\text{wrnog}$$ and wurds after.", "Then and wurds after"},
        {"\\emph{$f$$g\\text{$h$$speling$}$ inside} and \\textbf{wurds}.", "inside and wurds"},
        {"Lines $a$$b$\n\nend with wurds, as $c$ does.", "Lines end with wurds as does"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(join(spelling::prose_words(text), " ", [&](Range word) { return slice(text, word); }),
                  expected)
            << text;
}

// TeX ends a formula left open at its paragraph's end: the prose after it is prose, and every formula after
// it a formula, where the grammar alone would read on to the next dollar and turn them inside out.
TEST(ProseWords, EndAFormulaLeftOpenAtItsParagraphsEnd) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Let $x wrnog be.\n\nThen wurds $y$ here.", "Let Then wurds here"},
        {"Let $x wrnog be.\r\n\r\nThen wurds $y$ here.\r\n", "Let Then wurds here"},
        {"Let $x wrnog\\par Then wurds $y$ here.", "Let Then wurds here"},
        {"Let $x wrnog \\[ y \\] then wurds $z$ here.", "Let then wurds here"},
        // The first dollar of a display closes it, and the second opens another, as TeX reads them.
        {"Let $x wrnog $$y$$ then wurds $z$ here.", "Let"},
        {"\\begin{itemize}\n\\item One $a$ and $b wrnog\n\\item Two wurds $c$ here.\n\\end{itemize}\nAfter "
         "wurds $d$.",
         "One and Two wurds here After wurds"},
        {"\\begin{theorem}\nLet $x wrnog.\n\\end{theorem}\nThen wurds $y$ here.", "Let Then wurds here"},
        {"Let $x wrnog \\begin{theorem} Then wurds $y$ here. \\end{theorem}", "Let Then wurds here"},
        {"Let $x be \\emph{wrnog}.", "Let"},
        // A display that its paragraph ends, as TeX ends it ("Display math should end with $$").
        {"A line with $$ display left open and wrdz.\n\nThen wurds $y$ here.", "line with Then wurds here"},
        // What the formula opens it holds: an environment, a group, a line.
        {"Let $\\begin{pmatrix} a \\end{pmatrix} \\text{b \\par c}\nd$ then wurds $e$.", "Let then wurds"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(join(spelling::prose_words(text), " ", [&](Range word) { return slice(text, word); }),
                  expected)
            << text;
}

// Where the grammar breaks on what a formula holds, as an environment of paragraphs begun in it, its letters
// may come out of the tree as text: they are still no prose, whether or not another formula of the text is
// one that the grammar reads apart.
TEST(ProseWords, AreNoneInAFormulaThatTheGrammarReadsAsText) {
    constexpr std::string_view broken =
        "\\begin{lemma}\nFor all $n$:\n\\begin{enumerate}\n\\item[(b)] $|f_n| "
        "\\\\NewDocumentCommand{\\bq}{}{\\begin{quote}}wrnog 1$.\n";
    for (const std::string& text : {std::string(broken), std::string(broken) + "\n\nThen $a$$b$ wurds.\n"}) {
        const std::string words =
            join(spelling::prose_words(text), " ", [&](Range word) { return slice(text, word); });
        EXPECT_EQ(words.find("wrnog"), std::string::npos) << words;
    }
}

// The argument of `\verb` is taken as it stands: a dollar, brace or percent sign in it starts nothing, and
// its words are no prose.
TEST(ProseWords, GoOnAfterAVerbatimArgument) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Type \\verb|$| then wurds, as $x$ does.", "Type then wurds as does"},
        {"Type \\verb+{+ or \\verb*|% a| then wurds.", "Type or then wurds"},
        {"Type \\lstinline!\\begin{x}! then wurds.", "Type then wurds"},
        {"Type \\verb|a wrnog| then wurds.", "Type then wurds"},
        {"Type $a$$b$ and \\verb|$| then wurds $c$ end.", "Type and then wurds end"},
        // An argument is passed over whole: a command written in it is none.
        {"Type \\verb|\\verb| then $x$ wurds \\verb|y| end.", "Type then wurds end"},
        {"Type \\verb!\\lstinline! then $x$ wurds \\lstinline|y| end.", "Type then wurds end"},
        // Options in brackets, an argument in braces, a delimiter of more than one byte.
        {"Type \\lstinline[language=C]|x%y wrnog| then wurds $x$.", "Type then wurds"},
        {"Type \\lstinline{a$b} then wurds $x$ end.", "Type then wurds end"},
        {"Type \\verb§a$b§ then wurds $x$ end.", "Type then wurds end"},
        // In a formula, in a comment, and beside commands whose names only begin alike.
        {"Type $a \\verb|$| b$ then wurds.", "Type then wurds"},
        {"Type % \\verb|x\nthen $x$ wurds.", "Type then wurds"},
        {"Type \\verbx|$| wurds $ then.", "Type then"},
        {"Type \\verb|$|\r\nthen wurds $x$.\r\n", "Type then wurds"},
        // Not verbatim arguments: a dollar escaped, another command, an argument not closed on its line.
        {"Costs \\$5 and \\verbatimword{$x$} then wurds.", "Costs and then wurds"},
        {"Type \\verb|$ open\nnext $ line wurds.", "Type line wurds"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(join(spelling::prose_words(text), " ", [&](Range word) { return slice(text, word); }),
                  expected)
            << text;
}

// A reference's key written after a blank, a line break or a comment is no prose, as with its brace right
// after the command: the bytes after an underscore in it are not read as words.
TEST(ProseWords, PassOverAKeyWrittenAfterAGap) {
    const std::string_view text = "See \\ref {sec_wrnog}, \\eqref\n{eq_speling} and \\ref% k\n{a_wurdz} then "
                                  "wurds, \\label {cor:so $x$ wrdz} ok $y$ here.";
    EXPECT_EQ(join(spelling::prose_words(text), " ", [&](Range word) { return slice(text, word); }),
              "See and then wurds ok here");
}

WordCount count_files(const std::map<std::string_view, std::string>& files, std::string_view main) {
    return count(main, [&](std::string_view path) -> Result<std::string> {
        if (!files.contains(path))
            return fail("No such file");
        return files.at(path);
    });
}

std::string in_document(std::string_view body) {
    return "\\title{Not counted}\\begin{document}\n" + std::string(body) + "\n\\end{document} nor this";
}

TEST(WordCount, MeasuresPlainText) {
    EXPECT_EQ(prose_of("It's a well-known fact."), (Measure{4, 23}));
    EXPECT_EQ(prose_of("  é  b  "), (Measure{2, 3}));
    EXPECT_EQ(words_in("3.14 -x ' --"), 3u);
}

TEST(WordCount, KeepsBodyCaptionsNotesAndFormulasApart) {
    // Body, caption and note words, headings, inline and display formulas.
    const std::pair<std::string_view, std::vector<std::uint64_t>> cases[] = {
        {R"(\section{Intro} two words \subsection*{More})", {4, 0, 0, 2, 0, 0}},
        {R"(One\footnote{Two words} more\footnote[3]{And $x$ two} end)", {3, 0, 4, 0, 1, 0}},
        {R"(One\footnote{note} {\em body text})", {3, 0, 1, 0, 0, 0}},
        {R"(\captionof{figure}{A caption})", {0, 2, 0, 0, 0, 0}},
        {R"(\begin{table*} cell $x$ \caption[Short]{Long text here}\end{table*})", {0, 3, 0, 0, 0, 0}},
        {R"($x$ \[ y \] \begin{equation} z \end{equation})", {0, 0, 0, 0, 1, 2}},
        {R"(\cite{k}\label{x}\newcommand{\a}{b}\begin{verbatim} c \end{verbatim} % d)", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [body, expected] : cases) {
        const WordCount c = count_files({{"a.tex", in_document(body)}}, "a.tex");
        EXPECT_EQ((std::vector{c.body.words, c.captions.words, c.notes.words, c.headings, c.inline_formulas,
                               c.display_formulas}),
                  expected)
            << body;
    }
    EXPECT_EQ(count_files({{"a.tex", in_document("Yes, a well-known (old) fact.")}}, "a.tex").body,
              (Measure{5, 29}));
    EXPECT_EQ(words_in_body(R"(Hello \emph{world}\footnote{no}\input{a})"), 2u);
}

TEST(WordCount, FollowsIncludesDepthFirstAndOnce) {
    const std::map<std::string_view, std::string> files = {
        {"d/main.tex", in_document(R"(one \input{a}\input{gone}\import{sub/}{c}\input{a})")},
        {"d/a.tex", R"(two words \input{b}\input{main})"},
        {"d/b", R"(three more words \input{a})"},
        {"d/sub/c.tex", R"(\input{e})"},
        {"d/sub/e.tex", "last"},
    };
    const WordCount counted = count_files(files, "d/main.tex");
    EXPECT_EQ(join(counted.files, " ",
                   [](const FileCount& file) { return file.name + ":" + std::to_string(file.body.words); }),
              "d/main.tex:1 d/a.tex:2 d/b:3 d/sub/c.tex:0 d/sub/e.tex:1");
    EXPECT_EQ(counted.body.words, 7u);
    EXPECT_EQ(count_files(files, "d/a.tex").files.size(), 1u) << "It has no document environment";
}

TEST(Prose, SurvivesDeepNesting) {
    const std::string text = repeat("{", 30'000) + "word" + repeat("}", 30'000);
    EXPECT_EQ(spelling::prose_words(text).size(), 1u);
    EXPECT_EQ(words_in_body(text), 1u);
}

/// A document long enough to be read in parts, with every kind of chunk the body has.
std::string long_document(int sections = 60) {
    std::string text = "\\documentclass{book}\n\\title{Spectral estimates}\n\\newcommand{\\R}{\\mathbb{R}}\n"
                       "\\begin{document}\n\\maketitle\n\n";
    for (int section = 0; section < sections; ++section) {
        text += "\\section{Weighted operator number " + std::to_string(section) + "}\n\n";
        text += "It follows that the lattice is controlled by every kernel~\\cite{key}. Recall that the\n"
                "spectrum $x^2 + y$ converges \\emph{strongly} in \\textcolor{red}{coloured words}.\n\n";
        text += "\\begin{theorem}\nEvery bounded operator\\footnote{A note here.} has a spectrum.\n"
                "\\end{theorem}\n\n\\[ a + b \\]\n\n% a comment with wrds\n";
        text += "\\begin{verbatim}\nnot prose at all\n\\end{verbatim}\n\nAnother paragraph of "
                "plain words follows here.\n\n";
    }
    return text + "\\end{document}\n";
}

TEST(ProseReader, GivesWhatAFreshReadingGivesAfterEachEdit) {
    std::string text = long_document();
    spelling::ProseReader reader;
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    EXPECT_EQ(reader.last_read(), text.size());
    // A word typed in a text whose structure holds is read again in its part only.
    text.insert(text.find("Recall that", text.size() / 3), "Typed ");
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    EXPECT_LT(reader.last_read(), text.size() / 8);

    // Each edit at the middle of the text, in order; the later ones break the structure and mend it again.
    const std::string_view edits[] = {
        "Inserted wrods ",
        "\n\n",
        "\\section{New heading}\n\n",
        "\\begin{theorem}\n",
        "\\end{theorem}\n\n",
        "$ open math ",
        "$",
        "{unclosed ",
        "}",
        "\\begin{verbatim}\n",
        "\\end{verbatim}\n",
        "\\end{document}\n",
    };
    for (const std::string_view edit : edits) {
        const std::size_t at = text.find("Recall that", text.size() / 2);
        text.insert(at, edit);
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << "after inserting " << edit;
    }
}

TEST(ProseReader, AKeyReadsAfreshOnlyTheChunksThatItTouched) {
    std::string text = long_document();
    spelling::ProseReader reader;
    reader.words(shared(text));
    const auto chunk_at = [&](std::size_t offset) {
        const projection::Chunked chunked = projection::Chunked::of(text);
        return *std::ranges::find_if(chunked.spans,
                                     [&](const auto& span) { return span.end > projection::At{offset}; });
    };
    // In a paragraph, in a theorem and after a verbatim: the part holds some sixteen chunks, of which only
    // the one typed into is read, the rest taken over from the reading before.
    for (const std::string_view before : {"Recall that", "has a spectrum", "Another paragraph"}) {
        const std::size_t at = text.find(before, text.size() / 2);
        ASSERT_NE(at, std::string::npos) << before;
        text.insert(at + 3, "w");
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << before;
        EXPECT_EQ(reader.last_read(), chunk_at(at).size()) << before;
        // The parts before and after the one typed into stand where they stood, and are taken over as they
        // are.
        EXPECT_LT(reader.last_looked_at(), text.size() / 4) << before;
    }
    // A paragraph broken in two is read with both halves, and joined again with the one that it becomes.
    const std::size_t at = text.find("Recall that", text.size() / 3);
    text.insert(at, "\n\n");
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    EXPECT_LE(reader.last_read(), chunk_at(at - 1).size() + chunk_at(at + 2).size());
    text.erase(at, 2);
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    EXPECT_LE(reader.last_read(), chunk_at(at).size());
}

// A paragraph with two formulas side by side reads alone as TeX reads it, so that the text is read in parts
// and a key reads again only the chunk that it touched, there or elsewhere.
TEST(ProseReader, ReadsAPartWithFormulasSideBySideAlone) {
    std::string text = long_document();
    for (std::size_t at = text.find("$x^2 + y$"); at != std::string::npos;
         at = text.find("$x^2 + y$", at + 1))
        text.replace(at, 9, "$x$$y + wrnog$");
    spelling::ProseReader reader;
    const spelling::ProseParts parts = reader.parts(shared(text));
    EXPECT_TRUE(parts.cut);
    EXPECT_EQ(parts.words(), spelling::prose_words(text));
    for (const Range word : parts.words())
        EXPECT_NE(slice(text, word), "wrnog");
    for (const std::string_view before : {"Recall that", "converges", "Another paragraph"}) {
        const std::size_t at = text.find(before, text.size() / 2);
        text.insert(at + 3, "w");
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << before;
        EXPECT_LT(reader.last_read(), text.size() / 50) << before;
    }
}

// A dollar typed and not yet closed leaves the text read in parts: a key reads again the chunk that it
// touched, as the formula's paragraph ends it, and the words are those of a fresh reading as it is typed,
// closed and taken away.
TEST(ProseReader, ReadsAPartWithAFormulaLeftOpenAlone) {
    std::string text = long_document();
    spelling::ProseReader reader;
    reader.words(shared(text));
    const std::size_t at = text.find("converges", text.size() / 2);
    const std::size_t list = text.find("\\begin{verbatim}", at);
    text.insert(list, "\\begin{enumerate}\n\\item One $a$ and two.\n\\item Three.\n\\end{enumerate}\n\n");
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    const std::size_t item = text.find(" two.", at);
    // Typed, then closed further on, then its opening dollar deleted; each in a paragraph and in an item.
    for (const std::size_t place : {at, item}) {
        text.insert(place, " $x");
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << place;
        EXPECT_LT(reader.last_read(), text.size() / 50) << place;
        text.insert(place + 1, "w");
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << place;
        EXPECT_LT(reader.last_read(), text.size() / 50) << place;
        text.insert(place + 5, "$");
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << place;
        text.erase(place + 2, 1);
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << place;
        EXPECT_LT(reader.last_read(), text.size() / 50) << place;
    }
}

// A theorem that the preambles declare begins a paragraph as those that the construct table knows do: a
// formula left open before one ends there, and the theorem's words are prose, read whole and in parts. Asked
// for other theorems than the last, the reader reads afresh.
TEST(ProseReader, EndsAFormulaLeftOpenWhereADeclaredTheoremBegins) {
    const projection::TheoremNames theorems({"conjecture"});
    const std::string line = "Let $x \\begin{conjecture} Then wrnog here. \\end{conjecture}\n";
    const auto words = [](std::string_view text, const std::vector<Range>& found) {
        return join(found, " ", [&](Range word) { return slice(text, word); });
    };
    EXPECT_EQ(words(line, spelling::prose_words(line, {}, theorems)), "Let Then wrnog here");
    EXPECT_EQ(words(line, spelling::prose_words(line)), "Let");
    spelling::ProseReader alone;
    EXPECT_EQ(words(line, alone.words(shared(line), {}, theorems)), "Let Then wrnog here");

    std::string text = long_document();
    text.insert(text.find("\n\n", text.size() / 2) + 2, line + "\n");
    spelling::ProseReader reader;
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    const auto declared = reader.words(shared(text), {}, theorems);
    EXPECT_EQ(declared, spelling::prose_words(text, {}, theorems));
    EXPECT_EQ(declared.size(), spelling::prose_words(text).size() + 3);
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
}

TEST(ProseReader, GivesThePartsThatAnEditLeftAsTheyWereTheSameListsAgain) {
    std::string text = long_document(300);
    spelling::ProseReader reader;
    const spelling::ProseParts before = reader.parts(shared(text));
    ASSERT_TRUE(before.cut);
    EXPECT_EQ(before.words(), spelling::prose_words(text));
    std::set<const std::vector<Range>*> lists;
    for (const auto& part : before.parts)
        lists.insert(part.words.get());
    // The part typed into is new, and may join or split from the one beside it; every other one stands.
    text.insert(text.find("Recall that", text.size() / 2), "Typed ");
    const spelling::ProseParts after = reader.parts(shared(text));
    EXPECT_EQ(after.words(), spelling::prose_words(text));
    const auto fresh = std::ranges::count_if(
        after.parts, [&](const auto& part) { return !lists.contains(part.words.get()); });
    EXPECT_GE(fresh, 1);
    EXPECT_LE(fresh, 2);
    EXPECT_GT(after.parts.size(), 5u);
    // A part broken alone is read with the parts after it in one piece, up to where that reading falls back
    // in step with theirs; every other part stands.
    for (const auto& part : after.parts)
        lists.insert(part.words.get());
    const spelling::ProseParts broken = reader.parts(shared(text.insert(text.size() / 2, "{")));
    EXPECT_EQ(broken.words(), spelling::prose_words(text));
    // Less than the rest of the text from the broken part.
    EXPECT_LT(reader.last_read(), text.size() / 2);
    const auto is_new = [&](const auto& part) { return !lists.contains(part.words.get()); };
    EXPECT_EQ(std::ranges::count_if(broken.parts, is_new), 1);
    const auto window = std::ranges::find_if(broken.parts, is_new);
    ASSERT_LT(window + 1, broken.parts.end());
    EXPECT_LT(window->start, text.size() / 2);
    EXPECT_GT((window + 1)->start, text.size() / 2);
}

TEST(ProseReader, ACancelledCallKeepsWhatWasReadBefore) {
    std::string text = long_document();
    spelling::ProseReader reader;
    reader.words(shared(text));
    text.insert(text.find("Recall that", text.size() / 2), "Typed ");
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_TRUE(reader.words(shared(text), cancelled.get_token()).empty());
    EXPECT_EQ(reader.last_read(), 0u);
    // Only the part that holds the edit is read.
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    EXPECT_LT(reader.last_read(), text.size() / 4);
    // A book read whole, which its title left open at the end keeps from being cut, counts as read only once
    // it was: cancelled while another reading holds the turn, it made no tree.
    std::string book;
    while (book.size() < LongTreeTurn::long_text)
        book += "A line of plain wrds.\n";
    book += "\\section{A title left open\n";
    std::optional<LongTreeTurn> other = LongTreeTurn::take(book.size(), {});
    ASSERT_TRUE(other);
    EXPECT_TRUE(reader.words(shared(book), cancelled.get_token()).empty());
    EXPECT_EQ(reader.last_read(), 0u);
    other.reset();
    EXPECT_FALSE(reader.parts(shared(book)).cut);
    EXPECT_EQ(reader.last_read(), book.size());
}

// A book kept by hand has chunks that the visual editor shows as source, as a statement begun after
// `\noindent` on its line. Those that hold no crossing leave the text read in parts, a key reading again the
// part that it touched only; one that reads with an error alone, as a title whose brace is left open, has
// the text read whole. Either way the words are those of a fresh reading, after edits that break the
// structure about them and mend it again.
TEST(ProseReader, ReadsATextWithChunksShownAsSourceInParts) {
    const struct {
        std::string_view chunk;
        bool in_parts;
    } kinds[] = {
        {"\\noindent \\begin{remark}\nA remark with wrds $z$ in it.\n\\end{remark}\n", true},
        {"Words before \\begin{remark}\nwith wrds\n\\end{remark} and after.\n", true},
        {"\\section{A title with \\emph{open braces\n", false},
    };
    for (const auto [chunk, in_parts] : kinds) {
        std::string text = long_document();
        for (std::size_t at = text.find("Another paragraph"); at != std::string::npos;
             at = text.find("Another paragraph", at + chunk.size() + 1))
            text.insert(at, chunk);
        ASSERT_TRUE(std::ranges::any_of(projection::Chunked::of(text).spans, [](const auto& span) {
            return span.kind == projection::ChunkKind::Raw;
        })) << chunk;
        spelling::ProseReader reader;
        EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << chunk;
        for (const std::string_view edit : {"Typed ", "{", "$", "\\begin{proof}", "\n\n"}) {
            const std::size_t at = text.find("Recall that", text.size() / 2);
            text.insert(at, edit);
            EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << chunk << " with " << edit;
            text.erase(at, edit.size());
            EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text))
                << chunk << " without " << edit;
            EXPECT_EQ(reader.last_read() < text.size() / 8, in_parts) << chunk << " without " << edit;
        }
    }
}

TEST(ProseReader, GivesWhatAFreshReadingGivesAfterRandomEdits) {
    // Whole pieces, and pieces that break the structure until the next step takes them out again.
    const std::string_view whole[] = {"word ",
                                      "\n\n",
                                      "\n\\section{Title}\n",
                                      "$x$ ",
                                      "$a$$b$ ",
                                      "{a} ",
                                      "\\emph{b} ",
                                      "% wrods\n",
                                      "\n\\begin{itemize}\n\\item one\n\\end{itemize}\n",
                                      "\n\\noindent \\begin{remark}\nwrods $x$\n\\end{remark}\n"};
    const std::string_view broken[] = {
        "$", "{", "}", "\\[", "\\begin{verbatim}", "\\end{itemize}", "\n\\item ", "\n\\section{Open "};
    std::mt19937 random(7);
    std::string text = long_document();
    spelling::ProseReader reader;
    std::optional<std::pair<std::size_t, std::size_t>> to_take_out;
    int reused = 0;
    for (int step = 0; step < 150; ++step) {
        if (to_take_out) {
            text.erase(to_take_out->first, to_take_out->second);
            to_take_out.reset();
        } else {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            const bool breaks = random() % 4 == 0;
            const std::string_view piece =
                breaks ? broken[random() % std::size(broken)] : whole[random() % std::size(whole)];
            text.insert(at, piece);
            if (breaks)
                to_take_out = std::pair(at, piece.size());
        }
        ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << "at step " << step;
        reused += reader.last_read() < text.size() ? 1 : 0;
    }
    EXPECT_GT(reused, 15);
}

// A book kept by hand defines shorthands for its displays and labels its items "(a)", "(b)": it is read in
// parts all the same, after random edits that insert its own lines and pieces that break them, and what is
// read is what a fresh reading of the whole text gives. QUORBIN_RANDOM_BOOK names a book to take instead, and
// QUORBIN_RANDOM_SEED other edits.
TEST(ProseReader, ReadsABookKeptByHandInPartsAsAFreshReadingDoes) {
    // Without its `\\verb|{|`, whose brace the grammar reads as opening a group that never closes.
    std::string text = testing::rich_book_shape(60);
    for (std::size_t at = text.find("\\verb|{|"); at != std::string::npos; at = text.find("\\verb|{|", at))
        text.replace(at, 8, "\\verb|x|");
    if (const char* path = std::getenv("QUORBIN_RANDOM_BOOK")) {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), {});
        ASSERT_FALSE(text.empty()) << path;
    }
    const std::string book = text;
    const std::string_view broken[] = {"[",
                                       "(",
                                       "]",
                                       "\\item[(a",
                                       "\\item[$[0,1]$] ",
                                       "\\item[(b)\n",
                                       "\\begin{enumerate}",
                                       "{",
                                       "$",
                                       "\\be ",
                                       "\\NewDocumentCommand{\\bq}{}{\\begin{quote}}"};
    const char* seed = std::getenv("QUORBIN_RANDOM_SEED");
    std::mt19937 random(seed ? static_cast<std::uint32_t>(std::atoll(seed)) : 5);
    spelling::ProseReader reader;
    ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    std::optional<std::pair<std::size_t, std::size_t>> to_take_out;
    int in_parts = 0;
    constexpr int steps = 80;
    for (int step = 0; step < steps; ++step) {
        if (to_take_out) {
            text.erase(to_take_out->first, to_take_out->second);
            to_take_out.reset();
        } else if (random() % 3 == 0) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            const std::string_view piece = broken[random() % std::size(broken)];
            text.insert(at, piece);
            to_take_out = std::pair(at, piece.size());
        } else {
            // A line of the book, at the start of a line.
            const std::string line(testing::whole_line_of(book, random));
            text.insert(text.find('\n', random() % text.size()) + 1, line);
        }
        ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << "at step " << step;
        in_parts += reader.last_read() < text.size() / 4 ? 1 : 0;
    }
    // Other edits may leave a line where it breaks what holds it, as an item in a display, which has the text
    // read whole from then on.
    if (!seed)
        EXPECT_GT(in_parts, steps / 2);
}

// While a proof is begun and not yet ended, the text is read whole, its chunks followed about each edit; once
// it is ended, it is read in parts again from those chunks. At each step the words are a fresh reading's.
TEST(ProseReader, ReadsATextWithAProofLeftOpenAndThenEndedAsAFreshReadingDoes) {
    constexpr std::string_view pieces[] = {
        "wrods ",      "\n\n",       "$x$ ",      "$a$$b wrods$ ",
        "\\[ a \\]\n", "\\emph{b} ", "% wrods\n", "\\begin{remark}\nR.\n\\end{remark}\n",
        "\r\n"};
    std::string text = testing::book_shape(50);
    const std::size_t begun = text.find("\n\n", text.size() / 2) + 2;
    text.insert(begun, "\\begin{proof}\nBy the lemma above.\n\n");
    std::mt19937 random(36);
    spelling::ProseReader reader;
    int reused = 0;
    for (int step = 0; step < 60; ++step) {
        if (step == 30) {
            text.insert(text.find("\n\n", begun + 200) + 1, "\\end{proof}\n");
        } else {
            const std::size_t at = text.find('\n', random() % text.size()) + 1;
            text.insert(at, pieces[random() % std::size(pieces)]);
        }
        ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << "at step " << step;
        reused += step > 30 && reader.last_read() < text.size();
    }
    EXPECT_GT(reused, 20) << "once the proof is ended, the text is read in parts";
}

// The words of the rest of a text from a lemma left open near its top are told apart from the formulas of the
// whole rest: a proof ended far below a formula begun just before the proof pairs that formula's dollars
// anew, and the words about it, far from the key, change all the same.
TEST(ProseReader, ReadsTheWordsAboutAFormulaThatAProofEndedFarBelowPairsAnew) {
    std::string text = "\\documentclass{article}\r\n\\begin{document}\r\n\\begin{lemma}\r\nEvery map.\r\n";
    for (int line = 0; line < 400; ++line) {
        text +=
            fmt::format("the map $f_{{{}}}(x) = x^3$ is bounded on \\emph{{every}} compact set, so its limt "
                        "exists\r\n",
                        line);
        if (line % 20 == 19)
            text += "\\[ \\int_0^1 f \\, dx \\le 1 \\]\r\n\r\n";
    }
    text += "\\end{document}\r\n";
    const std::size_t begun = text.find("$f_{", 2000) + 4;
    text.replace(begun, text.find('\n', begun) + 1 - begun, "$\\begin{proof}\r\n is unded.\r");
    spelling::ProseReader reader;
    ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    const std::size_t below = text.find(" is bo", begun + 7'000) + 6;
    for (const std::string_view key : {"\\end{proof}\r\n", "u"}) {
        text.insert(below, key);
        ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << "after " << key;
    }
}

// An `\end` whose name runs on past its line reads alone as a plain command, whose argument holds the words
// up to a brace far below, but within the document it ends the document's environment: the part that holds
// it is read with those after it, as the whole text reads it.
TEST(ProseReader, ReadsAPartWithAnEndWhoseNameRunsOnAsTheWholeTextDoes) {
    std::string text = "\\documentclass{article}\r\n\\begin{document}\r\n";
    for (int line = 0; line < 400; ++line)
        text += fmt::format("the map $f_{{{}}}(x)$ is bounded on \\emph{{every}} set, so its limt exists\r\n",
                            line);
    text += "\\end{document}\r\n";
    const std::size_t typed = text.find("so its", text.size() / 2);
    text.insert(text.find("\r\n", typed + 500), "}");
    spelling::ProseReader reader;
    ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text));
    text.insert(typed, "\\end{proo ");
    EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text));
}

// A part that reads with an error alone is read with the parts after it up to where that reading falls back
// in step with theirs; what the words of those parts do not show must hold there too. An environment's end
// broken into a plain `\end` leaves its environment open in what the grammar makes of the rest, so that the
// document's own end reads otherwise; an `\end` of no environment closes the document's, and a display begun
// far below it then runs on to the text's end. A display left open leaves the document's environment an error
// to the grammar, and an `\end` whose name runs on far below it, which behind a frame of its own would close
// that environment, reads as a plain command. A definition whose body a misspelt `\end{` leaves open, before
// a verbatim begun in an align far below that runs on to the book's end, reads otherwise with that end than
// a window, which ends as the document does, reads it. Each edit is typed into a book read before, and the
// words are then a fresh reading's.
TEST(ProseReader, ReadsPastAPartBrokenAloneAsTheWholeTextDoes) {
    struct Edit {
        std::string_view before;
        std::size_t after_start = 0;
        std::string_view inserted;
        /// How far into the text the place is looked for, in quarters.
        std::size_t quarter = 1;
    };
    const struct {
        std::string_view name;
        std::vector<Edit> edits;
    } cases[] = {
        {"an align's end broken", {{"\\end{align}", 5, "\\item "}}},
        {"an end of no environment, a display below",
         {{"\\chapter", 0, "\\end{prof}\n"}, {"A paragraph after", 13, "\\[", 3}}},
        {"a display left open, an end that runs on below",
         {{"\\chapter", 0, "\\[ a = \n"}, {"Each $x$", 0, "\\end{proo in", 3}}},
        {"a definition's body left open, a verbatim begun in an align far below",
         {{"\\chapter{Chapter 7}", 0, "\\newcommand{\\ep}{\\end{p\n\n}\n\n", 0},
          {" + 20 \\label", 0, "\\begin{verbatim}\n", 0}}},
    };
    const std::string book = testing::book_shape(24);
    for (const auto& [name, edits] : cases) {
        std::string text = book;
        spelling::ProseReader reader;
        ASSERT_EQ(reader.words(shared(text)), spelling::prose_words(text)) << name;
        for (const Edit& edit : edits) {
            text.insert(text.find(edit.before, text.size() * edit.quarter / 4) + edit.after_start,
                        edit.inserted);
            EXPECT_EQ(reader.words(shared(text)), spelling::prose_words(text))
                << name << ": " << edit.inserted;
        }
    }
}

}  // namespace
}  // namespace quorbin::latex
