#include "latex/projection/projection.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// The projection over the visual editor's own views.
namespace quorbin::latex::projection {
namespace {

constexpr std::string_view document = "\\documentclass{article}\n\\begin{document}\n\\maketitle\n\n"
                                      "Some \\textbf{bold} prose.\n\nMore prose here.\n\n"
                                      "\\bibliographystyle{plain}\n\\bibliography{refs}\n\n\\end{document}\n";

TEST(RealViews, TheBodyStartsAfterALoneTitleAndTheBibliographyIsFound) {
    Projection projection;
    std::string text(document);
    projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
    EXPECT_EQ(projection.body_start(), At{text.find("Some")});
    EXPECT_TRUE(projection.bibliography());
    EXPECT_EQ(projection.bibliography_style(), "plain");
    EXPECT_EQ(projection.preamble(), "\\documentclass{article}\n\\begin{document}\n");
}

TEST(RealViews, TypingInAWordKeepsTheOtherViews) {
    Projection projection;
    std::string text(document);
    const std::size_t more = text.find("More") + 2;
    projection.sync(1, [&] { return text; }, At{more}, At{more}, false);
    std::vector<std::shared_ptr<const ChunkView>> views;
    for (std::size_t i = 0; i < projection.chunks().size(); ++i)
        views.push_back(projection.view(i));
    text.insert(more, "x");
    const SyncResult typed = projection.sync(2, [&] { return text; }, At{more + 1}, At{more + 1}, false);
    const std::size_t edited = projection.chunk_at(At{more});
    EXPECT_EQ((std::tuple{typed.start, typed.end, typed.count}),
              (std::tuple{edited, edited + 1, std::size_t{1}}));
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i != edited)
            EXPECT_EQ(projection.view(i), views[i]) << i;
    }
    EXPECT_EQ(projection.view(edited)->leaves[0].text, "Moxre prose here.");
    // Moving into the bold word opens it; the shown text still maps back to the source.
    const std::size_t bold = text.find("bold") + 1;
    const SyncResult moved = projection.sync(2, [&] { return text; }, At{bold}, At{bold}, false);
    EXPECT_EQ(moved.remeasure, (std::vector<std::size_t>{projection.chunk_at(At{bold})}));
    const auto shown = projection.to_leaf(At{bold}, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(projection.to_source(shown->leaf, shown->offset, true), At{bold});
}

TEST(RealViews, AStructureOpenedInsideAnotherClosesWhenTheCaretLeaves) {
    // The caret on the tabular's last line shows the whole float as LaTeX; the view must know that the
    // tabular, not the float, was opened, or it would stay LaTeX after the caret has left.
    std::string text = "A.\n\n\\begin{itemize}\n\\item one\n\\begin{table}\n\\begin{tabular}{cc}\n"
                       "a & b \\\\\n\\end{tabular}\n\\caption{C}\n\\end{table}\n\\item two\n"
                       "\\end{itemize}\n\nB.\n";
    const auto float_as_source = [](const Projection& projection) {
        const auto view = projection.view(1);
        return std::ranges::any_of(view->leaves, [](const Leaf& leaf) {
            return leaf.is<leaf_role::Source>() && leaf.text.starts_with("\\begin{table}");
        });
    };
    Projection projection;
    const std::size_t on_tabular_end = text.find("\\end{tabular}") + 3;
    projection.sync(1, [&] { return text; }, At{on_tabular_end}, At{on_tabular_end}, false);
    EXPECT_TRUE(float_as_source(projection));
    projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
    EXPECT_FALSE(float_as_source(projection));
}

// A draft hidden in an `\iffalse` block, which TeX reads nothing of, shows as a comment in the paragraph
// around it, lemma and open brace and all, and the prose after its `\fi` shows as prose.
TEST(RealViews, ADraftHiddenFromTexShowsAsACommentInItsParagraph) {
    const std::string text =
        "\\documentclass{article}\n\\begin{document}\n\nBefore the draft\n"
        "\\iffalse\n\\begin{lemma} A draft {\n\n\\fi\nafter it.\n\nB.\n\n\\end{document}\n";
    Projection projection;
    projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
    const std::size_t hidden = text.find("\\iffalse");
    const std::size_t chunk = projection.chunk_at(At{hidden});
    ASSERT_EQ(projection.chunks()[chunk].span.kind, ChunkKind::Paragraph);
    EXPECT_EQ(chunk, projection.chunk_at(At{text.find("after it.")}));
    const std::size_t start = projection.chunks()[chunk].span.start.value();
    const std::size_t draft = text.find("A draft") - start;
    const std::size_t after = text.find("after it.") - start;
    bool draft_shown = false;
    bool after_shown = false;
    for (const Leaf& leaf : projection.view(chunk)->leaves) {
        for (const Segment& segment : leaf.segments) {
            const std::size_t from = segment.source.start.value();
            const std::size_t to = segment.source.end.value();
            if (from <= draft && draft < to) {
                draft_shown = segment.is_text();
                EXPECT_TRUE(segment.style.has(Style::Comment));
            }
            if (from <= after && after < to) {
                after_shown = segment.is_text();
                EXPECT_FALSE(segment.style.has(Style::Comment) || segment.style.has(Style::Source));
            }
        }
    }
    EXPECT_TRUE(draft_shown);
    EXPECT_TRUE(after_shown);
}

TEST(RealViews, TheBibliographyAfterEditsIsWhatAFreshReadingFinds) {
    // What the chunks that mention a bibliography show hangs on the preamble's declarations and on which
    // chunk ends the text, not on their bytes alone.
    struct Step {
        std::string_view old;
        std::string_view replacement;
        bool printed;
        std::optional<std::string_view> style = std::nullopt;
    };
    struct Case {
        std::string_view text;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"\\begin{document}\n\n\\bibliographystyle{plain}\n\n\\bibliography{refs}\n",
         {{"plain", "alpha", true},
          {"\\bibliography{refs}", "B", false},
          {"alpha", "plain", false},
          {"B", "\\bibliography{refs}", true}}},
        // An environment shows as LaTeX until the preamble declares it.
        {"\\begin{document}\n\n\\begin{claim}\n\\bibliography{refs}\n\\end{claim}\n",
         {{"\\begin{document}", "\\newtheorem{claim}{Claim}\n\\begin{document}", true},
          {"\\newtheorem{claim}{Claim}\n", "", false}}},
        {"\\begin{document}\n\n\\bibliographystyle{plain}\n\n\\bibliography{refs}",
         {{"refs}", "refs}\n\nA", true}, {"\n\nA", "", true}}},
        // Neither a list of items of its own nor a heading alone prints one.
        {"\\begin{document}\n\n\\begin{thebibliography}{9}\n\\bibitem{a} A.\n\\end{thebibliography}\n",
         {{"A.", "A. B.", false},
          {"{thebibliography}\n", "{thebibliography}\n\n\\bibliographystyle{alpha}\n", false, "alpha"},
          {"alpha", "plain", false, "plain"}}},
        {"\\begin{document}\n\nSee \\cite{a}.\n\n\\printbibheading\n",
         {{"\\printbibheading", "\\printbibliography", true},
          {"See", "Seen", true},
          {"\\printbibliography", "\\printbibheading", false}}},
    };
    for (const Case& test : cases) {
        std::string text(test.text);
        Projection projection;
        std::uint64_t version = 0;
        projection.sync(++version, [&] { return text; }, At{0}, At{0}, false);
        for (const Step& step : test.steps) {
            const std::size_t at = text.find(step.old);
            ASSERT_NE(at, std::string::npos) << step.old;
            text.replace(at, step.old.size(), step.replacement);
            const auto edit = [&] {
                return SourceEdit(At{at}, At{at + step.old.size()}, std::string(step.replacement));
            };
            projection.sync(++version, edit, At{at}, At{at}, false);
            Projection fresh;
            fresh.sync(1, [&] { return text; }, At{at}, At{at}, false);
            EXPECT_EQ(projection.bibliography(), step.printed) << text;
            EXPECT_EQ(fresh.bibliography(), step.printed) << text;
            EXPECT_EQ(projection.bibliography_style(), fresh.bibliography_style()) << text;
            if (step.style)
                EXPECT_EQ(projection.bibliography_style(), *step.style) << text;
        }
    }
}

// A long CRLF paragraph in which a formula begun before the end of an environment's lines closes on the line
// after them, beside formulas side by side: as TeX pairs the dollars over the whole paragraph, no chunk
// starts inside a formula, and after keys that open and close such formulas the views are those of a fresh
// reading.
TEST(RealViews, AFormulaRunningOnPastSourceLinesKeepsItsDollarsPaired) {
    constexpr std::string_view lines[] = {
        "weakly bounded by $a_1 +\r\n",
        "b^2$ so $x$$y$ then\r\n",
        "lines} too \\\\[2pt] then \\begin{x}y\r\n",
        "z\\end{x} metric \\verb|{%$| dense by $a_1 +\r\n",
        "b^2$ so metric since $c$ norm\r\n",
        "since \\begin{x}y\r\n",
        "z\\end{x} energy by $d\r\n",
        "% a remark with { and $\r\n",
        "e$ follows the sequence\r\n",
    };
    std::string text = "\\documentclass{article}\r\n\\begin{document}\r\n";
    for (int round = 0; round < 60; ++round) {
        for (const std::string_view line : lines)
            text += line;
    }
    text += "\r\n\\end{document}\r\n";
    // Where TeX reads mathematics: from an opening dollar to its closing one, outside comments and `\verb`.
    const auto in_formula = [](std::string_view source) {
        std::vector<bool> inside(source.size() + 1, false);
        bool open = false;
        for (std::size_t at = 0; at < source.size(); ++at) {
            if (source.substr(at).starts_with("\\verb|")) {
                at = source.find('|', at + 6);
            } else if (source[at] == '%') {
                at = source.find('\n', at);
            } else if (source[at] == '$') {
                open = !open;
            } else if (source.substr(at).starts_with("\r\n\r\n")) {
                open = false;
            }
            inside[at + 1] = open;
        }
        return inside;
    };
    Projection projection;
    std::uint64_t version = 0;
    std::size_t caret = 0;
    const auto check = [&](std::string_view step) {
        const std::vector<bool> inside = in_formula(text);
        for (const Chunk& chunk : projection.chunks())
            ASSERT_FALSE(inside[chunk.span.start.value()])
                << step << ": chunk at " << chunk.span.start.value();
        Projection fresh;
        fresh.sync(1, [&] { return text; }, At{caret}, At{caret}, false);
        ASSERT_EQ(projection.chunks().size(), fresh.chunks().size()) << step;
        for (std::size_t i = 0; i < fresh.chunks().size(); ++i) {
            ASSERT_TRUE(projection.chunks()[i].span.same_as(fresh.chunks()[i].span))
                << step << ": chunk " << i;
            const auto kept = projection.view(i);
            const auto afresh = fresh.view(i);
            ASSERT_EQ(kept->leaves.size(), afresh->leaves.size()) << step << ": chunk " << i;
            for (std::size_t leaf = 0; leaf < afresh->leaves.size(); ++leaf) {
                EXPECT_EQ(kept->leaves[leaf].text, afresh->leaves[leaf].text) << step << ": chunk " << i;
                EXPECT_EQ(kept->leaves[leaf].segments, afresh->leaves[leaf].segments)
                    << step << ": chunk " << i;
            }
        }
    };
    projection.sync(++version, [&] { return text; }, At{0}, At{0}, false);
    ASSERT_NO_FATAL_FAILURE(check("first"));
    // Some of the source lines stand apart from the prose around them, as the formulas leave them.
    EXPECT_TRUE(std::ranges::any_of(projection.chunks(),
                                    [](const Chunk& chunk) { return chunk.span.kind == ChunkKind::Raw; }));
    // A dollar typed before a formula that runs on, then taken away, and one typed after it, then closed.
    const auto key = [&](std::size_t at, std::size_t removed, std::string_view typed) {
        text.replace(at, removed, typed);
        const auto edit = [&] { return SourceEdit(At{at}, At{at + removed}, std::string(typed)); };
        caret = at + typed.size();
        projection.sync(++version, edit, At{caret}, At{caret}, false);
    };
    for (const std::string_view mark : {"dense ", "energy ", "so metric "}) {
        const std::size_t at = text.find(mark, text.size() / 3) + mark.size();
        key(at, 0, "$");
        ASSERT_NO_FATAL_FAILURE(check(fmt::format("$ before {}", mark)));
        key(at, 1, "");
        ASSERT_NO_FATAL_FAILURE(check(fmt::format("$ taken from {}", mark)));
        key(at, 0, "$q");
        ASSERT_NO_FATAL_FAILURE(check(fmt::format("$q at {}", mark)));
        key(at + 2, 0, "$");
        ASSERT_NO_FATAL_FAILURE(check(fmt::format("$q$ at {}", mark)));
    }
}

}  // namespace
}  // namespace quorbin::latex::projection

namespace quorbin::latex::projection {
namespace {

// TeX sets one space for a run of blanks, and for a blank at a line's end and the line break after it, as
// deleting whole lines of a paragraph leaves them; a comment keeps its line break, and typewriter text its
// blanks.
TEST(RealViews, ABlankBeforeALineBreakShowsAsOneSpace) {
    struct Case {
        std::string_view body;
        std::string_view shown;
    } cases[] = {
        {"One two \nthree \r\n  four.", "One two three four."},
        {"One \\emph{two} \nthree.", "One two three."},
        {"One\nthree.", "One three."},
        {"One % c \nthree.", "One % c \nthree."},
        {"One \\texttt{two \nthree}.", "One two  three."},
        {"One  two \t three  \\emph{four}.", "One two three four."},
        {"One two  \nthree \t\r\nfour.", "One two three four."},
        {"One \\texttt{two  three}.", "One two  three."},
        {"One  % c  \nthree.", "One % c  \nthree."},
    };
    for (const auto& [body, shown] : cases) {
        const std::string text =
            fmt::format("\\documentclass{{article}}\n\\begin{{document}}\n{}\n\n\\end{{document}}\n", body);
        Projection projection;
        projection.sync(1, [&] { return text; }, At{0}, At{0}, false);
        const std::size_t chunk = projection.chunk_at(At{text.find("One")});
        EXPECT_EQ(projection.view(chunk)->leaves[0].text, shown) << body;
        // The caret after the blank and the one at the next line's start stand at one place, before its first
        // letter.
        const std::size_t blank = text.find(" \n");
        if (blank == std::string::npos || shown.contains('%') || shown.contains("  "))
            continue;
        const auto after = projection.to_leaf(At{blank + 1}, true);
        const auto next = projection.to_leaf(At{text.find('\n', blank) + 1}, true);
        ASSERT_TRUE(after && next) << body;
        EXPECT_EQ(after->offset, next->offset) << body;
        EXPECT_EQ(projection.view(chunk)->leaves[0].text.substr(after->offset.value(), 1), "t") << body;
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
