#include "../latex/book_shape.h"
#include "latex/prose/prose_words.h"
#include "latex/syntax/parse.h"
#include "math/equation.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::math {
namespace {

std::shared_ptr<const std::string> shared(const std::string& text) {
    return std::make_shared<const std::string>(text);
}

/// Each picture as its line and its source, for comparing.
std::vector<std::string> described(const std::optional<std::vector<Equation>>& equations) {
    EXPECT_TRUE(equations);
    std::vector<std::string> described;
    for (const Equation& equation : equations.value_or(std::vector<Equation>{}))
        described.push_back(std::to_string(equation.line) + ": " + equation.source);
    return described;
}

/// A book long enough that the rest of it from an environment left open is not kept from one reading to
/// the next.
std::string long_book() {
    std::string book;
    for (int chapters = 4; book.size() < latex::LongTreeTurn::long_text; chapters += 4)
        book = latex::testing::book_shape(chapters);
    return book;
}

// A formula's environment begun and not yet ended, as an align while its end is still to be typed, has the
// grammar read all the rest of a book within it. The parts after it are read within it too, each alone: both
// readers find what fresh readings find, a key after it reads about the part typed into, and a pause reads
// nothing again, where the rest of the book from it was read at each pause. Ended far below, the book reads
// as fresh readings read it again. So too where it is typed inside a lemma, a proof or an item, whose ends
// the grammar then reads within it. A part far below that then reads otherwise within it has the book read
// from there on, within it.
TEST(FormulaLeftOpen, ReadsTheRestOfABookInPartsWithinAFormulaLeftOpenAsFreshReadingsDo) {
    const std::string book = long_book();
    const struct {
        std::string_view begun;
        /// Typed before this, on a line of prose, as one types it there, rather than on a line of its own.
        std::string_view before = {};
        /// Whether that is inside a lemma, a proof or an item.
        bool inside = false;
    } cases[] = {
        {"\\begin{align}\n"},
        {"\\begin{equation*}\n"},
        {"\\begin{gather} a \\\\\n"},
        {"\\begin{align}", ".\n\\section"},
        {"\\begin{align}", "\n\\begin{enumerate}", true},
        {"\\begin{align}", "\n\\[ \\int_0^1", true},
        {"\\begin{align}", "\n\\item $|f_n|", true},
    };
    for (const auto& [begun, before, inside] : cases) {
        std::string text = book;
        latex::spelling::ProseReader reader;
        FormulaFinder finder;
        const auto read = [&](std::string_view step) {
            const auto version = shared(text);
            {
                const auto a = reader.words(version);
                const auto b = latex::spelling::prose_words(text);
                if (a != b) {
                    size_t i = 0;
                    while (i < a.size() && i < b.size() && a[i] == b[i])
                        ++i;
                    fmt::print("SCRATCH {} {} sizes {} {} at {}: ours {} fresh {}\n", begun, step, a.size(),
                               b.size(), i,
                               i < a.size() ? fmt::format("{}..{} {:?}", a[i].start, a[i].end,
                                                          text.substr(a[i].start, 40))
                                            : "-",
                               i < b.size() ? fmt::format("{}..{} {:?}", b[i].start, b[i].end,
                                                          text.substr(b[i].start, 40))
                                            : "-");
                    fmt::print("SCRATCH lemma-ish near: {:?}\n", text.substr(text.find("lemmso") - 200, 400));
                }
            }
            ASSERT_EQ(reader.words(version), latex::spelling::prose_words(text)) << begun << step;
            ASSERT_EQ(described(finder.find(version)), described(find(text))) << begun << step;
        };
        read("before");
        const std::size_t open = !before.empty()
                                     ? text.find(before, text.size() / 10)
                                     : text.find('\n', text.find("\\section", text.size() / 10)) + 1;
        text.insert(open, begun);
        read("begun");
        for (const std::size_t at : {open + 40, text.size() / 2, text.size() - 600}) {
            text.insert(text.find(' ', at), " wrod $x$");
            read("a key");
            EXPECT_LT(reader.last_read(), text.size() / 16) << begun << before << at;
            EXPECT_LT(finder.last_read(), text.size() / 16) << begun << before << at;
            read("a pause");
            EXPECT_EQ(reader.last_read(), 0U) << begun << before << at;
            EXPECT_EQ(finder.last_read(), 0U) << begun << before << at;
        }
        // A lemma's name typed into far below, its end mirrored: that part reads with an error within the
        // environment, and all from it on is read within it, not all from the part that begins it. Begun
        // inside a lemma, the environment is not one that the chunks find left open, and all from its part
        // is read.
        const std::size_t lemma = text.find("\\begin{lemma}", text.size() * 3 / 4);
        const std::size_t lemma_end = text.find("\\end{lemma}", lemma);
        text.replace(lemma_end, 11, "\\end{lemmso $x$ a}");
        text.replace(lemma, 13, "\\begin{lemmso $x$ a}");
        read("a lemma's name broken far below");
        if (!inside) {
            EXPECT_LT(reader.last_read(), text.size() / 2) << begun << before;
            EXPECT_LT(finder.last_read(), text.size() / 2) << begun << before;
        }
        read("a pause");
        const std::size_t name = begun.find('{') + 1;
        text.insert(text.find("\n\n", text.size() / 3) + 1,
                    fmt::format("\\end{{{}}}\n", begun.substr(name, begun.find('}') - name)));
        read("ended far below");
    }
}

// A book with an align typed near its top and left open, at the end of a line of prose or inside a lemma and
// an item of its list, its parts after it read within it. Random edits bring what may change how they read:
// the align's end typed far below, a lemma's or a list's end or an item, a display, an `equation*` or a
// verbatim begun and ended, a proof, a group or a formula left open, blank lines and comments. After each,
// both readers find what fresh readings find. QUORBIN_RANDOM_SEED runs that seed alone.
TEST(FormulaLeftOpen, ReadsABookWithAnAlignLeftOpenAsFreshReadingsDoAfterRandomEdits) {
    constexpr std::string_view pieces[] = {" wrod",
                                           "$x$ ",
                                           "$",
                                           "{",
                                           "}",
                                           "\n\n",
                                           "% ",
                                           "\\[",
                                           "\\]\n",
                                           "\\begin{align}\n",
                                           "\\end{align}\n",
                                           "\\begin{equation*}\n",
                                           "\\end{equation*}\n",
                                           "\\begin{verbatim}\n",
                                           "\\end{verbatim}\n",
                                           "\\begin{proof}\n",
                                           "\\end{proof}\n",
                                           "\\end{prof}\n",
                                           "\\begin{lemma}\n",
                                           "\\end{lemma}\n",
                                           "\\item ",
                                           "\\end{enumerate}\n"};
    // Typed at the end of a line of prose, and inside a lemma and an item of the list in it.
    std::vector<std::string> books;
    for (const std::string_view before : {" holds.\n", "\n\\begin{enumerate}", "\n\\item $|f_n|"}) {
        std::string book = long_book();
        book.insert(book.find(before, 4000) + (before.starts_with(' ') ? 6 : 0), "\\begin{align}");
        books.push_back(std::move(book));
    }
    const char* seed_asked = std::getenv("QUORBIN_RANDOM_SEED");
    const std::vector<unsigned> seeds =
        seed_asked ? std::vector<unsigned>{static_cast<unsigned>(std::atoll(seed_asked))}
                   : std::vector<unsigned>{5};
    for (const unsigned seed : seeds) {
        for (const std::string& book : books) {
            std::string text = book;
            std::mt19937 random(seed);
            latex::spelling::ProseReader reader;
            FormulaFinder finder;
            std::vector<std::string> undone;
            std::size_t place = random() % text.size();
            for (int step = 0; step < 24; ++step) {
                std::string done;
                if (random() % 8 == 0 && !undone.empty()) {
                    text = std::move(undone.back());
                    undone.pop_back();
                    done = "undo";
                } else {
                    // A few keys at one place, at a line's start now and then, and then at another.
                    if (step % 3 == 0)
                        place = random() % text.size();
                    latex::testing::RandomEdit edit = latex::testing::random_edit(random, text, pieces, 4);
                    edit.at = std::min<std::size_t>(place + random() % 40, text.size());
                    if (random() % 2 == 0)
                        edit.at = text.find('\n', edit.at) == std::string::npos
                                      ? text.size()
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
}

}  // namespace
}  // namespace quorbin::math
