#include "redraw_fixture.h"

namespace quorbin::application::visual {
namespace {

using namespace redraw_testing;

TEST_F(VisualRedraw, AKeyInALongProofConvertsAndComparesOnlyTheBlocksThatItsViewBuiltAgain) {
    // Seven blocks and no blank line, as a book's proofs are: prose, a display, an align, a list, and a
    // reference at its end.
    open_paper(testing::article("\\begin{proof}\n"
                                "By \\ref{sec:a} the claim -- for all $n$ -- follows, since\n"
                                "\\[ \\int_0^1 f_n \\, dx \\le 1. \\]\n"
                                "We \\emph{expand} $f_n$ as\n"
                                "\\begin{align}\n  u &= v + 1 \\\\\n  w &= \\frac{u}{2}\n\\end{align}\n"
                                "and split the cases: % two of them\n"
                                "\\begin{enumerate}\n\\item $u$ is small,\n\\item $w$ is large.\n"
                                "\\end{enumerate}\n"
                                "Each case gives $u \\neq w$ by Lemma~\\ref{lem:a}.\n"
                                "\\end{proof}"));
    caret_at("lem:a}.", 6);
    answered();
    ASSERT_EQ(std::get<rows::item::Callout>(caret_row().items.front()).body.size(), 7U);
    same_as_fresh("opened");

    // Typed after the reference at its end, and typed again there: the second key converts and compares the
    // last paragraph alone, as the first did once the caret had come to it.
    type("a");
    same_as_fresh("the first key");
    std::size_t drawn_before = drawn();
    std::size_t compared_before = compared();
    type("b");
    EXPECT_NE(value().find("lem:a}ab."), std::string::npos);
    EXPECT_EQ(caret_row().converted, 1U);
    EXPECT_EQ(compared() - compared_before, 1U);
    EXPECT_EQ(drawn() - drawn_before, 1U);
    same_as_fresh("typed at the end");

    // In the first line, every block after the key has moved, and is taken all the same.
    caret_at("the claim", 4);
    redraw();
    type("y");
    same_as_fresh("typed at the start");
    compared_before = compared();
    type("z");
    EXPECT_EQ(caret_row().converted, 1U);
    // The first paragraph runs in after the title, and is drawn as it comes.
    EXPECT_EQ(compared() - compared_before, 0U);
    same_as_fresh("typed again at the start");

    // In the align, and in the list, whose blocks follow a paragraph that the caret has left. A formula
    // that TeX answers builds the row again whole, as a row that waits for it: TeX answers only later.
    hold_answers();
    for (const std::string_view place : {"v + 1", "$w$ is"}) {
        caret_at(place, 2);
        redraw();
        type("q");
        same_as_fresh(place);
        compared_before = compared();
        type("r");
        EXPECT_EQ(caret_row().converted, 1U) << place;
        EXPECT_EQ(compared() - compared_before, 1U) << place;
        same_as_fresh(place);
    }

    answer = true;
    answered();
    same_as_fresh("answered");

    // Undone and done again, the rows are those of the text as it stands.
    for (int i = 0; i < 3; ++i) {
        undo();
        redraw();
        same_as_fresh("undone");
    }
    act([](editor::VisualEditor& self, Context& window) { self.history(false, window); });
    redraw();
    same_as_fresh("done again");
    caret_at("is small", 3);
    redraw();
    same_as_fresh("moved into the list");
}

TEST_F(VisualRedraw, AKeyInAFormulaOfAProofDrawsAgainOnlyTheBlocksThatItChanged) {
    open_proof();
    ASSERT_TRUE(editor->row_cache->blocks_drawn(caret_chunk()));
    const auto before = placed_leaves();
    ASSERT_GT(before.size(), 5u);
    const std::size_t first = drawn();
    // Its four steps, the align and the closing paragraph; the lead runs in after the title.
    EXPECT_GE(first, 6u);

    // TeX answers the formula that the key makes only once the test lets it.
    hold_answers();
    type("x");
    EXPECT_NE(value().find("v + wx"), std::string::npos);
    // The align's block alone, with the preview under it, which is of the formula as it is now: the proof's
    // paragraphs are taken as they were, and still tell the editor where their text lies.
    EXPECT_EQ(drawn() - first, 1u);
    EXPECT_TRUE(shows("Typesetting preview\u2026"));
    EXPECT_EQ(placed_leaves(), before);
    // TeX's answer draws that block again, and nothing else.
    answer = true;
    answered();
    EXPECT_EQ(drawn() - first, 2u);
    EXPECT_TRUE(shows("No TeX here"));

    // A key in a paragraph draws that paragraph again.
    caret_at("Step 3", 5);
    redraw();
    const std::size_t moved = drawn();
    type("y");
    EXPECT_NE(value().find("Step y3"), std::string::npos);
    EXPECT_EQ(drawn() - moved, 1u);
    EXPECT_EQ(placed_leaves().size(), before.size());
}

TEST_F(VisualRedraw, AFrameThatChangesNothingInTheCaretsRowTakesItAgainAndItsBlocksStayForTheNextKey) {
    open_proof();
    const auto before = placed_leaves();
    const std::size_t first = drawn();
    const std::size_t looked = compared();
    // Frames that draw the editor again and change nothing in the row, as a preview's new picture does.
    for (int frame = 0; frame < 3; ++frame) {
        act([](editor::VisualEditor& self, Context&) { self.notify(); });
        EXPECT_EQ(compared(), looked) << frame;
        EXPECT_EQ(drawn(), first) << frame;
        EXPECT_EQ(placed_leaves(), before) << frame;
    }
    // The next key still draws the align's block alone.
    hold_answers();
    type("x");
    EXPECT_NE(value().find("v + wx"), std::string::npos);
    EXPECT_EQ(drawn() - first, 1u);
    EXPECT_EQ(placed_leaves(), before);
    same_as_fresh("after the key");
    answer = true;
    answered();
    EXPECT_EQ(drawn() - first, 2u);
    // Drawn again from scratch, as when the window is, the row and its blocks are taken as they were.
    redraw();
    redraw();
    EXPECT_EQ(drawn() - first, 2u);
    EXPECT_EQ(placed_leaves(), before);
}

TEST_F(VisualRedraw, TheFrameJustAfterAKeyCopiesTheCaretsRowAsTheKeyDrewIt) {
    open_proof();
    Window& window = Window::of(context());
    window.inspected = true;
    const auto before = placed_leaves();
    const auto unchanged_frame = [&] {
        act([](editor::VisualEditor& self, Context&) { self.notify(); });
        return window.shown.drawn_afresh.size();
    };
    // What a frame that changes nothing draws afresh once the row has been copied: the editor's own views.
    (void)unchanged_frame();
    const std::size_t around = unchanged_frame();
    for (int key = 0; key < 2; ++key) {
        hold_answers();
        const std::size_t first = drawn();
        type("x");
        // The frame just after the key, as the preview's new picture draws it, takes the row and the block
        // that the key drew as the key's frame drew them, and draws none of the row's views again.
        EXPECT_EQ(unchanged_frame(), around) << key;
        EXPECT_EQ(drawn() - first, 1u) << key;
        EXPECT_EQ(placed_leaves(), before) << key;
        same_as_fresh("after the key");
        answer = true;
        answered();
    }
    EXPECT_NE(value().find("v + wxx"), std::string::npos);
}

TEST_F(VisualRedraw, ATableScrolledSidewaysInTheCaretsRowKeepsItsPlaceThroughKeysAndTheFramesAfterThem) {
    std::string table = "\\begin{tabular}{" + std::string(24, 'l') + "}\nFirst";
    for (int column = 2; column < 24; ++column)
        table += fmt::format(" & Mid{}", column);
    table += " & Last \\\\\n\\end{tabular}\n";
    open_paper(testing::article("Before the table.\n\n" + table + "\nAfter the table.\n"));
    // The caret put in the last cell takes the table with it, and the table scrolled to its end by hand
    // still shows it.
    caret_at("Last", 2);
    redraw();
    const auto last = find_text("Mid23");
    ASSERT_TRUE(last);
    ASSERT_FALSE(find_text("First")) << "the table did not follow the caret";
    for (int step = 0; step < 60; ++step)
        scroll(last->center(), ScrollDelta::pixels(-100, 0));
    redraw();
    ASSERT_TRUE(find_text("Mid23"));
    ASSERT_FALSE(find_text("First"));

    // Each key draws the row anew; the frames after it copy that drawing, or draw the row's view again alone.
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"a key", [&] { type("y"); }},
        {"the frame just after it",
         [&] { act([](editor::VisualEditor& self, Context&) { self.notify(); }); }},
        {"the caret's blink", [&] { advance(std::chrono::milliseconds(700)); }},
        {"a key taken back", [&] { press("backspace"); }},
        {"undone", [&] { undo(); }},
        {"scrolled a little back",
         [&] { scroll(find_text("Mid23").value().center(), ScrollDelta::pixels(40, 0)); }},
        {"another key", [&] { type("z"); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        settle();
        EXPECT_TRUE(find_text("Mid23"));
        EXPECT_FALSE(find_text("First"));
    }
    EXPECT_NE(value().find("Layzst"), std::string::npos);
}

TEST_F(VisualRedraw, TheFrameAfterEachKeyInALongParagraphShowsWhatAFrameMadeAfreshShows) {
    // A paragraph of a book: formulas on most lines, references, citations, emphasis and comments, and no
    // blank line.
    static constexpr std::string_view lines[] = {
        "Let $f \\in L^{2}(\\Omega)$ and suppose that \\(g\\) is bounded, see Lemma~\\ref{lem:a}.",
        "By \\cite{key1, key2} the map $x \\mapsto x^2$ is \\emph{continuous} on $[0, 1]$. % why?",
        "Hence $\\abs{x - y} \\le \\epsilon$ for all $x, y$ with \\emph{small} distance,",
        "since the estimate \\eqref{eq:main} holds; compare \\cite{key3}.",
    };
    const std::string_view pieces[] = {"x",         " ", "$y^2$", "$", "\\ref{lem:a}", "\\cite{key1}",
                                       "\\emph{a}", "{", "}",     "%", "% a comment",  "\\alpha"};
    for (const std::string_view eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol.size() == 1 ? "LF" : "CRLF");
        editor = {};
        std::string paper = fmt::format("\\documentclass{{article}}{0}\\begin{{document}}{0}{0}", eol);
        for (int i = 0; i < 32; ++i)
            paper += fmt::format("{}{}", lines[i % std::size(lines)], eol);
        paper += fmt::format("{0}\\end{{document}}{0}", eol);
        open_paper(paper);
        caret_at("the estimate", 4);
        answered();
        std::mt19937 random(static_cast<std::uint32_t>(52 * eol.size()));
        for (int n = 0; n < 40; ++n) {
            const std::string now = value();
            const std::size_t first = now.find("Let $f");
            const std::size_t last = now.find(fmt::format("{0}{0}\\end{{document}}", eol));
            ASSERT_LT(first, last);
            auto edit = latex::testing::random_edit(random, std::string_view(now).substr(first, last - first),
                                                    pieces, 6);
            // Never between the two bytes of a line end.
            const auto outside_line_end = [&](std::size_t at) {
                return now[first + at] == '\n' && at > 0 ? at + 1 : at;
            };
            const std::size_t end = outside_line_end(edit.at + edit.removed);
            edit.at = outside_line_end(edit.at);
            edit.removed = std::max(end, edit.at) - edit.at;
            std::string told = fmt::format("edit {}: {} bytes at {} gave way to '{}'", n, edit.removed,
                                           first + edit.at, edit.inserted);
            if (n % 7 == 6) {
                told += fmt::format("edit {}: undone", n);
                undo();
            } else {
                make(edit, first);
            }
            // Every fifth key, built afresh too.
            drawn_again_alike(told, n % 5 == 4);
            if (HasFailure())
                return;
        }
        // The text keeps its line ends.
        if (eol.size() == 2)
            EXPECT_EQ(std::ranges::count(value(), '\n'), std::ranges::count(value(), '\r'));
    }
}

TEST_F(VisualRedraw, AFormulaThatTeXAnswersWhileTheCaretIsInItsRowIsDrawnAsAnswered) {
    open_proof();
    caret_at("Step 3", 5);
    answered();
    ASSERT_FALSE(shows("Rendering\u2026"));

    // TeX is asked again for the align, and answers only once the test lets it, while the caret stays in a
    // paragraph of the proof, whose other blocks are taken as they were: the align's must show each answer.
    hold_answers();
    editor->assets.update([&](Assets& assets) {
        assets.blocked.reset();
        assets.drawn.clear();
        ++assets.generation;
    });
    redraw();
    EXPECT_TRUE(shows("Rendering\u2026"));
    answer = true;
    answered();
    EXPECT_FALSE(shows("Rendering\u2026"));
}

TEST_F(VisualRedraw, AFormulaThatTeXAnswersBuildsAgainOnlyTheBlocksOfTheCaretsRowThatWaitedForIt) {
    open_proof();
    hold_answers();
    type("x");
    ASSERT_EQ(caret_row().converted, 1U);
    ASSERT_FALSE(caret_row().waiting.empty());
    // The align's preview alone waits for its picture: the answer converts and compares its block alone.
    std::size_t compared_before = compared();
    answer = true;
    answered();
    EXPECT_TRUE(shows("No TeX here"));
    EXPECT_EQ(caret_row().converted, 1U);
    EXPECT_EQ(compared() - compared_before, 1U);
    same_as_fresh("the align's preview answered");

    // A formula typed in a paragraph, then a key in the align: the answers build those two blocks again.
    hold_answers();
    caret_at("Step 3", 5);
    redraw();
    type("$y$");
    caret_at("v + w", 5);
    redraw();
    type("z");
    same_as_fresh("typed with the answers held");
    const auto body = [&] { return std::get<rows::item::Callout>(caret_row().items.front()); };
    const rows::item::Callout held = body();
    ASSERT_EQ(held.waits.size(), held.body.size());
    std::vector<std::size_t> waiting;
    for (std::size_t j = 0; j < held.waits.size(); ++j) {
        if (!held.waits[j].empty())
            waiting.push_back(j);
    }
    ASSERT_EQ(waiting.size(), 2U);
    // The answers may come in more than one run: whatever the runs, the blocks that waited for none of them
    // are taken as they were, and those two are built again.
    compared_before = compared();
    answer = true;
    answered();
    const rows::item::Callout answered_body = body();
    ASSERT_EQ(answered_body.stamps.size(), held.stamps.size());
    for (std::size_t j = 0; j < held.stamps.size(); ++j)
        EXPECT_EQ(answered_body.stamps[j] == held.stamps[j], std::ranges::find(waiting, j) == waiting.end())
            << "block " << j;
    EXPECT_LE(compared() - compared_before, 2U);
    same_as_fresh("both answered");
    EXPECT_TRUE(caret_row().waiting.empty());
}

TEST_F(VisualRedraw, ChainedRandomEditsInALongProofShowWhatAFreshBuildShowsAsTeXAnswers) {
    // The proof of a book: prose with formulas on every line, a display, an align, a list and references,
    // and no blank line.
    const std::string proof =
        "\\begin{proof}\n"
        "By \\ref{sec:a} the claim -- for all $n$ -- follows, since\n"
        "\\[ \\int_0^1 f_n \\, dx \\le 1. \\]\n"
        "We \\emph{expand} $f_n$ as $g_n + h$ and\n"
        "\\begin{align}\n  u &= v + 1 \\label{eq:u} \\\\\n  w &= \\frac{u}{2}\n\\end{align}\n"
        "and split the cases: % two of them\n"
        "\\begin{enumerate}\n\\item $u$ is small,\n\\item $w$ is large.\n"
        "\\end{enumerate}\n"
        "Each case gives $u \\neq w$ by Lemma~\\ref{lem:a}.\n"
        "\\end{proof}";
    open_paper(testing::article(proof));
    caret_at("v + 1", 5);
    answered();
    const std::string_view pieces[] = {"x",  " ",        "$y^2$", "\\alpha",    "+ 1", "\\\\\n  t &= 0",
                                       "\n", "\\ref{b}", "}",     "\\[ z \\]\n"};
    std::mt19937 random(36);
    for (int n = 0; n < 60; ++n) {
        if (n % 4 == 0)
            hold_answers();
        // Within the proof, between its \begin and its \end lines.
        const std::string now = value();
        const std::size_t first = now.find("\\begin{proof}\n") + 14;
        const std::size_t last = now.rfind("\\end{proof}");
        ASSERT_LT(first, last);
        auto edit =
            latex::testing::random_edit(random, std::string_view(now).substr(first, last - first), pieces, 6);
        // Now and then in the align's first row, whose picture then waits for TeX's answer.
        if (const std::size_t row = now.find("u &= ", first); n % 4 == 2 && row < last)
            edit = {row + 5 - first, 0, "x"};
        const std::string told = fmt::format("edit {}: {} bytes at {} gave way to '{}'", n, edit.removed,
                                             first + edit.at, edit.inserted);
        make(edit, first);
        redraw();
        same_as_fresh(told);
        if (n % 4 == 3) {
            answer = true;
            answered();
            same_as_fresh(told + ", answered");
            // What TeX answered is drawn, and nothing shows as still waiting for it.
            EXPECT_FALSE(shows("Rendering\u2026")) << told;
            EXPECT_FALSE(shows("Typesetting preview\u2026")) << told;
        }
        if (HasFatalFailure())
            return;
    }
}

TEST_F(VisualRedraw, KeysInALongParagraphDrawWhatAFrameMadeAfreshDraws) {
    // A paragraph of a book, with formulas in most lines, references, citations, emphasis, comments and no
    // blank line, in LF and in CR LF. TeX answers every formula but those that name \broken, with a picture
    // as wide as its source.
    static constexpr std::string_view lines[] = {
        "Let $f \\in L^{2}(\\Omega)$ and suppose that \\(g\\) is bounded, see Lemma~\\ref{lem:a}.",
        "By \\cite{key1, key2} the map $x \\mapsto x^2$ is \\emph{continuous} on $[0, 1]$. % why?",
        "Hence $\\abs{x - y} \\le \\epsilon$ for all $x, y$ with \\textbf{\\emph{small}} distance,",
        "since the estimate \\eqref{eq:main} holds; compare \\cite{key3} and $\\broken x$.",
    };
    const std::string_view pieces[] = {"w",     "m ",  " and",         "$y^2$",        "$",
                                       "{",     "}",   "\\ref{lem:a}", "\\cite{key1}", "\\emph{new}",
                                       "% c\n", "\\(", "x\\)"};
    for (const std::string_view eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol.size() == 1 ? "LF" : "CR LF");
        std::string body;
        for (int i = 0; i < 16; ++i)
            body += fmt::format("{}{}", lines[i % std::size(lines)], eol);
        editor = {};
        open_paper(fmt::format(
            "\\documentclass{{article}}{0}\\begin{{document}}{0}{1}{0}\\end{{document}}{0}", eol, body));
        editor->assets.update([](Assets& assets) {
            assets.typesetter = [](const Path&, std::string_view, std::span<const math::Equation> equations,
                                   float, std::stop_token) -> Result<std::vector<math::Typeset>> {
                std::vector<math::Typeset> pages;
                for (const auto& equation : equations) {
                    const auto width = static_cast<std::uint32_t>(equation.source.size());
                    math::Typeset page{
                        {std::vector<std::uint8_t>(width * 4, 0), width, 1}, {0.5F}, std::nullopt};
                    if (equation.source.find("\\broken") != std::string::npos)
                        page.error = math::PageError{"Undefined control sequence.", 1};
                    pages.push_back(std::move(page));
                }
                return pages;
            };
        });
        caret_at("continuous", 4);
        answered();
        std::mt19937 random(52);
        for (int n = 0; n < 90; ++n) {
            const std::string now = value();
            const std::size_t first = now.find("\\begin{document}") + 16 + eol.size();
            const std::size_t last = now.rfind("\\end{document}");
            ASSERT_LT(first, last);
            std::string told = fmt::format("key {}", n);
            if (n % 9 == 4) {
                undo();
                told += ": undo";
            } else {
                const auto edit = latex::testing::random_edit(
                    random, std::string_view(now).substr(first, last - first), pieces, 12);
                told += fmt::format(": {} bytes at {} gave way to '{}'", edit.removed, first + edit.at,
                                    edit.inserted);
                make(edit, first);
            }
            redraw();
            same_as_fresh(told);
            // Every few keys, once TeX has answered the formulas typed in, what the window shows is what a
            // frame that draws the rows afresh shows; between those, each key's frame takes the paragraph's
            // blocks from the keys before it.
            if (n % 3 == 2) {
                answered();
                same_as_fresh(told + ", answered");
                const auto caret = editor->caret_bounds();
                const auto kept = testing::pixels_of(window().delegate.presented_scene());
                editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
                redraw();
                EXPECT_EQ(editor->caret_bounds(), caret) << told;
                EXPECT_TRUE(kept == testing::pixels_of(window().delegate.presented_scene())) << told;
            }
            if (HasFatalFailure())
                return;
        }
        // What is saved keeps the file's line ends.
        const std::string saved = value();
        if (eol.size() == 2) {
            for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1))
                EXPECT_EQ(saved[at - 1], '\r') << at;
        }
        EXPECT_EQ(editor->projection.source(), saved);
    }
}

}  // namespace
}  // namespace quorbin::application::visual
