#include "latex/projection/chunk.h"
#include "math/equation.h"

#include <gmock/gmock.h>

#include <memory>
#include <random>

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
}

TEST(FormulaFinder, FindsWhatASearchOfTheWholeTextFindsAfterRandomEdits) {
    // Whole pieces, and pieces that break the structure until the next step takes them out again.
    const std::string_view whole[] = {"word\n", "\n",        "\\section{Title}\n",
                                      "$x$\n",  "% \\[ a\n", "\\begin{align}\na &= b\n\\end{align}\n"};
    const std::string_view broken[] = {"$", "{", "}", "\\[", "\\]", "\\begin{equation}", "\\end{proof}"};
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

}  // namespace
}  // namespace quorbin::math
