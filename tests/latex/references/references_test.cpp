/*
 * Checks how file names in LaTeX commands are rewritten when a file or folder moves. Most tests go
 * through plan, which turns a text, its folders and a move into edits; check hands these to apply
 * and compares the whole rewritten text. The final tests read the \graphicspath folders, which
 * steer where a bare image name is looked up.
 */
#include "latex/references/references.h"

#include <gtest/gtest.h>

namespace quorbin::latex::references {
namespace {

struct Case {
    std::string_view text;
    Move move;
    std::string_view expected;
    // The folder that relative names start from, then the graphics folders; most rows need
    // neither.
    Folders folders = {};
};

void check(std::initializer_list<Case> cases) {
    for (const auto& [text, move, expected, folders] : cases)
        EXPECT_EQ(references::apply(text, plan(text, folders, move)), expected) << text;
}

TEST(References, FollowAMoveInTheAuthorsStyle) {
    const Move chapters{"ch", "parts", {"ch/intro.tex"}};
    const Folders figs{"", {"../outside/", "figs/"}};
    // An extension is added only where the move changes it: fig becomes fig.jpg, but p becomes q.
    // With the graphics folder figs/, p means figs/p.pdf. Moved to figs/old/p.pdf it is still
    // reached through figs/, as old/p, while img/p.pdf has to be named from the base folder.
    check({
        {R"(\include{ch/intro} \input{ch/intro.tex})", chapters,
         R"(\include{parts/intro} \input{parts/intro.tex})"},
        {R"(\subfile{./ch/intro} \input{ch/./intro})", chapters,
         R"(\subfile{./parts/intro} \input{parts/intro})"},
        {R"(\input{../ch/intro})", chapters, R"(\input{../parts/intro})", {"paper"}},
        {R"(\input{./a})", {"paper/a.tex", "a.tex", {"paper/a.tex"}}, R"(\input{../a})", {"paper"}},
        {R"(\includegraphics*[width=3cm]{a/p})",
         {"a", "b", {"a/p.png"}},
         R"(\includegraphics*[width=3cm]{b/p})"},
        {R"(\includegraphics{fig})", {"fig.png", "fig.jpg", {"fig.png"}}, R"(\includegraphics{fig.jpg})"},
        {R"(\includegraphics{p})", {"p.png", "q.png", {"p.pdf", "p.png"}}, R"(\includegraphics{q})"},
        {R"(\includegraphics{p})",
         {"figs/p.pdf", "figs/old/p.pdf", {"figs/p.pdf"}},
         R"(\includegraphics{old/p})",
         figs},
        {R"(\includegraphics{p})",
         {"figs/p.pdf", "img/p.pdf", {"figs/p.pdf"}},
         R"(\includegraphics{img/p})",
         figs},
        {R"(\addbibresource{a,b.bib})", {"a,b.bib", "c.bib", {"a,b.bib"}}, R"(\addbibresource{c.bib})"},
        {R"(\includeonly{ch/intro, Kapitel 3/m})",
         {"Kapitel 3", "Kapitel 3b", {"ch/intro.tex", "Kapitel 3/m.tex"}},
         R"(\includeonly{ch/intro, Kapitel 3b/m})"},
        // One name a line, with comments between, and CR LF line ends: the comment's name stays as written.
        {"\\includeonly{%\r\n  ch/intro,\r\n  ch/teil, % ch/teil\r\n}",
         {"ch/teil.tex", "ch/grundlagen.tex", {"ch/teil.tex"}},
         "\\includeonly{%\r\n  ch/intro,\r\n  ch/grundlagen, % ch/teil\r\n}"},
        {"\\addbibresource{%\n  a.bib}", {"a.bib", "c.bib", {"a.bib"}}, "\\addbibresource{%\n  c.bib}"},
    });
}

TEST(References, LeaveAloneWhatDoesNotMeanAMovedFile) {
    // ch.tex and chart.png share only their first letters with the folder ch, so matching a bare
    // prefix would rename them wrongly.
    const Move move{"ch", "parts", {"ch.tex", "ch/a.tex", "ch/#1.tex", "chart.png", "logo.png"}};
    // \input{a} stays although ch/a.tex is listed, since graphics folders serve images only; ch/#1
    // stays because #1 is a macro parameter.
    for (auto text :
         {R"(\input{ch})", R"(\includegraphics{logo})", R"(\includegraphics{chart.png})", R"(\input{a})",
          R"(\input{ch/#1})", R"(\input{/ch/a})", R"(\input{../ch/a})", R"(% \input{ch/a})",
          "\\input{ch/\na}", "\\includeonly{b % ,ch/a\n}", R"(\ref{ch/a})", R"(\input{})"})
        EXPECT_TRUE(plan(text, {"", {"ch/"}}, move).empty()) << text;

    EXPECT_EQ(retarget("p", FileKind::Image, {"", {"figs"}}, {"figs/p.png", "p.png", {"figs/p.png"}}),
              std::nullopt);
}

TEST(References, PlanOneEditForEachNameWithItsLine) {
    auto edits = plan(
        "\\input{old/a}\r\r\n\\input{b}\n\\bibliography{refs, old/more ,}\n\\includeonly{%\n old/a,\n old/b}",
        {}, {"old", "new", {"old/a.tex", "old/b.tex", "b.tex", "refs.bib", "old/more.bib"}});
    EXPECT_EQ(edits, (std::vector<Edit>{{"old/a", "new/a", 1, {7, 12}},
                                        {"old/more", "new/more", 3, {46, 54}},
                                        {"old/a", "new/a", 5, {74, 79}},
                                        {"old/b", "new/b", 6, {82, 87}}}));
}

TEST(References, ReadTheFirstGraphicsPath) {
    using Names = std::vector<std::string>;
    // Reading skips the commented-out command and ends with the first real one, so d/ is not
    // added.
    EXPECT_EQ(
        graphics_folders("%\\graphicspath{{no/}}\n\\graphicspath {{a/} {../b c/}}{x}\\graphicspath{{d/}}"),
        (Names{"a/", "../b c/"}));
    // A line break before plain letters, a folder without its own braces, an unclosed group, and
    // no command at all.
    for (auto text : {R"(\\graphicspath{{a/}})", R"(\graphicspath{a/})", R"(\graphicspath{{a/)", "{{a/}}"})
        EXPECT_EQ(graphics_folders(text), Names()) << text;
}

TEST(References, ReadTheGraphicsPathOfThePreambleOnly) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(preamble_graphics_folders("\\graphicspath{{a/}}\n\\begin{document}\\graphicspath{{b/}}"),
              Names{"a/"});
    EXPECT_EQ(preamble_graphics_folders("\\begin{document}\\graphicspath{{b/}}"), Names());
    // A chapter has no preamble of its own, whatever it sets.
    EXPECT_EQ(preamble_graphics_folders("\\graphicspath{{a/}}\n\\section{A}"), Names());
}

}  // namespace
}  // namespace quorbin::latex::references
