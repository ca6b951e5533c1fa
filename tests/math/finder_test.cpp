#include "../latex/book_shape.h"
#include "latex/projection/chunk.h"
#include "latex/projection/lexer.h"
#include "latex/prose/prose_words.h"
#include "latex/syntax/parse.h"
#include "math/equation.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quorbin::math {
namespace {

/// A version of the text, as the editor hands the readers one.
std::shared_ptr<const std::string> shared(const std::string& text) {
    return std::make_shared<const std::string>(text);
}

/// Each picture as its line and its source, for comparing.
std::vector<std::string> described(const std::vector<Equation>& equations) {
    std::vector<std::string> described;
    for (const Equation& equation : equations)
        described.push_back(std::to_string(equation.line) + ": " + equation.source);
    return described;
}

std::vector<std::string> described(const std::optional<std::vector<Equation>>& equations) {
    EXPECT_TRUE(equations);
    return equations ? described(*equations) : std::vector<std::string>();
}

/// A document long enough to be read in parts, with display math in each form, also in theorems and
/// proofs, and a display in the preamble that is no formula of the document.
std::string long_document() {
    std::string text = "\\documentclass{book}\n\\newcommand{\\shown}{\\[ p \\]}\n\\begin{document}\n\n";
    for (int section = 0; section < 60; ++section) {
        const std::string number = std::to_string(section);
        text += "\\section{Weighted operator " + number + "}\\label{sec:" + number + "}\n";
        text += "The spectrum $x^2 + y$ converges by~\\ref{sec:" + number + "}:\n\\[ a_{" + number +
                "} + b \\]\nand so\n$$ c $$\n";
        text += "\\begin{theorem}\\label{thm:" + number +
                "}\nEvery operator has\n\\begin{equation}\n"
                "\\label{eq:" +
                number + "} e = f\n\\end{equation}\n\\end{theorem}\n";
        text += "\\begin{proof}\nBy \\eqref{eq:" + number +
                "},\n\\begin{align}\ng &= h \\\\\ni &= j\n"
                "\\end{align}\n\\end{proof}\n% \\[ not math \\]\n";
    }
    return text + "\\end{document}\n";
}

TEST(FormulaFinder, FindsWhatASearchOfTheWholeTextFindsAfterEachEdit) {
    std::string text = long_document();
    FormulaFinder finder;
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
    // A formula typed between two chunks of a text whose structure holds becomes a chunk of its own, read
    // again with those two only, and the lines of the formulas after it move.
    const std::size_t at = text.find("and so", text.size() / 3);
    text.insert(at, "\\[ typed \\]\n");
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
    const latex::projection::Chunked chunked = latex::projection::Chunked::of(text);
    const auto typed_into = std::ranges::find_if(
        chunked.spans, [&](const auto& span) { return span.end > latex::projection::At{at}; });
    EXPECT_EQ(finder.last_read(),
              std::prev(typed_into)->size() + typed_into->size() + std::next(typed_into)->size());
    // The parts before and after the one typed into stand where they stood, and are taken over as they are.
    EXPECT_LT(finder.last_looked_at(), text.size() / 4);

    // Each edit at the middle of the text, in order; the later ones break the structure and mend it again.
    const std::string_view edits[] = {
        "\n\n",
        "\\section{New heading}\n",
        "\\begin{theorem}\n",
        "\\end{theorem}\n",
        "\\[ open display ",
        "\\]",
        "{unclosed ",
        "}",
        "\\end{document}\n",
    };
    for (const std::string_view edit : edits) {
        text.insert(text.find("and so", text.size() / 2), edit);
        EXPECT_EQ(described(finder.find(shared(text))), described(find(text))) << "after inserting " << edit;
    }
}

TEST(FormulaFinder, ACancelledSearchFindsNothingAndKeepsWhatWasReadBefore) {
    std::string text = long_document();
    FormulaFinder finder;
    (void)finder.find(shared(text));
    text.insert(text.find("and so", text.size() / 2), "$$ typed $$\n");
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_FALSE(finder.find(shared(text), cancelled.get_token()));
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
    EXPECT_LT(finder.last_read(), text.size() / 4);
    // A book read whole, which its title left open at the end keeps from being cut, counts as read only once
    // it was: cancelled while another reading holds the turn, it made no tree.
    std::string book;
    while (book.size() < latex::LongTreeTurn::long_text)
        book += "A line with $x^2$ in it.\n";
    book += "\\section{A title left open\n";
    std::optional<latex::LongTreeTurn> other = latex::LongTreeTurn::take(book.size(), {});
    ASSERT_TRUE(other);
    EXPECT_FALSE(finder.find(shared(book), cancelled.get_token()));
    EXPECT_EQ(finder.last_read(), 0u);
    other.reset();
    EXPECT_TRUE(finder.find(shared(book)));
    EXPECT_TRUE(finder.last_read_whole());
    EXPECT_EQ(finder.last_read(), book.size());
}

// A book kept by hand has chunks that the visual editor shows as source, as a statement begun after
// `\noindent` on its line. Those that hold no crossing leave the text read in parts, a search after a key
// reading again the part that it touched only; one that reads with an error alone, as a title whose brace is
// left open, has the text read from there on in one piece, which holds that error, so that a search after a
// key reads it afresh. Either way the pictures are those of a search of the whole text, after edits that
// break the structure about them and mend it again.
TEST(FormulaFinder, ReadsATextWithChunksShownAsSourceInParts) {
    const struct {
        std::string_view chunk;
        bool in_parts;
    } kinds[] = {
        {"\\noindent \\begin{remark}\nA remark with\n\\[ r \\]\n\\end{remark}\n", true},
        {"Words before \\begin{equation}\ns = t\n\\end{equation} and after.\n", true},
        {"\\section{A title with \\emph{open braces\n", false},
    };
    for (const auto [chunk, in_parts] : kinds) {
        std::string text = long_document();
        for (std::size_t at = text.find("\\begin{proof}"); at != std::string::npos;
             at = text.find("\\begin{proof}", at + chunk.size() + 1))
            text.insert(at, chunk);
        ASSERT_TRUE(std::ranges::any_of(latex::projection::Chunked::of(text).spans, [](const auto& span) {
            return span.kind == latex::projection::ChunkKind::Raw;
        })) << chunk;
        FormulaFinder finder;
        EXPECT_EQ(described(finder.find(shared(text))), described(find(text))) << chunk;
        for (const std::string_view edit : {"\\[ typed \\]\n", "{", "\\[", "\\begin{proof}", "\n\n"}) {
            const std::size_t at = text.find("and so", text.size() / 2);
            text.insert(at, edit);
            EXPECT_EQ(described(finder.find(shared(text))), described(find(text)))
                << chunk << " with " << edit;
            text.erase(at, edit.size());
            EXPECT_EQ(described(finder.find(shared(text))), described(find(text)))
                << chunk << " without " << edit;
            EXPECT_EQ(finder.last_read() < text.size() / 8, in_parts) << chunk << " without " << edit;
            EXPECT_EQ(finder.last_read_whole(), !in_parts) << chunk << " without " << edit;
        }
    }
}

// Formulas side by side, as `$a$$b$`, which the grammar reads as a formula that holds a display, are read
// in the parts that hold them, as TeX reads them.
TEST(FormulaFinder, ReadsFormulasSideBySideInPartsAsTeXReadsThem) {
    std::string text = long_document();
    const std::string_view chunk = "Side by side $a$$b$, then $c$$$d$$ and\n$$ u \\text{ if $v$$w$} $$\n";
    for (std::size_t at = text.find("\\begin{proof}"); at != std::string::npos;
         at = text.find("\\begin{proof}", at + chunk.size() + 1))
        text.insert(at, chunk);
    const auto whole = described(find(text));
    EXPECT_THAT(whole, testing::Contains("15: $\\displaystyle d$"));
    EXPECT_THAT(whole, testing::Contains("16: $\\displaystyle  u \\text{ if $v$$w$} $"));
    FormulaFinder finder;
    EXPECT_EQ(described(finder.find(shared(text))), whole);
    const std::size_t at = text.find("and so", text.size() / 2);
    text.insert(at, "x");
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
    EXPECT_FALSE(finder.last_read_whole());
}

// A theorem that the preambles declare begins a paragraph as those that the construct table knows do: a
// formula left open before one ends there, and the display after it is one, found whole and in parts. Asked
// for other theorems than the last, the finder reads afresh.
TEST(FormulaFinder, EndsAFormulaLeftOpenWhereADeclaredTheoremBegins) {
    const latex::projection::TheoremNames theorems({"conjecture"});
    const std::string line = "Let $x \\begin{conjecture} Then here. \\end{conjecture} and $$ a+b $$ then.\n";
    EXPECT_EQ(described(find(line, theorems)), (std::vector<std::string>{"0: $\\displaystyle  a+b $"}));
    EXPECT_TRUE(find(line).empty());
    FormulaFinder alone;
    EXPECT_EQ(described(alone.find(shared(line), {}, theorems)), described(find(line, theorems)));

    std::string text = long_document();
    text.insert(text.find("\\begin{proof}", text.size() / 2), line);
    FormulaFinder finder;
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
    const auto declared = described(finder.find(shared(text), {}, theorems));
    EXPECT_EQ(declared, described(find(text, theorems)));
    EXPECT_EQ(declared.size(), find(text).size() + 1);
    EXPECT_FALSE(finder.last_read_whole());
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

TEST(FormulaFinder, FindsWhatASearchOfTheWholeTextFindsAfterRandomEdits) {
    // Whole pieces, and pieces that break the structure until the next step takes them out again.
    const std::string_view whole[] = {"word\n",
                                      "\n",
                                      "\\section{Title}\n",
                                      "$x$\n",
                                      "$a$$b$\n",
                                      "% \\[ a\n",
                                      "\\begin{align}\na &= b\n\\end{align}\n",
                                      "\\noindent \\begin{equation}\nn = o\n\\end{equation}\n"};
    const std::string_view broken[] = {
        "$", "{", "}", "\\[", "\\]", "\\begin{equation}", "\\end{proof}", "\\section{Open "};
    std::mt19937 random(11);
    std::string text = long_document();
    FormulaFinder finder;
    std::optional<std::pair<std::size_t, std::size_t>> to_take_out;
    int reused = 0;
    for (int step = 0; step < 120; ++step) {
        if (to_take_out) {
            text.erase(to_take_out->first, to_take_out->second);
            to_take_out.reset();
        } else {
            // Whole pieces go at the start of a line, where they keep the structure.
            const bool breaks = random() % 4 == 0;
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
            if (!breaks)
                at = text.find('\n', at) + 1;
            const std::string_view piece =
                breaks ? broken[random() % std::size(broken)] : whole[random() % std::size(whole)];
            text.insert(at, piece);
            if (breaks)
                to_take_out = std::pair(at, piece.size());
        }
        ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << "at step " << step;
        reused += finder.last_read() < text.size() ? 1 : 0;
    }
    EXPECT_GT(reused, 15);
}

// A book's search at opening ends after the first keys typed into it: the search of the text as it stands
// then starts from what that one read, however many edits came between the two, and finds what a search of
// the whole text finds, reading again only the parts that the edits touched. A chain that leaves the text
// with an error, to be read whole or with the parts after the one that holds it, is undone after its search,
// as a writer mends it, and the search after that reads again only what the chain touched.
TEST(FormulaFinder, ASearchAfterAChainOfEditsFindsWhatASearchOfTheWholeTextFinds) {
    constexpr std::string_view pieces[] = {"x",
                                           " ",
                                           "\n",
                                           "\n\n",
                                           "$y$ ",
                                           "\\[ z_1 \\]\n",
                                           "\\begin{align}\n  a &= b \\\\\n  c &= d\n\\end{align}\n",
                                           "\\section{New}\n",
                                           "$",
                                           "% "};
    // Without its hidden blocks, which leave the chunks broken.
    std::string text = latex::testing::book_shape(40);
    for (std::size_t hidden = text.find("\\iffalse"); hidden != std::string::npos;
         hidden = text.find("\\iffalse", hidden))
        text.erase(hidden, text.find("After the hidden part.", hidden) - hidden);
    ASSERT_FALSE(latex::projection::Chunked::of(text).crossing);
    FormulaFinder finder;
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
    std::mt19937 random(3907);
    int in_parts = 0;
    for (int search = 0; search < 60; ++search) {
        // As many keys as come during a search, each at a place of its own or typed on from the last.
        const std::string before = text;
        const int edits = 1 + static_cast<int>(random() % 8);
        std::string told;
        // Every other chain is typed on at the end of a line, as a writer does.
        std::size_t typing = text.find('\n', random() % text.size());
        for (int n = 0; n < edits; ++n) {
            auto [at, removed, inserted] = latex::testing::random_edit(random, text, pieces, 3);
            if (search % 2 == 0 && typing != std::string::npos) {
                at = typing;
                removed = 0;
                typing += inserted.size();
            }
            text.replace(at, removed, inserted);
            told += fmt::format("{} bytes at {} gave way to {:?}; ", removed, at, inserted);
        }
        ASSERT_EQ(described(finder.find(shared(text))), described(find(text)))
            << "search " << search << " after " << told;
        // A chain that leaves the text whole, its chunks standing for its structure, is left for the chains
        // after.
        const auto apart = latex::projection::formulas_apart(text);
        if (!finder.last_read_whole() && !latex::parse(apart ? *apart : text)->root().has_error() &&
            !latex::projection::Chunked::of(text).crossing) {
            ++in_parts;
            continue;
        }
        text = before;
        ASSERT_EQ(described(finder.find(shared(text))), described(find(text)))
            << "search " << search << " after undoing " << told;
        EXPECT_LT(finder.last_read(), text.size() / 4) << "undoing " << told;
    }
    // Most chains leave the structure as it was around them.
    EXPECT_GT(in_parts, 20);
}

// A book kept by hand defines shorthands for its displays and labels its items "(a)", "(b)": it is read in
// parts all the same, after random edits that insert its own lines and pieces that break them, and what is
// found is what a search of the whole text finds. QUORBIN_RANDOM_BOOK names a book to take instead, and
// QUORBIN_RANDOM_SEED other edits.
TEST(FormulaFinder, ReadsABookKeptByHandInPartsAsASearchOfTheWholeTextDoes) {
    // Without its `\\verb|{|`, whose brace the grammar reads as opening a group that never closes.
    std::string text = latex::testing::rich_book_shape(60);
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
    std::mt19937 random(seed ? static_cast<std::uint32_t>(std::atoll(seed)) : 17);
    FormulaFinder finder;
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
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
            const std::string line(latex::testing::whole_line_of(book, random));
            text.insert(text.find('\n', random() % text.size()) + 1, line);
        }
        ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << "at step " << step;
        in_parts += finder.last_read() < text.size() / 4 ? 1 : 0;
    }
    // A broken piece has the text read whole until it is taken out. Other edits may leave a line where it
    // breaks what holds it, as an item in a display, which has the text read whole from then on.
    if (!seed)
        EXPECT_GT(in_parts, steps / 4);
}

// While a proof is begun and not yet ended, the text is searched whole, its chunks followed about each edit;
// once it is ended, it is searched in parts again from those chunks. At each step the formulas are those of a
// search of the whole text.
TEST(FormulaFinder, FindsInATextWithAProofLeftOpenAndThenEndedWhatASearchOfTheWholeTextFinds) {
    constexpr std::string_view pieces[] = {
        "word\n", "\n", "$$ c $$\n", "\\[ a \\]\n", "% \\[ a\n", "\\begin{align}\na &= b\n\\end{align}\n",
        "\r\n"};
    std::string text = latex::testing::book_shape(50);
    const std::size_t begun = text.find("\n\n", text.size() / 2) + 2;
    text.insert(begun, "\\begin{proof}\nBy the lemma above.\n\n");
    std::mt19937 random(36);
    FormulaFinder finder;
    int reused = 0;
    for (int step = 0; step < 60; ++step) {
        if (step == 30) {
            text.insert(text.find("\n\n", begun + 200) + 1, "\\end{proof}\n");
        } else {
            const std::size_t at = text.find('\n', random() % text.size()) + 1;
            text.insert(at, pieces[random() % std::size(pieces)]);
        }
        ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << "at step " << step;
        reused += step > 30 && finder.last_read() < text.size();
    }
    EXPECT_GT(reused, 20) << "once the proof is ended, the text is searched in parts";
}

// The spelling and the formula search of a long book with a proof left open read after the same pause, each
// on a worker of its own, and a key typed meanwhile hands the one a version newer than the other's: each
// takes the long tree in its turn and finds what a fresh reading of its version finds.
TEST(FormulaFinder, ReadsAVersionOfALongBookBesideTheSpellingsReadingOfAnotherAsFreshReadingsDo) {
    constexpr std::string_view pieces[] = {"w", "$x$ ", "\\[ a \\]\n", "{", "}", "% \\[\n", "\r\n", "\n\n"};
    std::string text;
    for (int chapters = 4; text.size() < latex::LongTreeTurn::long_text; chapters += 4)
        text = latex::testing::book_shape(chapters);
    text.insert(text.find("\\section", text.size() / 2), "\\begin{proof}\nBy the lemma above.\n\n");
    std::mt19937 random(36);
    std::vector<std::string> versions{text};
    for (int step = 0; step < 12; ++step) {
        const auto edit = latex::testing::random_edit(random, text, pieces, 6);
        text.replace(edit.at, edit.removed, edit.inserted);
        versions.push_back(text);
    }
    // The fresh readings first.
    std::vector<std::vector<Range>> words;
    std::vector<std::vector<std::string>> formulas;
    for (const std::string& version : versions) {
        words.push_back(latex::spelling::prose_words(version));
        formulas.push_back(described(find(version)));
    }
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    for (std::size_t step = 0; step + 1 < versions.size(); step += 2) {
        std::vector<Range> read;
        std::jthread spelling([&] { read = reader.words(shared(versions[step])); });
        const auto found = finder.find(shared(versions[step + 1]));
        spelling.join();
        ASSERT_EQ(read, words[step]) << "step " << step;
        ASSERT_EQ(described(found), formulas[step + 1]) << "step " << step + 1;
    }
}

/// A paper as one is written: a preamble, a title and an abstract, a proof begun in its first section and
/// never ended, and sections of paragraphs of twenty lines with inline formulas, displays and aligns, with
/// CRLF line ends.
std::string paper_with_a_proof_left_open() {
    std::string paper = "\\documentclass{article}\n\\usepackage{amsmath,amsthm}\n\\newtheorem{lemma}{Lemma}\n"
                        "\\begin{document}\n\\title{Weighted operators}\n\\maketitle\n"
                        "\\begin{abstract}\nWe study the spectrum of weighted operators.\n\\end{abstract}\n"
                        "\\section{Introduction}\n\\begin{lemma}\\label{lem:0}\nEvery $f$ is bounded.\n"
                        "\\end{lemma}\n\\begin{proof}\nBy the lemma above, the claim holds.\n\n";
    for (int section = 1; section < 9; ++section) {
        paper += fmt::format("\\section{{Results {0}}}\\label{{sec:{0}}}\n", section);
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            for (int line = 0; line < 20; ++line)
                paper +=
                    fmt::format("the map $f_{{{0}}}(x) = x^{1}$ is bounded on \\emph{{every}} compact set, "
                                "as in~\\ref{{sec:{1}}}, so its limt exists\n",
                                line, section);
            paper += paragraph == 1 ? "\\begin{align}\n  u &= v \\\\\n  w &= \\frac{u}{2}\n\\end{align}\n"
                                    : "\\[ \\int_0^1 f \\, dx \\le 1 \\]\n";
            paper += "\n";
        }
    }
    paper += "\\end{document}\n";
    std::string crlf;
    for (const char c : paper) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// A paper with a proof left open near its top is read from the proof on in one piece, whose tree each reading
// reads again from the last one's about the edits since: at each step of random keys, in prose and formulas,
// about the proof and past it, the spelling and the formula search find what fresh readings find.
TEST(FormulaFinder, FindsInAPaperWithAProofLeftOpenAsFreshReadingsDoAsItIsTypedInto) {
    constexpr std::string_view pieces[] = {"w",
                                           "o",
                                           " wrod",
                                           "$x$ ",
                                           "$",
                                           "$a$$b wrods$ ",
                                           "{",
                                           "}",
                                           "\\emph{",
                                           "\\texttt{",
                                           "\\verb|",
                                           "% ",
                                           "\r\n",
                                           "\r\n\r\n",
                                           "\\[ a \\]\r\n",
                                           "\\iffalse ",
                                           "\\fi ",
                                           "\\begin{proof}\r\n",
                                           "\\end{proof}\r\n"};
    std::string text = paper_with_a_proof_left_open();
    std::mt19937 random(73);
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    // A few keys at one place, and then at another, the first about the proof's start.
    std::size_t place = text.find("\\begin{proof}") - 40;
    for (int step = 0; step < 40; ++step) {
        if (step > 0 && step % 5 == 0)
            place = random() % text.size();
        latex::testing::RandomEdit edit = latex::testing::random_edit(random, text, pieces, 6);
        edit.at = std::min(place + random() % 60, text.size());
        edit.removed = std::min(edit.removed, text.size() - edit.at);
        text.replace(edit.at, edit.removed, edit.inserted);
        const auto version = shared(text);
        ASSERT_EQ(reader.words(version), latex::spelling::prose_words(text)) << "at step " << step;
        ASSERT_EQ(described(finder.find(version)), described(find(text))) << "at step " << step;
    }
}

// As the paper is typed into, a stretch of it is pasted now and then and an edit undone, and proofs, lemmas,
// verbatim bodies and aligns are begun: the cuts carried over such edits join parts into one that may hold
// what reads as a plain command alone, as an `\end` whose name runs on, and the spelling and the formula
// search still find what fresh readings find.
TEST(FormulaFinder, FindsInAPaperWithAProofLeftOpenAsFreshReadingsDoThroughPastesAndUndos) {
    constexpr std::string_view pieces[] = {"w",
                                           "o",
                                           " wrod",
                                           "$x$ ",
                                           "$",
                                           "$a$$b wrods$ ",
                                           "{",
                                           "}",
                                           "\\emph{",
                                           "\\verb|",
                                           "% ",
                                           "\r\n",
                                           "\r\n\r\n",
                                           "\\[ a \\]\r\n",
                                           "\\iffalse ",
                                           "\\fi ",
                                           "\\begin{proof}\r\n",
                                           "\\end{proof}\r\n",
                                           "\\begin{lemma}\r\nwrods $q$\r\n",
                                           "\\begin{verbatim}\r\n",
                                           "\\end{verbatim}\r\n",
                                           "\\begin{align}\r\na&=b\r\n"};
    // This seed once left 120 words missing after an `\emph{` typed into a formula, once pastes had brought
    // an `\end{` whose name runs on and a `}` far below it into the part that the edit reached.
    for (const unsigned seed : {25u}) {
        std::string text = paper_with_a_proof_left_open();
        std::mt19937 random(seed);
        latex::spelling::ProseReader reader;
        FormulaFinder finder;
        std::vector<std::string> undone;
        std::size_t place = text.find("\\begin{proof}") - 40;
        for (int step = 0; step < 60; ++step) {
            const unsigned kind = random() % 10;
            if (kind == 0 && !undone.empty()) {
                text = std::move(undone.back());
                undone.pop_back();
            } else if (kind == 1) {
                const std::size_t from = random() % text.size();
                const std::string copied = text.substr(from, 200 + random() % 2000);
                undone.push_back(text);
                text.insert(std::min<std::size_t>(place + random() % 60, text.size()), copied);
            } else {
                if (step > 0 && step % 5 == 0)
                    place = random() % text.size();
                latex::testing::RandomEdit edit = latex::testing::random_edit(random, text, pieces, 6);
                edit.at = std::min<std::size_t>(place + random() % 60, text.size());
                edit.removed = std::min(edit.removed, text.size() - edit.at);
                undone.push_back(text);
                text.replace(edit.at, edit.removed, edit.inserted);
            }
            const auto version = shared(text);
            ASSERT_EQ(reader.words(version), latex::spelling::prose_words(text))
                << "seed " << seed << " at step " << step;
            ASSERT_EQ(described(finder.find(version)), described(find(text)))
                << "seed " << seed << " at step " << step;
        }
    }
}

// A book with an environment begun and not yet ended is read in parts up to it, and from there on in one
// piece; past one of paragraphs, as a proof or a list, in parts too, the part that begins it read with the
// few after it. The spelling and the formula search find what fresh readings find, and a key typed before it
// or after it reads no more than that piece again, or, past an environment of paragraphs, the part that it
// was typed into. An end that closes none, which reads otherwise alone, has the book read whole.
TEST(FormulaFinder, ReadsABookWithAnEnvironmentLeftOpenInPartsUpToItAsFreshReadingsDo) {
    enum class Read : std::uint8_t { Whole, ToRest, PastIt };
    const struct {
        std::string_view inserted;
        Read read;
    } cases[] = {
        {"\\begin{proof}\n", Read::PastIt},
        {"\\begin{itemize}\n", Read::PastIt},
        {"\\begin{align}\n", Read::ToRest},
        {"\\begin{verbatim}\n", Read::ToRest},
        {"\\begin{proof}\r\n", Read::PastIt},
        {"\\end{proof}\n", Read::Whole},
        // Several, each in the one before, as one begun in a proof that is itself left open.
        {"\\begin{proof}\n\\begin{itemize}\n\\item \\begin{lemma}\n", Read::PastIt},
        // One that the editor does not know, which the grammar reads as any text.
        {"\\begin{claimx}\n", Read::PastIt},
        // A formula begun in a proof left open.
        {"\\begin{proof}\n\\begin{align}\n", Read::ToRest},
    };
    std::string book;
    for (int chapters = 4; book.size() < latex::LongTreeTurn::long_text; chapters += 4)
        book = latex::testing::book_shape(chapters);
    for (const auto& [inserted, read] : cases) {
        std::string text = book;
        const std::size_t open = text.find("\\section", text.size() / 3);
        text.insert(open, inserted);
        latex::spelling::ProseReader reader;
        FormulaFinder finder;
        // Typed into before the environment, in it, and after it.
        for (const std::size_t at :
             {std::size_t{0}, text.size() / 6, open + inserted.size() + 40, text.size() - 400}) {
            if (at > 0)
                text.insert(text.find(' ', at), " wrod $x$");
            ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text)) << inserted << at;
            ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << inserted << at;
            if (read == Read::Whole) {
                EXPECT_EQ(finder.last_read(), text.size()) << inserted;
            } else if (at == 0) {
                // Past an environment of paragraphs, windows of the parts after the one that begins it are
                // read again with it.
                EXPECT_GE(finder.last_read(), text.size())
                    << "read first in parts and the rest: " << inserted;
                EXPECT_LE(finder.last_read(),
                          read == Read::PastIt ? text.size() + text.size() / 2 : text.size())
                    << "read first in parts and the rest: " << inserted;
            } else if (read == Read::PastIt) {
                // The windows after the part that begins it, less than the rest from there.
                EXPECT_LT(finder.last_read(), text.size() - open) << "the other parts stand: " << inserted;
                EXPECT_LT(reader.last_read(), text.size() - open) << "the other parts stand: " << inserted;
            } else if (at > open) {
                EXPECT_LT(finder.last_read(), text.size() - open / 2)
                    << "the parts before it stand" << inserted;
            } else {
                EXPECT_LT(finder.last_read(), open / 2) << "the rest stands: " << inserted;
            }
        }
    }
}

// A book with a proof left open near its top is read in parts past the proof. An edit far below that leaves
// the chunks standing for the structure no longer, as a proof typed into the name of a lemma, whose end then
// closes none, has the cuts of the last reading carried over it, as in a book with nothing open:
// each reader reads about the edit, not the rest of the book from the proof on, which a two-megabyte book
// has parsed whole at every pause from then on.
TEST(FormulaFinder, CarriesTheCutsPastAProofLeftOpenOverAnEditThatBreaksTheStructure) {
    std::string text;
    for (int chapters = 4; text.size() < latex::LongTreeTurn::long_text; chapters += 4)
        text = latex::testing::book_shape(chapters);
    text.insert(text.find("\\section{Limits", 2000), "\\begin{proof}\n");
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    const auto read = [&](std::string_view edit) {
        const auto version = shared(text);
        ASSERT_EQ(reader.words(version), latex::spelling::prose_words(text)) << edit;
        ASSERT_EQ(described(finder.find(version)), described(find(text))) << edit;
    };
    read("the proof left open");
    const std::size_t lemma = text.find("\\begin{lemma}", text.size() / 2);
    text.replace(lemma, 13, "\\begin{lem\\begin{proof} ma}");
    read("a proof typed into a lemma's name");
    EXPECT_LT(reader.last_read(), text.size() / 8);
    EXPECT_LT(finder.last_read(), text.size() / 8);
    text.insert(text.find(' ', lemma + 200), " wrod $x$");
    read("a key after it");
    EXPECT_LT(reader.last_read(), text.size() / 8);
    EXPECT_LT(finder.last_read(), text.size() / 8);
}

/// Random edits of `book`, `steps` from each of `seeds` or the one that QUORBIN_RANDOM_SEED asks for, each a
/// few keys of `pieces` at one place and then at another, a stretch of the book pasted or taken away, or an
/// undo: after each, both readers find what fresh readings find. With `left_open`, the book's first
/// environment begun so and not ended is also edited where it stands, as its author does: ended there, its
/// end taken away again, or words typed in it.
void read_after_random_edits(const std::string& book, std::span<const std::string_view> pieces,
                             const std::vector<unsigned>& seeds_given, std::string_view left_open = {},
                             int steps = 60) {
    const char* seed_asked = std::getenv("QUORBIN_RANDOM_SEED");
    const std::vector<unsigned> seeds =
        seed_asked ? std::vector<unsigned>{static_cast<unsigned>(std::atoll(seed_asked))} : seeds_given;
    for (const unsigned seed : seeds) {
        std::string text = book;
        std::mt19937 random(seed);
        latex::spelling::ProseReader reader;
        FormulaFinder finder;
        ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
        std::vector<std::string> undone;
        std::size_t place = random() % text.size();
        for (int step = 0; step < steps; ++step) {
            const unsigned kind = random() % 12;
            std::string done;
            if (kind == 0 && !undone.empty()) {
                text = std::move(undone.back());
                undone.pop_back();
                done = "undo";
            } else if (const std::size_t open = left_open.empty() ? std::string::npos : text.find(left_open);
                       kind == 3 && open != std::string::npos) {
                const std::size_t in = open + left_open.size();
                // `left_open` begins with `\begin{name}`.
                const std::string end =
                    fmt::format("\\end{}\n", left_open.substr(6, left_open.find('}') - 5));
                undone.push_back(text);
                if (text.compare(in, end.size(), end) == 0) {
                    text.erase(in, end.size());
                    done = "the end taken away at " + std::to_string(in);
                } else if (random() % 2 == 0) {
                    text.insert(in, end);
                    done = "ended at " + std::to_string(in);
                } else {
                    const std::size_t at = std::min<std::size_t>(in + random() % 200, text.size());
                    text.insert(at, random() % 2 == 0 ? " wrod" : " $y$ wrods");
                    done = "words typed in it at " + std::to_string(at);
                }
            } else if (kind == 1 || kind == 2) {
                // A stretch of the book pasted, or one taken away.
                const std::size_t from = random() % text.size();
                const std::size_t size = std::min<std::size_t>(200 + random() % 1800, text.size() - from);
                undone.push_back(text);
                if (kind == 1) {
                    const std::string copied = text.substr(from, size);
                    place = random() % text.size();
                    text.insert(place, copied);
                    done = fmt::format("pasted {} bytes from {} at {}", size, from, place);
                } else {
                    text.erase(from, size);
                    done = fmt::format("took {} bytes away at {}", size, from);
                }
            } else {
                // A few keys at one place, at a line's start now and then, and then at another.
                if (step % 4 == 0)
                    place = random() % text.size();
                latex::testing::RandomEdit edit = latex::testing::random_edit(random, text, pieces, 8);
                edit.at = std::min<std::size_t>(place + random() % 40, text.size());
                if (random() % 3 == 0)
                    edit.at = text.find('\n', edit.at) == std::string::npos ? text.size()
                                                                            : text.find('\n', edit.at) + 1;
                edit.removed = std::min(edit.removed, text.size() - edit.at);
                undone.push_back(text);
                text.replace(edit.at, edit.removed, edit.inserted);
                done = fmt::format("{} bytes at {} gave way to {}", edit.removed, edit.at, edit.inserted);
            }
            const auto version = shared(text);
            ASSERT_EQ(reader.words(version), latex::spelling::prose_words(text))
                << "seed " << seed << " at step " << step << ": " << done;
            ASSERT_EQ(described(finder.find(version)), described(find(text)))
                << "seed " << seed << " at step " << step << ": " << done;
        }
    }
}

// A book with a proof left open near its top is read in parts past the proof, the part that begins it read
// with those after it. Random edits, anywhere in the book, bring what may change how those parts read: a
// second environment begun, the proof's end typed far below, formulas and aligns begun inside the open proof,
// a proof begun in a definition, a theorem in a list in a proof, CRLF, a stray `}` or a misspelt `\end`,
// pastes of a stretch of the book and undos. After each, both readers find what fresh readings find.
// QUORBIN_RANDOM_SEED runs that seed alone.
TEST(FormulaFinder, ReadsABookWithAProofLeftOpenAsFreshReadingsDoAfterRandomEdits) {
    constexpr std::string_view pieces[] = {"w",
                                           " wrod",
                                           "o",
                                           "$x$ ",
                                           "$",
                                           "\\(",
                                           "\\[",
                                           "\\[ a \\]\n",
                                           "{",
                                           "}",
                                           "\\emph{",
                                           "\n\n",
                                           "\r\n",
                                           "\\begin{proof}\n",
                                           "\\begin{proof}\r\nwrods ",
                                           "\\end{proof}\n",
                                           "\\begin{align}\n",
                                           "\\begin{align}\na &= b\n\\end{align}\n",
                                           "\\begin{lemma}\nwrods $q$\n",
                                           "\\end{lemma}\n",
                                           "\\begin{itemize}\n\\item wrods ",
                                           "\\end{itemize}\n",
                                           "\\begin{quote}\n",
                                           "\\end{quote}\n",
                                           "\\item ",
                                           "\\begin{enumerate}\n\\item \\begin{lemma}\nwrod $y$ ",
                                           "\\newenvironment{pf}{\\begin{proof}}{\\end{proof}}\n",
                                           "\\newcommand{\\ep}{\\end{proof}}\n",
                                           "\\end{prof}\n",
                                           "\\end{proo ",
                                           "\\end{",
                                           "\\begin{verbatim}\n",
                                           "\\end{verbatim}\n",
                                           "% "};
    std::string book = latex::testing::book_shape(24);
    book.insert(book.find("\\section", 2000), "\\begin{proof}\nBy the wrods above.\n\n");
    // Seed 138 begins an align at its second step, over cuts carried from the reading before, after which the
    // parts past it were once read alone while it held them.
    read_after_random_edits(book, pieces, {3, 11, 138});
}

// The same, with a proof left open at a real section of the book, and more kinds of edits: an environment
// defined to end a proof, and begun and ended, an `\end` or a `\begin` behind a `%`, an `\input` line,
// `\verb` holding a brace, a dollar or an `\end`, displays begun, ended or whole in each form, an align left
// open inside a starred one.
TEST(FormulaFinder, ReadsABookWithAProofLeftOpenAsFreshReadingsDoAfterMoreKindsOfRandomEdits) {
    constexpr std::string_view pieces[] = {" wrod",
                                           "$x$ ",
                                           "$",
                                           "\\(",
                                           "\\)",
                                           "\\[",
                                           "\\]",
                                           "$$",
                                           "$$ c $$",
                                           "{",
                                           "}",
                                           "\n\n",
                                           "\r\n",
                                           "\\begin{proof}\n",
                                           "\\end{proof}\n",
                                           "\\begin{align}\n",
                                           "\\end{align}\n",
                                           "\\begin{align*}\na &= b\n",
                                           "\\begin{equation*}\nq\n\\end{equation*}\n",
                                           "\\begin{lemma}\nwrods $q$\n",
                                           "\\end{lemma}\n",
                                           "\\item ",
                                           "\\newenvironment{ep}{}{\\end{proof}}\n",
                                           "\\begin{ep}\n",
                                           "\\end{ep}\n",
                                           "% \\end{proof}\n",
                                           "% \\begin{align}\n",
                                           "%",
                                           "\\input{chapter}\n",
                                           "\\verb|{| ",
                                           "\\verb+}+ wrod ",
                                           "\\verb|$|",
                                           "\\verb|\\end{proof}| ",
                                           "\\end{proo ",
                                           "\\begin{verbatim}\n",
                                           "\\end{verbatim}\n"};
    std::string book = latex::testing::book_shape(24);
    book.insert(book.find("\\section{Limits", 2000), "\\begin{proof}\nBy the wrods above.\n\n");
    // Seed 3384 takes the proof away at its seventh step, after which a part that the rest held was once
    // taken from the rest's reading.
    read_after_random_edits(book, pieces, {3000, 3384});
}

// A long book with a proof left open at a real section near its top, which is read in parts past the proof:
// random edits anywhere break parts far below it alone, as typing does, within the error that the proof makes
// of the document's environment (an environment's name or a formula typed into, a runaway `\end`, a proof
// begun anywhere, a group left open), or mend them, and end the proof or take its end away again. After each,
// both readers find what fresh readings find.
TEST(FormulaFinder, ReadsALongBookWithAProofLeftOpenAsFreshReadingsDoAfterRandomEditsBelowIt) {
    constexpr std::string_view pieces[] = {
        " wrod",
        "$x$ ",
        "so $x$ ",
        "$",
        "\\[",
        "\\]",
        "{so ",
        "}",
        "\n\n",
        "\\begin{proof} ",
        "\\end{proof}\n",
        "\\begin{so $x$ enumerate}\n\\item wrod\n\\end{so $x$ enumerate}\n",
        "\\end{ch $x$\\( ",
        "\\end{",
        "\\begin{quote}\n",
        "\\end{quote}\n",
        "\\begin{align}\n",
        "\\end{align}\n",
        "\\item ",
        "% "};
    constexpr std::string_view left_open = "\\begin{proof}\nBy the wrods above.\n";
    std::string book;
    for (int chapters = 4; book.size() < latex::LongTreeTurn::long_text; chapters += 4)
        book = latex::testing::book_shape(chapters);
    book.insert(book.find("\\section{Limits", 2000), std::string(left_open) + "\n");
    // Each step reads the whole book afresh twice. Seed 153 types a `\[` mid-book at its sixth step, after
    // which a window read with the proof's part and all below it that read with an error alone falls back in
    // step where the whole book does not.
    read_after_random_edits(book, pieces, {153}, left_open, 24);
}

// The same book, with the proof ended where it is begun, a misspelt `\end{` that ends the next proof in place
// of a lemma's end, a `\[` left open far below, and a list and a proof's end further on: the rest from the
// broken end is short enough to be kept between readings. An `\end{quote}` typed into that `\end{` makes the
// grammar recover from the error otherwise all down the rest, where read again from the kept tree it did not:
// after the
// `\[`, the whole book holds no words for some seventy kilobytes. Both readers find what fresh readings find.
TEST(FormulaFinder,
     ReadsTheRestOfALongBookAsFreshReadingsDoWhereAnEndTypedNearItsTopChangesItsErrorFarBelow) {
    constexpr std::string_view left_open = "\\begin{proof}\nBy the wrods above.\n";
    std::string text;
    for (int chapters = 4; text.size() < latex::LongTreeTurn::long_text; chapters += 4)
        text = latex::testing::book_shape(chapters);
    text.insert(text.find("\\section{Limits", 2000), std::string(left_open) + "\n");
    text.insert(text.find(left_open) + left_open.size(), "\\end{proof}\n");
    const std::size_t broken = text.find("\\end{lemma}", text.find("\\label{lem:5}"));
    text.replace(broken, 11, "\\end{\\end{proof}");
    text.insert(text.find("its limit $g$, as in \\cite{key38}") + 1, "\\[");
    text.insert(
        text.find("A paragraph after a blank line, with $a^2 + b^2 = c^2$ in it, as Chapter~\\ref{ch:126}"),
        "\\begin{so $x$ enumerate}\n\\item wrod\n\\end{so $x$ enumerate}\n\\end{proof}\n");
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
    text.insert(broken + 2, "\\end{quote}\n");
    EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// A book with an align left open near its top, as while its author writes it: the align is ended where it
// stands and its end taken away again, words are typed in it, and random edits anywhere bring other aligns
// and their ends, the ends of other displays, which the grammar takes for the align's, misspelt ends, a
// proof and a theorem begun and ended, pastes and undos. After each, both readers find what fresh readings
// find.
TEST(FormulaFinder, ReadsABookWithAnAlignLeftOpenAsFreshReadingsDoAfterRandomEdits) {
    constexpr std::string_view pieces[] = {" wrod",
                                           "$x$ ",
                                           "$",
                                           "\\[ a \\]\n",
                                           "{",
                                           "}",
                                           "\n\n",
                                           "\r\n",
                                           " \\\\\n",
                                           "&= ",
                                           "\\text{wrods ",
                                           "\\intertext{wrods} ",
                                           "\\begin{align}\n",
                                           "\\end{align}\n",
                                           "\\begin{align*}\n",
                                           "\\end{align*}\n",
                                           "\\end{equation*}\n",
                                           "\\end{algin}\n",
                                           "\\begin{proof}\n",
                                           "\\end{proof}\n",
                                           "\\begin{lemma}\nwrods $q$\n",
                                           "\\end{lemma}\n",
                                           "\\end{",
                                           "% "};
    constexpr std::string_view left_open = "\\begin{align}\n  a &= b\n";
    // Long enough that the parts after the align are read within it, not as a rest kept between readings.
    std::string book;
    for (int chapters = 4; book.size() < latex::LongTreeTurn::long_text; chapters += 4)
        book = latex::testing::book_shape(chapters);
    book.insert(book.find("\\section{Limits", 2000), std::string(left_open) + "\n");
    // Each step reads the whole book afresh twice.
    read_after_random_edits(book, pieces, {1}, left_open, 24);
}

// An align left open in a book read in parts carries its parts over the edit, the one that holds it read
// with those after it. An end typed far below, as a misspelt `\end{` whose name runs on over a whole align,
// closes it over the parts between in the whole text: the finder finds what a fresh one finds, though it
// carried those parts over the edits before.
TEST(FormulaFinder, ReadsABookWithAnAlignLeftOpenAndClosedFarBelowAsAFreshSearchDoes) {
    std::string text = latex::testing::book_shape(24);
    FormulaFinder finder;
    finder.find(shared(text));
    text.insert(text.find('\n', text.find("\\section", text.size() / 3)) + 1, "\\begin{align}\n");
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
    const std::size_t end = text.find("A paragraph", text.size() * 5 / 6) + 6;
    text.insert(end, "\\end{proo ");
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
    text.insert(end + 10, "\\begin{align}\na &= b\n\\end{align}\n");
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// A definition whose body a misspelt `\end{` leaves open reads with an error alone, and a verbatim begun in
// an align far below runs on to the book's end, so that the align is left open and the rest is read from it.
// The whole text's reading then holds all after the definition in its body, as no window of the parts after
// it, which ends as the document does, reads it: the finder reads on from there to the end.
TEST(FormulaFinder, ReadsABookWithAPartBrokenAloneBeforeOneLeftOpenAsAFreshSearchDoes) {
    std::string text = latex::testing::book_shape(24);
    text.insert(text.find("\\chapter{Chapter 7}"), "\\newcommand{\\ep}{\\end{p\n\n}\n\n");
    text.insert(text.find(" + 20 \\label"), "\\begin{verbatim}\n");
    FormulaFinder finder;
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// The parts after one that reads with an error alone are read with it behind the document's `\begin`, and
// where the grammar recovers from that error, it does so as in the whole book only with a preamble before the
// `\begin`: an align typed into a lemma's label, with the lemma ended twice, reads as an align, not as an
// error of the label; a definition whose body a misspelt `\end` leaves open, then a formula begun in a
// heading and a verbatim in an align below, holds all after it. Both readers read as fresh readings do, the
// first edits over the cuts of the book as it was.
TEST(FormulaFinder, ReadsPastAPartBrokenAloneAsTheWholeBookRecoversFromItsError) {
    struct Insertion {
        std::string_view before;
        std::string_view inserted;
        bool after = false;
    };
    const Insertion align_in_label[] = {{"lem:9}", "\\begin{align}\na &= b\n\\end{align}\n"},
                                        {"by Lemma~\\ref{lem:9}.\n", "\\end{lemma}\n", true}};
    const Insertion definition_left_open[] = {{"\\chapter{Chapter 7}", "\\newcommand{\\ep}{\\end{p\n\n}\n\n"},
                                              {"\\label{sec:20}", "\\("},
                                              {" + 20 \\label", "\\begin{verbatim}\n"}};
    const std::string book = latex::testing::book_shape(24);
    for (const std::span<const Insertion> edits :
         {std::span<const Insertion>(align_in_label), std::span<const Insertion>(definition_left_open)}) {
        std::string text = book;
        latex::spelling::ProseReader reader;
        FormulaFinder finder;
        reader.words(shared(text));
        finder.find(shared(text));
        for (const auto& [before, inserted, after] : edits) {
            const std::size_t at = text.find(before);
            ASSERT_NE(at, std::string::npos) << before;
            text.insert(after ? at + before.size() : at, inserted);
        }
        EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text)) << edits.front().inserted;
        EXPECT_EQ(described(finder.find(shared(text))), described(find(text))) << edits.front().inserted;
    }
}

// A book whose end is being written has no document's end for a window read with a part that reads with an
// error alone to end as: a display begun before a lemma near its top, after runaway `\end{proo`s, runs on to
// the text's end, and the readers read on to there from that part.
TEST(FormulaFinder, ReadsABookWithoutItsEndFromAPartBrokenAloneOnToTheEnd) {
    std::string text = latex::testing::book_shape(24);
    text.erase(text.find("ighbourhood", text.find("\\chapter{Chapter 23}")));
    const std::size_t lemma = text.find("\\begin{lemma}\\label{lem:3}");
    text.insert(lemma, "\\[");
    text.insert(text.rfind("\\section", lemma), "\\end{proo ");
    text.insert(text.rfind("s.\n", lemma), "\\end{proo ");
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// A quote begun mid-book and left open makes an error of the document's environment to the grammar, within
// which the window read with the part that begins it falls back in step. A part far below that reads with an
// error alone, as one with a runaway `\end{ch`, is read with that one on to the end: behind a frame of its
// own its `\end` would close the document's environment, which the whole book leaves unpaired. The book's
// other edits place its cuts so that the window falls back in step before that part.
TEST(FormulaFinder, ReadsAPartBrokenAloneBelowAWindowInTheDocumentsErrorWithThatWindow) {
    std::string text = latex::testing::book_shape(24);
    text.insert(text.find("\\section", 2000), "\\begin{proof}\nBy the wrods above.\n\n");
    const std::size_t paragraph = text.find("b^2 = c^2$ in it, as Chapter~\\ref{ch:15}");
    text.replace(paragraph, 10, "b^2 =2$");
    const std::size_t each = text.find("Each $x$ ", text.find("\\chapter{Chapter 23}"));
    text.replace(each, 9, "Ea\\end{ch $x$\\( ");
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
    text.insert(text.find('\n', paragraph) + 1, "\\begin{quote}\n");
    EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// A proof left open near the top of a long book leaves all after it within the error that the grammar makes
// of the document's environment. There its error recovery is not local: an `\end` in a part far below may
// end the proof to it, and how it reads one part may change with any part after it that reads with an error
// alone, so that a window read with such a part alone, or with the proof's part and those below it, may fall
// back in step where the whole book does not. Parts below the proof that read so, as typing leaves them (a
// list's name typed into at its begin and at its end, a proof begun inside a formula, runaway `\end`s), are
// read as the whole book reads them, after a key in such a part too, once it is mended and once the proof is
// ended, and while it is open a pause without an edit reads nothing again.
TEST(FormulaFinder, ReadsPartsBrokenAloneBelowAProofLeftOpenAsFreshReadingsDo) {
    std::string text;
    for (int chapters = 4; text.size() < latex::LongTreeTurn::long_text; chapters += 4)
        text = latex::testing::book_shape(chapters);
    constexpr std::string_view proof = "\\begin{proof}\nBy the wrods above.\n\n";
    const std::size_t proof_at = text.find("\\section{Limits", 2000);
    text.insert(proof_at, proof);
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
    const auto read_as_fresh = [&](std::string_view step) {
        for (int pause = 0; pause < 2; ++pause) {
            ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text)) << step;
            ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << step;
        }
        EXPECT_EQ(reader.last_read(), 0) << step;
        EXPECT_EQ(finder.last_read(), 0) << step;
    };
    // Each of a list's name and its end as given, from the list below the proof on.
    const std::size_t list = text.find("\\begin{enumerate}", text.size() / 4);
    const auto name_list = [&](std::string_view was, std::string_view now) {
        for (const std::string_view end : {"\\begin{", "\\end{"}) {
            const std::string written = std::string(end).append(was).append("}");
            const std::size_t at = text.find(written, list);
            ASSERT_NE(at, std::string::npos) << written;
            text.replace(at, written.size(), std::string(end).append(now).append("}"));
        }
    };
    name_list("enumerate", "enumeso $x$ rate");
    read_as_fresh("a list's name typed into");
    text.insert(text.find("f(x) <", text.size() * 3 / 8) + 5, "\\begin{proof} ");
    read_as_fresh("a proof begun in a formula");
    name_list("enumeso $x$ rate", "enumewso $x$ rate");
    read_as_fresh("a key in the list's name");
    name_list("enumewso $x$ rate", "enumerate");
    read_as_fresh("the list's name mended");
    // The first ends the proof to the grammar.
    for (const std::size_t at : {9, 11}) {
        const std::size_t each = text.find("Each $x$ ", text.size() * at / 32);
        text.replace(each, 9, "Ea\\end{ch $x$\\( ");
        read_as_fresh(fmt::format("a runaway end at {}/32", at));
    }
    text.insert(proof_at + proof.size(), "\\end{proof}\n");
    EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// A book with a proof left open near its top is read from the proof on in one piece. Taken away again, the
// book reads in parts, and a part that the rest held, as one with an align begun inside another, which reads
// with an error alone and leaves the document's end a plain word, is read again, not taken from the rest.
TEST(FormulaFinder, ReadsAPartTheRestHeldAfreshOnceTheProofLeftOpenIsTakenAway) {
    std::string text = latex::testing::book_shape(24);
    text.insert(text.find("\\end{align}\nHence $u \\neq w$ by Lemma~\\ref{lem:12}"),
                "\\begin{align*}\na &= b\n");
    const std::size_t proof = text.find("\\section{Limits {of} maps 3}");
    constexpr std::string_view left_open = "\\begin{proof}\nBy the wrods above.\n\n";
    text.insert(proof, left_open);
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
    text.erase(proof, left_open.size());
    EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text));
    EXPECT_EQ(described(finder.find(shared(text))), described(find(text)));
}

// A part that reads with an error alone, as one with a `\[`, a `{`, an `\emph{` or a proof left open, may
// change how what follows it reads. It is read with the parts after it up to where that reading falls back in
// step with theirs, and the rest stands, at the book's start as in its middle; near its end, the rest is read
// from it. What both readers find is what fresh readings of the whole book find, and a pause without an edit
// reads nothing again. A label whose name holds a formula reads alone, as TeX reads it.
TEST(FormulaFinder, ReadsABookWithAPartBrokenAloneAsFreshReadingsDo) {
    std::string book;
    for (int chapters = 4; book.size() < latex::LongTreeTurn::long_text; chapters += 4)
        book = latex::testing::book_shape(chapters);
    constexpr std::string_view broken[] = {"\\[ a = ", "{so ", "\\emph{wrodd ", "\\begin{proof}\n",
                                           "\\label{lem:so $x$ 1} "};
    const std::size_t body = book.find("\\begin{document}");
    for (const std::string_view inserted : broken) {
        for (const std::size_t place : {body + 2000, book.size() / 2, book.size() - 3000}) {
            std::string text = book;
            latex::spelling::ProseReader reader;
            FormulaFinder finder;
            reader.words(shared(text));
            finder.find(shared(text));
            const std::size_t at = text.find('\n', place) + 1;
            text.insert(at, inserted);
            for (int pause = 0; pause < 2; ++pause) {
                ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text)) << inserted << at;
                ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << inserted << at;
                const bool near_end = place > book.size() / 2;
                const std::size_t most = pause == 0 || near_end ? text.size() / 8 : 1;
                EXPECT_LT(reader.last_read(), most) << inserted << at;
                EXPECT_LT(finder.last_read(), most) << inserted << at;
                if (!near_end)
                    EXPECT_FALSE(finder.last_read_whole()) << inserted << at;
            }
            // Mended, the text is read in parts again.
            text.erase(at, inserted.size());
            ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text)) << inserted << at;
            ASSERT_EQ(described(finder.find(shared(text))), described(find(text))) << inserted << at;
            EXPECT_LT(finder.last_read(), text.size() / 8) << inserted << at;
            EXPECT_FALSE(finder.last_read_whole()) << inserted << at;
        }
    }
}

// Pieces left open at the book's start, middle and end, one on top of another, and its end taken away as a
// writer does, with words typed and the pieces taken out again between: after each step both readers find
// what fresh readings of the whole book find, also where the parts after a piece left open, cut as they were
// before, would read as they do alone though the whole passes over them, as after an `\iffalse` or a
// verbatim body that finds its end past them, or the document's end typed before them, or where it is gone.
TEST(FormulaFinder, ReadsABookWithPartsLeftOpenAtRandomAsFreshReadingsDo) {
    // Some seventy parts: each step reads the whole book twice afresh.
    std::string text = latex::testing::book_shape(96);
    constexpr std::string_view left_open[] = {
        "\\[ a = ",         "{so ", "\\begin{proof}\n", "\\iffalse ", "\\begin{verbatim}\n", "\\emph{wrodd ",
        "\\end{document}\n"};
    constexpr std::string_view ends[] = {"\\end{verbatim}", "\\iffalse", "\\begin{comment}"};
    constexpr std::string_view typed[] = {"wrodd ", "so $x$ ", "\n\n", "\\[ b \\] "};
    constexpr std::string_view document_end = "\\end{document}";
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    std::mt19937 random(68);
    // What is left open, newest last, to take out again.
    std::vector<std::pair<std::size_t, std::string_view>> open;
    std::optional<std::string_view> end_turned;
    for (int step = 0; step < 30; ++step) {
        const std::size_t body = text.find("\\begin{document}") + 17;
        const std::size_t end = text.rfind(end_turned ? *end_turned : document_end);
        // Near the body's start, in its middle or near its end, at a line's start.
        const std::size_t zone = random() % 3;
        const std::size_t from = zone == 0 ? body : zone == 1 ? text.size() / 3 : end - 6000;
        const std::size_t line = text.find('\n', from + random() % 4000) + 1;
        std::string done;
        switch (random() % 6) {
        case 0:
        case 1:
            if (open.size() < 3) {
                const std::string_view piece = left_open[random() % std::size(left_open)];
                text.insert(line, piece);
                // Those after it move on.
                for (auto& [at, _] : open)
                    at += at >= line ? piece.size() : 0;
                open.emplace_back(line, piece);
                done = fmt::format("left {} open at {}", piece, line);
                break;
            }
            [[fallthrough]];
        case 2:
            if (!open.empty()) {
                const auto [at, piece] = open[random() % open.size()];
                text.erase(at, piece.size());
                std::erase_if(open, [&](const auto& other) { return other.first == at; });
                for (auto& [other, _] : open)
                    other -= other > at ? piece.size() : 0;
                done = fmt::format("took {} out at {}", piece, at);
                break;
            }
            [[fallthrough]];
        case 3: {
            const std::string_view turned = end_turned ? document_end : ends[random() % std::size(ends)];
            text.replace(end, end_turned ? end_turned->size() : document_end.size(), turned);
            end_turned = end_turned ? std::nullopt : std::optional(turned);
            done = fmt::format("the document's end turned to {}", turned);
            break;
        }
        default: {
            const std::size_t at = line < end ? line : body;
            const std::string_view piece = typed[random() % std::size(typed)];
            text.insert(at, piece);
            for (auto& [other, _] : open)
                other += other >= at ? piece.size() : 0;
            done = fmt::format("typed {} at {}", piece, at);
        }
        }
        // A pause without an edit now and then.
        for (int pause = 0; pause < (step % 5 == 0 ? 2 : 1); ++pause) {
            ASSERT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text))
                << "at step " << step << ", " << done;
            ASSERT_EQ(described(finder.find(shared(text))), described(find(text)))
                << "at step " << step << ", " << done;
        }
    }
}

// A chapter file has no document's beginning, and a book may name one in a comment or a `\\verb` before its
// own: the rest, read from a part broken alone, reads as the whole file does.
TEST(FormulaFinder, ReadsAFileFromAPartBrokenAloneAsFreshReadingsDoWhereverItsDocumentBegins) {
    std::string book;
    for (int chapters = 4; book.size() < latex::LongTreeTurn::long_text; chapters += 4)
        book = latex::testing::book_shape(chapters);
    const std::size_t body = book.find("\\begin{document}\n") + 17;
    const std::string chapter = book.substr(body, book.rfind("\\end{document}") - body);
    const std::string named_before = std::string(book).insert(
        book.find("\\newcommand"), "% \\begin{document}\n\\newcommand{\\doc}{\\verb|\\begin{document}|}\n");
    for (const std::string& file : {chapter, named_before}) {
        for (const std::string_view inserted : {"so $x$ ", "{so ", "so $x "}) {
            std::string text = file;
            latex::spelling::ProseReader reader;
            FormulaFinder finder;
            ASSERT_EQ(described(finder.find(shared(text))), described(find(text)));
            reader.words(shared(text));
            const std::size_t label = text.find("\\label{lem:", text.size() / 2) + 11;
            text.insert(label, inserted);
            EXPECT_EQ(reader.words(shared(text)), latex::spelling::prose_words(text)) << inserted;
            EXPECT_EQ(described(finder.find(shared(text))), described(find(text))) << inserted;
            EXPECT_LT(finder.last_read(), text.size() * 3 / 4) << inserted;
        }
    }
}

// Typed into after a proof left open, a book's rest is read again at every pause, and what the readers keep
// of the rest of each version before would keep that whole version of the book alive.
TEST(FormulaFinder, KeepsNoEarlierVersionOfABookForTheRestFromAProofLeftOpen) {
    std::string text;
    for (int chapters = 4; text.size() < latex::LongTreeTurn::long_text; chapters += 4)
        text = latex::testing::book_shape(chapters);
    text.insert(text.find("\\section", text.size() / 3), "\\begin{proof}\n");
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    std::vector<std::weak_ptr<const std::string>> versions;
    for (int key = 0; key < 4; ++key) {
        text.insert(text.find(' ', text.size() - 4000), " wrod");
        const auto version = shared(text);
        versions.push_back(version);
        ASSERT_FALSE(reader.parts(version).words().empty());
        ASSERT_TRUE(finder.find(version));
    }
    for (std::size_t version = 0; version + 1 < versions.size(); ++version)
        EXPECT_TRUE(versions[version].expired()) << "version " << version;
}

// Typed into at many places while a part is left broken, a book has its broken part read with a window at
// each pause, and each search may be cancelled by the next key. What the readers keep of the parts that each
// version held, for when the text is mended, holds none of the earlier versions of the book alive.
TEST(FormulaFinder, KeepsNoEarlierVersionOfABookTypedIntoAtManyPlacesWithAPartBroken) {
    std::string text;
    for (int chapters = 4; text.size() < latex::LongTreeTurn::long_text; chapters += 4)
        text = latex::testing::book_shape(chapters);
    latex::spelling::ProseReader reader;
    FormulaFinder finder;
    reader.words(shared(text));
    finder.find(shared(text));
    text.insert(text.find('\n', text.size() / 3) + 1, "{so ");
    std::vector<std::weak_ptr<const std::string>> versions;
    for (int key = 0; key < 12; ++key) {
        text.insert(text.find(' ', (key + 1) * text.size() / 14), key % 3 == 0 ? " wrod{" : " wrod");
        const auto version = shared(text);
        versions.push_back(version);
        std::stop_source cancelled;
        std::jthread cancel([&] { cancelled.request_stop(); });
        (void)reader.parts(version, cancelled.get_token());
        (void)finder.find(version, cancelled.get_token());
        cancel.join();
        ASSERT_EQ(reader.words(version), latex::spelling::prose_words(text)) << key;
        ASSERT_EQ(described(finder.find(version)), described(find(text))) << key;
    }
    for (std::size_t version = 0; version + 1 < versions.size(); ++version)
        EXPECT_TRUE(versions[version].expired()) << "version " << version;
}

}  // namespace
}  // namespace quorbin::math
