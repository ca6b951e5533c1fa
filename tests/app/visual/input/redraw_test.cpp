#include "../../../latex/book_shape.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/rows.h"
#include "app/visual/tips/tips.h"
#include "editor_fixture.h"
#include "latex/editing/blocks.h"
#include "latex/editing/format.h"
#include "latex/editing/inline_commands.h"
#include "latex/editing/line_commands.h"
#include "latex/editing/lists.h"
#include "latex/projection/offset.h"
#include "latex/rules/commands.h"
#include "latex/rules/edit.h"
#include "platform/window/window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace quorbin::application::visual {
namespace {

using latex::projection::At;
using latex::projection::leaf_key;

class VisualRedraw : public testing::EditorFixture {
protected:
    ~VisualRedraw() override { answer = true; }

    /// A proof of a few paragraphs with an align among them, as a book has them, and the caret after the
    /// first row's formula, once TeX has answered for every formula.
    void open_proof() {
        std::string proof = "\\begin{proof}\nBy the lemma, $a_0 = b$.\n";
        for (int i = 1; i <= 4; ++i)
            proof += "\nStep " + std::to_string(i) + ", where $x_" + std::to_string(i) + "$ is bounded.\n";
        proof += "\\begin{align}\n  u &= v + w \\\\\n  v &= w\n\\end{align}\n";
        proof += "\nSo the claim $u = 2w$ holds.\n\\end{proof}";
        open_paper(testing::article(proof));
        caret_at("v + w", 5);
        answered();
    }
    /// Makes `edit` of the text from `first` on as one types it: selects what it takes away, then types what
    /// it puts in, or presses Backspace where it puts in nothing.
    void make(const latex::testing::RandomEdit& edit, std::size_t first) {
        select(first + edit.at, first + edit.at + edit.removed);
        if (edit.inserted.empty())
            press("backspace");
        else
            type(edit.inserted);
    }
    /// Waits until TeX has answered every formula asked for, and draws what it answered.
    void answered() {
        ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
        redraw();
    }
    /// From now on TeX answers, failing, only once `answer` is set.
    void hold_answers() {
        answer = false;
        editor->assets.update([&](Assets& assets) {
            assets.typesetter = [&](const Path&, std::string_view, std::span<const math::Equation>, float,
                                    std::stop_token) -> Result<std::vector<math::Typeset>> {
                while (!answer)
                    std::this_thread::yield();
                return fail("No TeX here");
            };
        });
    }
    latex::projection::ChunkId caret_chunk() const {
        return editor->projection.chunks()[editor->projection.chunk_at(At{selection().start})].id;
    }
    /// The blocks of the caret's row that were laid out and painted anew since the caret came into it.
    std::size_t drawn() const { return editor->row_cache->blocks_drawn(caret_chunk()).value_or(0); }
    /// The leaves of the caret's chunk that the last frame laid out.
    std::vector<std::uint32_t> placed_leaves() const {
        const auto id = caret_chunk();
        const auto view = editor->projection.view(*editor->projection.index_of(id));
        std::vector<std::uint32_t> placed;
        for (std::uint32_t leaf = 0; leaf < view->leaves.size(); ++leaf) {
            if (editor->geometry.find(leaf_key(id, leaf)))
                placed.push_back(leaf);
        }
        return placed;
    }

    /// The built row of the caret's chunk, and what it counted.
    const rows::Built& caret_row() const { return *editor->row_cache->find(caret_chunk())->built; }
    std::size_t compared() const { return editor->row_cache->blocks_compared(caret_chunk()).value_or(0); }
    /// Fails where the frame just after a key, which takes the caret's row as the key drew it (as a formula's
    /// preview or the caret's blink draws it), differs from the next one in its caret, its leaves or its
    /// pixels; that one with every row built afresh when `afresh`.
    void drawn_again_alike(std::string_view told, bool afresh) {
        act([](editor::VisualEditor& self, Context&) { self.notify(); });
        const auto caret = editor->caret_bounds();
        const auto leaves = laid_out();
        const auto row = *editor->projection.index_of(caret_chunk());
        const auto height = editor->rows.bounds_for_item(row).value().size.height;
        const auto kept = testing::pixels_of(window().delegate.presented_scene());
        if (afresh)
            editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        EXPECT_EQ(editor->caret_bounds(), caret) << told;
        if (afresh)
            same_leaves(told, leaves, laid_out());
        else
            EXPECT_EQ(editor->geometry.leaves().size(), leaves.size()) << told;
        EXPECT_EQ(editor->rows.bounds_for_item(row).value().size.height, height)
            << told << ": the row's height";
        EXPECT_TRUE(kept == testing::pixels_of(window().delegate.presented_scene())) << told;
    }
    /// Where the last frame laid out each leaf.
    std::map<latex::projection::LeafKey, Bounds> laid_out() const {
        std::map<latex::projection::LeafKey, Bounds> all;
        for (const auto& [leaf, geometry] : editor->geometry.leaves())
            all.emplace(leaf, geometry.bounds());
        return all;
    }
    /// Fails where `drawn`, the leaves of a drawing that may have built only the items of a long list about
    /// the view, and `all`, those of one built whole, differ in view, or where one of `drawn` lies elsewhere.
    void same_leaves(std::string_view told, const std::map<latex::projection::LeafKey, Bounds>& drawn,
                     const std::map<latex::projection::LeafKey, Bounds>& all) const {
        const Bounds view = editor->rows.viewport_bounds();
        const auto in_view = [&](const std::map<latex::projection::LeafKey, Bounds>& leaves) {
            std::map<latex::projection::LeafKey, Bounds> shown;
            for (const auto& [leaf, bounds] : leaves) {
                if (view.intersects(bounds))
                    shown.emplace(leaf, bounds);
            }
            return shown;
        };
        EXPECT_EQ(in_view(drawn), in_view(all)) << told << ": the leaves in view";
        std::size_t elsewhere = 0;
        for (const auto& [leaf, bounds] : drawn) {
            const auto found = all.find(leaf);
            elsewhere += found == all.end() || !(found->second == bounds) ? 1 : 0;
        }
        EXPECT_EQ(elsewhere, 0U) << told << ": leaves laid out elsewhere";
    }
    /// Fails where the caret's row differs from one built afresh from its view.
    void same_as_fresh(std::string_view told) {
        const auto index = *editor->projection.index_of(caret_chunk());
        const rows::Built fresh = editor->assets.update(
            [&](Assets& assets) { return rows::build(editor->projection, index, assets, *editor->palette); });
        const rows::Built& kept = caret_row();
        ASSERT_EQ(kept.items.size(), fresh.items.size()) << told;
        for (std::size_t i = 0; i < fresh.items.size(); ++i) {
            const auto* our_block = std::get_if<rows::item::Block>(&kept.items[i]);
            const auto* their_block = std::get_if<rows::item::Block>(&fresh.items[i]);
            ASSERT_EQ(our_block != nullptr, their_block != nullptr) << told;
            if (our_block)
                EXPECT_TRUE(our_block->node == their_block->node) << told << ": item " << i;
            const auto* ours = std::get_if<rows::item::Callout>(&kept.items[i]);
            const auto* theirs = std::get_if<rows::item::Callout>(&fresh.items[i]);
            ASSERT_EQ(ours != nullptr, theirs != nullptr) << told;
            if (!ours)
                continue;
            EXPECT_EQ(ours->title, theirs->title) << told;
            EXPECT_EQ(ours->header, theirs->header) << told;
            ASSERT_EQ(ours->body.size(), theirs->body.size()) << told;
            for (std::size_t j = 0; j < theirs->body.size(); ++j)
                EXPECT_TRUE(ours->body[j] == theirs->body[j]) << told << ": block " << j;
        }
        EXPECT_EQ(kept.foreground, fresh.foreground) << told;
        EXPECT_EQ(kept.has_table, fresh.has_table) << told;
        EXPECT_EQ(kept.mode, fresh.mode) << told;
    }

    /// Keys in a list of a book, flat and nested, with lines that end in `eol`: items with formulas,
    /// references and emphasis, one with a label of its own, and a list three deep inside one of them. A
    /// letter typed in an item draws that item's paragraph again alone, inside the list's last drawing; one
    /// that carries the item onto another line draws the list anew; and every frame after a key, random,
    /// Enter, Backspace joining two items or undo, shows what a frame made afresh shows.
    void keys_in_a_long_list(std::string_view eol) {
        std::string list = fmt::format("\\begin{{enumerate}}{}", eol);
        for (int i = 0; i < 14; ++i) {
            list +=
                fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$, see \\ref{{lem:a}}.{1}", i, eol);
            if (i == 4)
                list += fmt::format("\\item[(b)] The \\emph{{labelled}} case.{}", eol);
            if (i == 7)
                list += fmt::format("\\begin{{itemize}}{0}\\item Inner $a$ one.{0}\\item Inner two{0}"
                                    "\\begin{{enumerate}}{0}\\item Deep $b^2$ here.{0}\\item Deeper.{0}"
                                    "\\end{{enumerate}}{0}\\end{{itemize}}{0}",
                                    eol);
        }
        list += "\\end{enumerate}";
        open_paper(
            fmt::format("\\documentclass{{article}}{0}\\begin{{document}}{0}Before the list.{0}{0}{1}{0}{0}"
                        "After the list.{0}\\end{{document}}{0}",
                        eol, list));
        caret_at("Case 3 holds", 5);
        answered();
        const auto items_drawn = [&] { return editor->row_cache->item_blocks_drawn(caret_chunk()); };
        ASSERT_TRUE(items_drawn());
        Window& drawing = Window::of(context());
        drawing.inspected = true;

        const auto letters_in = [&](std::string_view anchor, std::string_view told) {
            caret_at(anchor, 3);
            redraw();
            type("q");
            const std::size_t before = items_drawn().value_or(0);
            const std::size_t lists = drawn();
            // What a frame that changes nothing draws afresh: the editor's own views.
            act([](editor::VisualEditor& self, Context&) { self.notify(); });
            const std::size_t around = drawing.shown.drawn_afresh.size();
            type("w");
            EXPECT_EQ(items_drawn().value_or(0) - before, 1U) << told;
            EXPECT_EQ(drawn(), lists) << told << ": the list is taken again around the item";
            EXPECT_EQ(drawing.shown.drawn_afresh.size(), around + 1) << told << ": the item's view alone";
            EXPECT_NE(value().find("qw"), std::string::npos) << told;
        };
        letters_in("Case 3 holds", "a flat item");
        letters_in("Deep $b^2", "an item three deep");
        letters_in("labelled", "an item with its own label");
        // The build that the items were drawn from once the caret has left one, whose word is then
        // underlined, is let go of at the keys after: a drawing taken again holds the build it was taken for.
        caret_at("Case 9 holds", 3);
        redraw();
        const std::weak_ptr<const rows::Built> left = editor->row_cache->find(caret_chunk())->built;
        letters_in("Case 9 holds", "an item after the one left");
        EXPECT_TRUE(wait_until([&] { return left.expired(); }));

        // The key's own frame is held to one drawn afresh, which begins the count of blocks drawn again.
        caret_at("Case 2 holds", 4);
        redraw();
        bool carried = false;
        for (int key = 0; key < 120 && !carried; ++key) {
            const std::string told = fmt::format("letter {} typed at the end of a line", key);
            const std::size_t lists = drawn();
            const std::size_t items = items_drawn().value_or(0);
            type(key % 5 == 4 ? " " : "m");
            carried = drawn() > lists;
            // Found taller before it is drawn, not drawn where it stood and then again.
            EXPECT_EQ(items_drawn().value_or(0) - items, 1U) << told;
            const auto caret = editor->caret_bounds();
            const auto shown = testing::pixels_of(window().delegate.presented_scene());
            editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
            redraw();
            EXPECT_EQ(editor->caret_bounds(), caret) << told;
            ASSERT_TRUE(shown == testing::pixels_of(window().delegate.presented_scene())) << told;
        }
        EXPECT_TRUE(carried) << "no letter carried the item onto another line";

        const std::string_view pieces[] = {"x",       " ",  "$y^2$",        "$",          "\\emph{a}", "}",
                                           "\\item ", "\n", "\\ref{lem:a}", "\\item[c] ", "% c\n"};
        std::mt19937 random(static_cast<std::uint32_t>(58 * eol.size()));
        for (int n = 0; n < 36; ++n) {
            const std::string now = value();
            const std::size_t first = now.find("\\begin{enumerate}") + 17 + eol.size();
            const std::size_t last = now.rfind("\\end{enumerate}");
            ASSERT_LT(first, last);
            std::vector<std::size_t> items;
            for (std::size_t at = now.find("\\item", first); at < last; at = now.find("\\item", at + 1))
                items.push_back(at);
            ASSERT_FALSE(items.empty());
            const std::size_t item = items[random() % items.size()];
            std::string told;
            if (n % 6 == 1) {
                const std::size_t end = now.find_first_of("\r\n", item);
                told = fmt::format("edit {}: Enter at the end of the item at {}", n, item);
                select(end, end);
                redraw();
                press("enter");
                type("New $z$ item");
            } else if (n % 6 == 3) {
                // After the marker and its label: Backspace there joins the item to the one above.
                std::size_t text = item + 5;
                if (now[text] == '[')
                    text = now.find(']', text) + 1;
                while (now[text] == ' ')
                    ++text;
                told += fmt::format("edit {}: Backspace at the start of the item at {}", n, item);
                select(text, text);
                redraw();
                press("backspace");
            } else if (n % 6 == 5) {
                told += fmt::format("edit {}: undone", n);
                undo();
            } else {
                auto edit = latex::testing::random_edit(
                    random, std::string_view(now).substr(first, last - first), pieces, 6);
                // Never between the two bytes of a line end.
                const auto outside_line_end = [&](std::size_t at) {
                    return now[first + at] == '\n' && at > 0 && now[first + at - 1] == '\r' ? at + 1 : at;
                };
                const std::size_t end = outside_line_end(edit.at + edit.removed);
                edit.at = outside_line_end(edit.at);
                edit.removed = std::max(end, edit.at) - edit.at;
                told = fmt::format("edit {}: {} bytes at {} gave way to '{}'", n, edit.removed,
                                   first + edit.at, edit.inserted);
                make(edit, first);
            }
            // Drawn afresh, its items' last drawings forgotten.
            drawn_again_alike(told, true);
            if (HasFailure())
                return;
        }
        if (eol.size() == 2)
            EXPECT_EQ(std::ranges::count(value(), '\n'), std::ranges::count(value(), '\r'));
    }

    std::atomic<bool> answer{true};
};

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

TEST_F(VisualRedraw, KeysInALongListDrawAgainTheItemsTheyChangeAndShowWhatAFrameMadeAfreshShows) {
    keys_in_a_long_list("\n");
}

TEST_F(VisualRedraw, KeysInALongListOfCrLfLinesDrawAgainTheItemsTheyChange) {
    keys_in_a_long_list("\r\n");
}

TEST_F(VisualRedraw, AKeyAfterAFrameThatDrewOnlyWhatLiesAroundTheEditorDrawsItsItemAlone) {
    // The editor under a label that a frame draws again on its own, as a save draws the header: that frame
    // copies the editor's drawing whole, and the rows inside it hear nothing of it.
    std::string list = "\\begin{itemize}\n";
    for (int i = 0; i < 30; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{itemize}";
    text = testing::article("Before the list.\n\n" + list + "\n\nAfter the list.");
    int saves = 0;
    const auto label = make_entity<test::FunctionView>(
        [&saves](Context&) -> Element { return div().child(fmt::format("Saved {} times", saves)); });
    show_in_root([&](Context& context) -> Element {
        if (!editor) {
            source = tamsi::base::input::make_editor(context, {"latex", text});
            editor = make_entity<editor::VisualEditor>(source, untypeset_pictures());
        }
        return div()
            .size_full()
            .flex()
            .flex_col()
            .child(cached(label, Style().w_full().h(24_px).layout))
            .child(cached(editor, Style().flex_1().w_full().layout));
    });
    update([&](Context& window) {
        editor.update([&](editor::VisualEditor& self) {
            self.file_opened(true, editor::SyncReason::Fresh);
            self.focus.focus(window);
        });
    });
    redraw();
    caret_at("Case 12 holds", 5);
    answered();
    const auto items_drawn = [&] { return editor->row_cache->item_blocks_drawn(caret_chunk()).value_or(0); };
    // The list itself, drawn anew, would take its items' drawings again one by one in order: the count of the
    // items drawn would not tell it.
    const auto lists_drawn = [&] { return editor->row_cache->blocks_drawn(caret_chunk()).value_or(0); };
    type("q");
    // Label frames between the keys break the run of frames that took the row whole, again and again: the
    // items that no key changed were last drawn before the run.
    for (const int frames_around : {0, 1, 2, 2, 1}) {
        SCOPED_TRACE(fmt::format("{} frames drew the label alone before the key", frames_around));
        for (int frame = 0; frame < frames_around; ++frame) {
            update([&](Context&) {
                ++saves;
                label.notify();
            });
        }
        const std::size_t items_before = items_drawn();
        const std::size_t lists_before = lists_drawn();
        type("w");
        EXPECT_EQ(items_drawn() - items_before, 1U);
        EXPECT_EQ(lists_drawn() - lists_before, 0U);
    }
    EXPECT_TRUE(shows("Saved 6 times"));
    EXPECT_NE(value().find("Case qwwwww12 holds"), std::string::npos);
}

/// Random Enters, joins, undos and redos in a long list, from a seed: QUORBIN_RANDOM_SEED runs that one in
/// place of those a test run takes.
class VisualRedrawOfAList : public VisualRedraw, public ::testing::WithParamInterface<std::uint32_t> {};

std::vector<std::uint32_t> list_seeds() {
    if (const char* seed = std::getenv("QUORBIN_RANDOM_SEED"))
        return {static_cast<std::uint32_t>(std::atoll(seed))};
    // Keys of these once went otherwise: 3 made two items alike, the second of which, after an Enter above
    // them, took the drawing of its place where the item after it needed that one, and every later item was
    // drawn anew; 5 made an Enter near the foot of the view; 7 joined an item of a number wider than the
    // marker's least room, whose text the frame of the key laid out wider than the item and the frame after
    // it, drawing the item's view on its own, to its width; 26 drew again on its own an item whose line came
    // within a pixel of its box's fractional width, at the width that box snapped to, and kept on one line
    // what the tree broke onto two.
    return {61, 3, 5, 7, 26};
}

INSTANTIATE_TEST_SUITE_P(Seeds, VisualRedrawOfAList, ::testing::ValuesIn(list_seeds()));

TEST_P(VisualRedrawOfAList, AnEnterOrAJoinInALongListTakesTheItemsAfterItAsDrawnAndFindsThemWhereTheyStand) {
    // The items after an Enter that makes an item, a Backspace that joins two, or the undo or redo of either
    // draw what the items before them drew, with their leaves one place on or back: they are taken as they
    // were drawn, and the caret, a click, the pointer over a reference, a selection and the wheel find them
    // where they stand now.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 36; ++i) {
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$, see \\ref{{sec:a}}.\n", i);
        if (i == 18)
            list += "\\begin{itemize}\n\\item Inner $a$ one.\n\\item Inner two.\n\\end{itemize}\n";
    }
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\n\\section{A}\\label{sec:a}\nAfter."));
    caret_at("Case 3 holds", 5);
    answered();
    const auto items_drawn = [&] { return editor->row_cache->item_blocks_drawn(caret_chunk()).value_or(0); };
    const auto redo = [&] {
        act([](editor::VisualEditor& self, Context& window) { self.history(false, window); });
    };
    std::mt19937 random(GetParam());
    for (int n = 0; n < 30; ++n) {
        const std::string now = value();
        const std::size_t last = now.rfind("\\end{enumerate}");
        std::vector<std::size_t> items;
        for (std::size_t at = now.find("\\item"); at < last; at = now.find("\\item", at + 1))
            items.push_back(at);
        std::erase_if(items, [&](std::size_t at) { return now.compare(at, 10, "\\item Case") != 0; });
        // Among the first half, so that many items follow.
        const std::size_t item = items[1 + random() % (items.size() / 2)];
        const std::size_t text = item + 6;
        std::string told = fmt::format("seed {}, ", GetParam());
        std::optional<std::size_t> place;
        std::function<void()> key;
        // Letters typed after the key, each of which draws its item again.
        std::size_t typed = 0;
        switch (n % 5) {
        case 0:
            place = text + random() % (now.find('$', text) - text);
            told += fmt::format("edit {}: Enter at {} in the item at {}", n, *place, item);
            key = [&] { press("enter"); };
            break;
        case 1:
            place = text;
            told += fmt::format("edit {}: Backspace at the start of the item at {}", n, item);
            key = [&] { press("backspace"); };
            break;
        case 2:
            place = now.find('\n', item);
            told += fmt::format("edit {}: Enter at the end of the item at {}, and a word", n, item);
            key = [&] {
                press("enter");
                type("New");
            };
            typed = 3;
            break;
        case 3:
            told += fmt::format("edit {}: undone", n);
            key = [&] { undo(); };
            break;
        default:
            told += fmt::format("edit {}: done again", n);
            key = redo;
            break;
        }
        if (place) {
            select(*place, *place);
            redraw();
        }
        const std::size_t before = items_drawn();
        key();
        settle();
        // Every step changes the text: a Backspace at the start of an item's text joins it to the one above,
        // that after the inner list too.
        ASSERT_NE(value(), now) << told;
        // The items about the edit alone are drawn anew, not the ten and more after it: the one or two that
        // it changes, makes or takes, and the one typed in once for each letter.
        EXPECT_LE(items_drawn() - before, 2 + typed) << told;

        // The item after the edit, against a frame drawn afresh: where its text and its reference stand, what
        // a click there and the pointer over the reference find; or, at every other edit, how a selection
        // over it and the wheel show it.
        const std::string edited = value();
        const std::size_t caret = selection().start;
        const std::size_t case_at = edited.find("Case", edited.find("\\item", caret + 1));
        ASSERT_NE(case_at, std::string::npos) << told;
        const std::size_t ref = edited.find("\\ref", case_at);
        const auto afresh = [&] {
            editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
            redraw();
        };
        // An edit near the foot of the view leaves the item after it below: the wheel brings it up.
        const Bounds view = editor->rows.viewport_bounds();
        const auto below = editor->caret_place(edited.find('.', ref), false);
        ASSERT_TRUE(below) << told;
        const float under = below->first.y + 40 - view.bottom();
        if (under > 0) {
            scroll(view.center(), ScrollDelta::pixels(0, -under));
            redraw();
        }
        if (n % 2 == 0) {
            const auto places = [&] {
                return std::tuple(editor->caret_place(case_at + 2, false), editor->caret_place(ref, true),
                                  editor->caret_place(edited.find('.', ref), false));
            };
            const auto [word, chip_start, chip_end] = places();
            ASSERT_TRUE(word && chip_start && chip_end) << told;
            // And where every leaf lies.
            const auto bounds = [&] {
                std::map<latex::projection::LeafKey, Bounds> all;
                for (const auto& [leaf, geometry] : editor->geometry.leaves())
                    all.emplace(leaf, geometry.bounds());
                return all;
            };
            const auto leaves = bounds();
            const Point chip{(chip_start->first.x + chip_end->first.x) / 2, chip_start->first.y + 5};
            move_mouse(chip);
            const auto pointed = editor->tips->pointer.key;
            EXPECT_TRUE(pointed) << told;
            const Point on_word = word->first + Point{1, 5};
            ASSERT_TRUE(editor->rows.viewport_bounds().contains(on_word)) << told;
            click(on_word);
            EXPECT_EQ(selection().start, case_at + 2) << told << ": clicked";
            select(caret, caret);
            afresh();
            const auto [fresh_word, fresh_start, fresh_end] = places();
            ASSERT_TRUE(fresh_word && fresh_start && fresh_end) << told;
            EXPECT_EQ(word->first, fresh_word->first) << told;
            EXPECT_EQ(chip_start->first, fresh_start->first) << told;
            EXPECT_TRUE(leaves == bounds()) << told << ": where the leaves lie";
            move_mouse(on_word);
            move_mouse(chip);
            EXPECT_EQ(editor->tips->pointer.key, pointed) << told << ": the pointer over the reference";
        } else {
            select(case_at, ref);
            redraw();
            const auto selected = testing::pixels_of(window().delegate.presented_scene());
            afresh();
            EXPECT_TRUE(selected == testing::pixels_of(window().delegate.presented_scene()))
                << told << ": selected";
            select(caret, caret);
            redraw();
            const auto place = editor->caret_place(case_at, false);
            ASSERT_TRUE(place) << told;
            scroll(place->first, ScrollDelta::pixels(0, -120));
            redraw();
            const auto scrolled = testing::pixels_of(window().delegate.presented_scene());
            afresh();
            EXPECT_TRUE(scrolled == testing::pixels_of(window().delegate.presented_scene()))
                << told << ": scrolled";
            scroll(place->first, ScrollDelta::pixels(0, 120));
        }
        if (under > 0)
            scroll(view.center(), ScrollDelta::pixels(0, under));
        select(caret, caret);
        drawn_again_alike(told, false);
        if (HasFailure())
            return;
    }
}

TEST_F(VisualRedraw, AListOfHundredsOfItemsBuildsThoseAboutTheViewAndShowsWhatABuildOfAllShows) {
    // At a key, the caret's row builds only the items of a long list within a page or so of the view and of
    // the caret, and of any item it cannot take as last drawn: each run of the others stands as one box of
    // their heights. The view, the caret and the row's height are those of the row built whole, after an
    // Enter, a join, an undo and a letter, after the wheel takes the view far down, and as the caret steps
    // down across the edge of what was built.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 300; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\nAfter the list."));
    caret_at("Case 150 holds", 5);
    answered();
    const auto all_leaves = [&] {
        return editor->projection.view(*editor->projection.index_of(caret_chunk()))->leaves.size();
    };
    // Two keys that draw the list anew: the first draws the items in views of their own, the second learns
    // which are as drawn. A letter draws its item again inside the list's drawing as it was.
    const auto warm = [&] {
        press("enter");
        settle();
        press("backspace");
        settle();
    };
    const auto built_in_part = [&](std::string_view told) {
        EXPECT_LT(placed_leaves().size(), all_leaves() / 2) << told << ": built whole";
    };
    const std::vector<std::pair<std::string, std::function<void()>>> keys = {
        {"enter", [&] { press("enter"); }},
        {"backspace", [&] { press("backspace"); }},
        {"enter, undone",
         [&] {
             press("enter");
             settle();
             undo();
         }},
        {"a letter", [&] { type("w"); }},
        // As a search's hit far down selects it: the caret goes where no frame laid it out.
        {"a hit far down", [&] { select("Case 290 holds"); }},
    };
    for (const auto& [told, key] : keys) {
        warm();
        built_in_part(told + ", before");
        key();
        settle();
        built_in_part(told);
        drawn_again_alike(told, true);
    }
    EXPECT_NE(value().find("Case w150 holds"), std::string::npos);

    // The wheel far down, the caret left where it was: what comes into view is built as it comes.
    caret_at("Case 160 holds", 2);
    warm();
    const Bounds view = editor->rows.viewport_bounds();
    // Whether the list's text shows in each quarter of the view.
    const auto blank = [&] {
        const auto leaves = laid_out();
        for (int quarter = 0; quarter < 4; ++quarter) {
            const Bounds part{{view.left(), view.top() + view.height() * static_cast<float>(quarter) / 4},
                              {view.width(), view.height() / 4}};
            if (std::ranges::none_of(leaves, [&](const auto& leaf) {
                    return latex::projection::chunk_of(leaf.first) == caret_chunk() &&
                           part.intersects(leaf.second);
                }))
                return true;
        }
        return false;
    };
    const std::size_t caret = selection().start;
    for (int step = 0; step < 30; ++step) {
        scroll(view.center(), ScrollDelta::pixels(0, -150));
        settle();
        ASSERT_FALSE(blank()) << "step " << step << ": a blank in view";
    }
    EXPECT_EQ(selection().start, caret);
    EXPECT_FALSE(editor->rows.viewport_bounds().contains(editor->caret_bounds().value().origin));
    built_in_part("scrolled");
    drawn_again_alike("scrolled", true);

    // Down from the caret, out of view after the wheel, line by line across the edge of what was built: the
    // caret keeps its column.
    warm();
    for (int n = 1; n <= 50; ++n) {
        press("down");
        settle();
        const std::string told = fmt::format("down {}", n);
        EXPECT_EQ(selection().start, value().find(fmt::format("Case {} holds", 160 + n)) + 2) << told;
        ASSERT_FALSE(blank()) << told << ": a blank in view";
    }
    built_in_part("down");
    drawn_again_alike("down", true);
}

TEST_F(VisualRedraw, ALongListWhoseLinesFallBetweenPixelsStandsAsABuildOfAllSetsItOnceTheCaretComesBack) {
    // At this text size an item's lines fall between pixels, so the pixels an item covers depend on where
    // it stands. The items that stand unbuilt keep the heights they were laid out at: once the caret has
    // gone far down and comes back up into items that stood so, the list stands where a build of all of it
    // sets it, not a pixel lower.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 300; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\nAfter the list."));
    act([](editor::VisualEditor& self, Context&) { self.set_text_size(16); });
    // Each formula a picture taller than the text, which stands on the line's baseline a fraction of a
    // pixel above the picture's foot.
    editor->assets.update([&](Assets& assets) {
        assets.typesetter = [](const Path&, std::string_view, std::span<const math::Equation> equations,
                               float, std::stop_token) -> Result<std::vector<math::Typeset>> {
            std::vector<math::Typeset> pages;
            for (const auto& equation : equations) {
                const auto width = static_cast<std::uint32_t>(equation.source.size());
                constexpr std::uint32_t height = 30;
                pages.push_back(
                    {{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height},
                     {},
                     std::nullopt});
            }
            return pages;
        };
        assets.blocked.reset();
        assets.drawn.clear();
        ++assets.generation;
    });
    caret_at("Case 150 holds", 5);
    answered();
    const auto keys = [&](std::string_view key, int count) {
        for (int n = 0; n < count; ++n) {
            press(key);
            settle();
        }
    };
    keys("enter", 1);
    type("xyz");
    settle();
    undo();
    undo();
    settle();
    drawn_again_alike("undone", true);
    keys("down", 40);
    keys("pagedown", 5);
    const Bounds view = editor->rows.viewport_bounds();
    for (int step = 0; step < 10; ++step) {
        scroll(view.center(), ScrollDelta::pixels(0, -150));
        settle();
    }
    click(view.center());
    type("q");
    settle();
    drawn_again_alike("a letter far down", true);
    keys("up", 30);
    drawn_again_alike("back up", true);
}

TEST_F(VisualRedraw, FormulasThatTeXAnswersInOtherItemsOfALongListAreDrawnAsAnsweredWhileTheCaretTypes) {
    // At a key, the items of a long list that kept their stamps are taken as drawn without comparing their
    // nodes: those whose formulas TeX answered meanwhile are items built anew, drawn again with the pictures,
    // which are low enough for each to keep its height and be drawn where it stood.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 100; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article(list));
    caret_at("Case 50 holds", 5);
    answered();
    answer = false;
    editor->assets.update([&](Assets& assets) {
        assets.typesetter = [&](const Path&, std::string_view, std::span<const math::Equation> equations,
                                float, std::stop_token) -> Result<std::vector<math::Typeset>> {
            while (!answer)
                std::this_thread::yield();
            std::vector<math::Typeset> pages;
            for (const auto& equation : equations) {
                const auto width = static_cast<std::uint32_t>(equation.source.size());
                constexpr std::uint32_t height = 8;
                pages.push_back(
                    {{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height},
                     {},
                     std::nullopt});
            }
            return pages;
        };
        assets.blocked.reset();
        assets.drawn.clear();
        ++assets.generation;
    });
    redraw();
    // Two keys, after which the list's drawing is taken with the item typed in drawn again inside it.
    type("w");
    settle();
    type("v");
    settle();
    answer = true;
    answered();
    type("u");
    settle();
    drawn_again_alike("answered", true);
}

TEST_F(VisualRedraw, AnEnterOrAJoinInAListLongerThanTheViewLaysOutAgainNoneOfTheItemsOutOfView) {
    // The items after an Enter or a join stand a line lower or higher and show what they showed: those out
    // of view, which painted nothing and paint nothing, are copied where they stand now, and tell where their
    // leaves lie there as a frame drawn afresh does.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 120; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$, see \\ref{{sec:a}}.\n", i);
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\n\\section{A}\\label{sec:a}\nAfter."));
    caret_at("Case 3 holds", 5);
    answered();
    // The first key in the list draws its items in views of their own.
    type("a");
    const auto rendered = [&] { return editor->row_cache->item_blocks_rendered(caret_chunk()).value_or(0); };
    const auto leaves = [&] {
        std::map<latex::projection::LeafKey, Bounds> all;
        for (const auto& [leaf, geometry] : editor->geometry.leaves())
            all.emplace(leaf, geometry.bounds());
        return all;
    };
    const auto in_view = [&] {
        const Bounds view = editor->rows.viewport_bounds();
        return std::ranges::count_if(leaves(),
                                     [&](const auto& leaf) { return view.intersects(leaf.second); });
    };
    for (const std::string_view key : {"enter", "backspace", "enter", "enter", "backspace"}) {
        const std::string told = fmt::format("{} at {}", key, selection().start);
        const std::size_t before = rendered();
        press(key);
        settle();
        // Each item's text, formula and reference are leaves of their own: fewer items than those are in
        // view.
        EXPECT_LE(rendered() - before, static_cast<std::size_t>(in_view())) << told;
        EXPECT_LT(rendered() - before, 40U) << told;
        const auto kept = leaves();
        drawn_again_alike(told, true);
        same_leaves(told, kept, leaves());
    }
    EXPECT_EQ(std::ranges::count(value(), '\n'), std::ranges::count(text, '\n') + 1);
}

TEST_F(VisualRedraw, KeysInANestedListAtASizeWhoseGapsFallBetweenPixelsDrawTheItemsAboutTheEditAlone) {
    // At this text size a quarter of the body's size, the room between two items, falls between pixels.
    // Each list inside an item, taken again at a key, keeps the height it was laid out at, not that of the
    // pixels it covers, and the items after it stand where a frame drawn afresh sets them.
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 30; ++i) {
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
        list += "\\begin{itemize}\n\\item Inner $a$ one.\n\\item Inner two.\n\\item Inner three.\n"
                "\\end{itemize}\n";
    }
    list += "\\end{enumerate}";
    open_paper(testing::article("Before the list.\n\n" + list + "\n\nAfter the list."));
    act([](editor::VisualEditor& self, Context&) { self.set_text_size(15); });
    caret_at("Inner two", 5);
    answered();
    // The first key draws the list's items in views of their own.
    type("q");
    settle();
    drawn_again_alike("a letter", true);
    // The items stand on whole pixels: those after an Enter or a join move by whole pixels, and their
    // drawings are shown again where they stand. The few about the edit are drawn again, and those that the
    // view's edge cuts, for each key.
    const auto rendered = [&] { return editor->row_cache->item_blocks_rendered(caret_chunk()).value_or(0); };
    const std::vector<std::tuple<std::string_view, std::size_t, std::function<void()>>> keys{
        {"an Enter", 1, [&] { press("enter"); }},
        {"a Backspace that joins", 1, [&] { press("backspace"); }},
        {"two Enters", 2,
         [&] {
             press("enter");
             press("enter");
         }},
        {"an undo", 1, [&] { undo(); }},
        {"a redo", 1,
         [&] { act([](editor::VisualEditor& self, Context& window) { self.history(false, window); }); }},
    };
    for (const auto& [told, presses, key] : keys) {
        const std::size_t before = rendered();
        key();
        settle();
        EXPECT_LE(rendered() - before, 6 * presses) << told;
        drawn_again_alike(told, true);
    }
}

TEST_F(VisualRedraw, ASelectionOverItemsOfAListAndTheCaretThatEndsItShowWhatAFrameMadeAfreshShows) {
    std::string list = "\\begin{enumerate}\n";
    for (int i = 0; i < 8; ++i)
        list += fmt::format("\\item Case {0} holds when $x_{0} \\le {0}$.\n", i);
    list += "\\begin{itemize}\n\\item Inner one.\n\\item Inner two.\n\\end{itemize}\n\\end{enumerate}";
    open_paper(testing::article(list));
    caret_at("Case 1 holds", 2);
    answered();
    // The items that the selection reaches or leaves change only in their highlight, which their last
    // drawings do not show.
    const std::string text = value();
    const std::pair<std::size_t, std::size_t> selections[] = {
        {text.find("Case 2"), text.find("Case 4") + 4},
        {text.find("Case 6"), text.find("Inner one") + 5},
        {text.find("Case 3"), text.find("Case 3")},
    };
    for (const auto& [from, to] : selections) {
        select(from, to);
        redraw();
        const auto kept = testing::pixels_of(window().delegate.presented_scene());
        editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        EXPECT_TRUE(kept == testing::pixels_of(window().delegate.presented_scene())) << from << " to " << to;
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

TEST_F(VisualRedraw, ALetterTypedOrTakenAwayInAMegabyteBookReadsTheChunksAroundItAndNotTheWholeText) {
    // The rules, the caret's place and the rows read the lines and chunks around the key: a read of the whole
    // text puts the chunks that the last keys changed back in one string, which moves every byte after them.
    open_paper(latex::testing::book_shape(1300));
    ASSERT_GT(value().size(), 1'000'000U);
    const std::size_t middle = value().size() / 2;
    struct Place {
        std::string_view anchor;
        std::size_t offset;
        std::string_view told;
    };
    for (const Place& place :
         {Place{"Hence $u \\neq w$ by Lemma~\\ref{lem:", 40, "after the reference"},
          Place{"\\int_0^1 f_n", 13, "in a display"}, Place{"u &= v + ", 9, "in an align"},
          Place{"A paragraph after a blank line", 11, "in a paragraph"}}) {
        const std::size_t at = value().find(place.anchor, middle);
        ASSERT_NE(at, std::string::npos) << place.told;
        // After the reference is past its closing brace.
        const std::size_t caret =
            place.told == "after the reference" ? value().find("}.", at) + 1 : at + place.offset;
        select(caret, caret);
        redraw();
        const std::string before = value();
        for (const char letter : std::string_view("kqz")) {
            const std::size_t moved = editor->projection.moved_bytes();
            type(std::string(1, letter));
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", " << letter;
        }
        EXPECT_EQ(value(), before.substr(0, caret) + "kqz" + before.substr(caret)) << place.told;
        // Backspace takes the last letter away as cheaply.
        const std::size_t moved = editor->projection.moved_bytes();
        press("backspace");
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", backspace";
        EXPECT_EQ(value(), before.substr(0, caret) + "kq" + before.substr(caret)) << place.told;
        // So do letters typed over and a selection taken away.
        select(caret, caret + 2);
        redraw();
        std::size_t was = editor->projection.moved_bytes();
        type("y");
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - was, 16'384U) << place.told << ", typed over";
        select(caret, caret + 1);
        redraw();
        was = editor->projection.moved_bytes();
        press("backspace");
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - was, 16'384U)
            << place.told << ", a selection taken away";
        EXPECT_EQ(value(), before) << place.told;
        // And a word taken away and a paragraph or line broken.
        for (const std::string_view key : {"ctrl-backspace", "enter"}) {
            const std::string was = value();
            const std::size_t moved = editor->projection.moved_bytes();
            press(key);
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", " << key;
            EXPECT_NE(value(), was) << place.told << ", " << key;
        }
        EXPECT_EQ(editor->projection.source(), value()) << place.told;
    }
}

TEST_F(VisualRedraw, KeysThatEditAroundALineInAMegabyteBookReadTheChunksAroundThem) {
    // Each key rewrites more than the caret's line, or asks something of the whole document (the lists around
    // the caret, whether a language uses `"`), yet reads only the chunks around it.
    open_paper(latex::testing::book_shape(1300));
    const std::size_t middle = value().size() / 2;
    struct Step {
        std::string_view key;
        std::string_view typed = {};
    };
    struct Case {
        std::string_view told;
        std::string_view anchor;
        /// From the anchor; none for the end of its line.
        std::size_t offset;
        std::vector<Step> steps;
        /// Whether the steps leave the text as it was.
        bool back = false;
    };
    const Case cases[] = {
        {"Tab and Shift+Tab in a list", "\\item $|f_n| \\le 1$.", 8, {{"tab"}, {"shift-tab"}}, true},
        {"a quote in prose", "A paragraph after a blank line", 11, {{"", "\""}, {"", "\""}}},
        {"Enter at an item's end, then in the empty item",
         "\\item $f_n(0) = 0$,",
         19,
         {{"enter"}, {"enter"}}},
        {"Enter at a list's end, then in the empty item, which leaves the list",
         "\\item $|f_n| \\le 1$.",
         std::string::npos,
         {{"enter"}, {"enter"}}},
        {"Enter at a heading's end", "\\section{Limits {of} maps", std::string::npos, {{"enter"}}},
        {"Enter at a paragraph's end", "Chapter~\\ref{ch:", std::string::npos, {{"enter"}, {"enter"}}},
    };
    for (const Case& place : cases) {
        const std::size_t at = value().find(place.anchor, middle);
        ASSERT_NE(at, std::string::npos) << place.told;
        const std::size_t caret =
            place.offset == std::string::npos ? value().find_first_of("\r\n", at) : at + place.offset;
        // A letter first, as a writer types before the key, so that the chunks it changed are kept apart.
        select(caret, caret);
        type("x");
        redraw();
        const std::string before = value();
        for (const Step& step : place.steps) {
            const std::string was = value();
            const std::size_t moved = editor->projection.moved_bytes();
            if (step.key.empty())
                type(std::string(step.typed));
            else
                press(step.key);
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", " << step.key;
            EXPECT_NE(value(), was) << place.told << ", " << step.key;
        }
        if (place.back)
            EXPECT_EQ(value(), before) << place.told;
        EXPECT_EQ(editor->projection.source(), value()) << place.told;
    }
}

TEST_F(VisualRedraw, KeysInTablesVerbsAndGapsOfAMegabyteBookReadTheChunksAroundThem) {
    // A cell's text is kept from joining the grid, a `\verb` from meeting its delimiter and a gap's first
    // letter given a paragraph of its own, each by what stands at the caret, and read there alone.
    std::string book = latex::testing::book_shape(1300);
    const std::size_t middle = book.find("\n\n", book.size() / 2) + 2;
    book.insert(middle, "\\begin{tabular}{lc}\n  alpha & $b_1$ \\\\\n  gamma & delta \\\\\n\\end{tabular}\n\n"
                        "See \\verb|a b| here.\n\n\n\n\nAfter the gap.\n\n");
    open_paper(book);
    struct Step {
        std::string_view key;
        std::string_view typed = {};
        /// Where the caret goes first, from `middle`, how far past it, and how much it selects; none to leave
        /// it.
        std::string_view at = {};
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    struct Case {
        std::string_view told;
        std::string_view anchor;
        std::size_t offset;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"keys in a cell", "alpha", 3, {{"", "&"}, {"", "y"}, {"backspace"}, {"", "$"}, {"", "}"}}},
        {"Enter in a table's last row, which adds a row", "gamma", 2, {{"enter"}, {"", "z"}}},
        {"a delimiter typed in a \\verb", "\\verb|a b", 7, {{"", "|"}, {"", "+"}}},
        {"a letter in a gap", "After the gap", 0, {{"", "q", " here.\n", 7}}},
        {"a selection that cuts a formula, typed over and taken away",
         "A paragraph after a blank line",
         0,
         {{"", "w", "$a^2 + b^2", 3, 16}, {"backspace", {}, "+ b^2 = c^2", 2, 20}}},
    };
    for (const Case& place : cases) {
        const std::size_t at = value().find(place.anchor, middle - 1);
        ASSERT_NE(at, std::string::npos) << place.told;
        // A letter first, so that the chunks it changed are kept apart.
        select(at + place.offset, at + place.offset);
        type("x");
        redraw();
        for (const Step& step : place.steps) {
            if (!step.at.empty()) {
                const std::size_t there = value().find(step.at, middle - 1);
                ASSERT_NE(there, std::string::npos) << place.told;
                select(there + step.offset, there + step.offset + step.length);
                redraw();
            }
            const std::string was = value();
            const std::size_t moved = editor->projection.moved_bytes();
            if (step.key.empty())
                type(std::string(step.typed));
            else
                press(step.key);
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U)
                << place.told << ", " << step.key << step.typed;
            EXPECT_NE(value(), was) << place.told << ", " << step.key << step.typed;
        }
        EXPECT_EQ(editor->projection.source(), value()) << place.told;
    }
}

TEST_F(VisualRedraw, AQuoteInABookWhoseLanguageUsesItReadsTheChunkThatSetsTheLanguage) {
    // German shorthands take `"`, which then goes in as it is typed: the preamble that loads the language
    // says so, and is all that is read besides the caret's chunks.
    std::string book = latex::testing::book_shape(1300);
    const std::string_view package = "\\usepackage{amsmath,amsthm}\n";
    book.insert(book.find(package) + package.size(), "\\usepackage[ngerman]{babel}\n");
    open_paper(book);
    const std::size_t at = value().find("A paragraph after a blank line", value().size() / 2) + 11;
    select(at, at);
    type("x");
    redraw();
    const std::size_t moved = editor->projection.moved_bytes();
    type("\"");
    redraw();
    EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U);
    EXPECT_EQ(value().substr(at, 2), "x\"");
}

TEST_F(VisualRedraw, ClicksCopiesAndToolbarCommandsInAMegabyteBookReadTheChunksTheyTouch) {
    // What a user repeats while writing reads the chunks of its selection or of its click, after a letter
    // typed and taken away keeps the chunks it changed apart from the rest: a read of the whole text would
    // move every byte after them.
    open_paper(latex::testing::book_shape(1300));
    const std::size_t middle = value().size() / 2;
    const std::size_t paragraph = value().find("A paragraph after a blank line", middle);
    ASSERT_NE(paragraph, std::string::npos);
    const auto letter_then = [&](std::string_view told, std::size_t at, FunctionRef<void()> action) {
        select(at, at);
        type("x");
        press("backspace");
        redraw();
        const std::size_t moved = editor->projection.moved_bytes();
        action();
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << told;
        EXPECT_EQ(editor->projection.source(), value()) << told;
    };
    const auto on = [&](std::size_t offset) {
        const auto place = editor->caret_place(offset, true);
        EXPECT_TRUE(place) << offset;
        return place ? place->first + Point{1, 5} : Point{};
    };

    // Clicks: a caret, a word, a leaf, and a drag across two words.
    const std::size_t word = paragraph + std::string_view("A paragraph after a ").size();
    letter_then("a click", paragraph, [&] { click(on(word)); });
    const std::size_t landed = selection().start;
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(landed == word || landed == word + 1) << landed - word;
    letter_then("a double click", paragraph, [&] { multi_click(on(word), 2); });
    EXPECT_EQ(value().substr(selection().start, selection().end - selection().start), "blank");
    letter_then("a triple click", paragraph, [&] { multi_click(on(word), 3); });
    EXPECT_LT(selection().start, selection().end);
    letter_then("a drag", paragraph, [&] {
        mouse_down(on(word));
        move_mouse(on(word + 12));
        mouse_up(on(word + 12));
    });
    EXPECT_EQ(selection().start, landed);
    EXPECT_EQ(selection().end, landed + 12);

    // Copy and cut: the clipboard holds the selection's source.
    const std::size_t from = value().find("Hence $u", middle);
    const std::size_t to = value().find("as ", value().find("A paragraph after", from));
    letter_then("copy", paragraph, [&] {
        select(from, to);
        act([](editor::VisualEditor& self, Context&) { EXPECT_TRUE(self.copy()); });
    });
    // The selection cuts the proof, whose opening the copy takes along.
    EXPECT_EQ(editor->copied, "\\begin{proof}\n" + value().substr(from, to - from)) << "copy";
    {
        const std::string before = value();
        letter_then("cut", paragraph + 2, [&] {
            select(word, word + 5);
            act([](editor::VisualEditor& self, Context& window) { self.cut(window); });
        });
        EXPECT_EQ(editor->copied, "blank");
        EXPECT_EQ(value(), before.substr(0, word) + before.substr(word + 5));
        undo();
        redraw();
        EXPECT_EQ(value(), before);
    }

    // The toolbar's commands give the edit that they give on the whole text.
    using Kind = latex::rules::balance::commands::CommandKind;
    struct Command {
        std::string_view told;
        Kind kind;
        editor::VisualEditor::EditSource edit;
    };
    const Command commands[] = {
        {"bold", Kind::Emphasis,
         [](std::string_view text, Range range) {
             return latex::editing::toggle_format(text, range, "textbf");
         }},
        {"a heading", Kind::LineCommand,
         [](std::string_view text, Range range) -> Result<latex::editing::Edit> {
             return latex::editing::set_heading_level(text, range, "subsection");
         }},
        {"a list", Kind::LineCommand,
         [](std::string_view text, Range range) -> Result<latex::editing::Edit> {
             return latex::editing::toggle_list(text, range, latex::editing::ListKind::Itemize);
         }},
        {"inline math", Kind::InlineWrap,
         [](std::string_view text, Range range) { return latex::editing::inline_math(text, range); }},
        {"an equation", Kind::WrapBlock,
         [](std::string_view text, Range range) { return latex::editing::equation(text, range); }},
    };
    for (const Command& command : commands) {
        for (const std::size_t at : {word, value().find("neighbourhood", middle)}) {
            select(paragraph, paragraph);
            type("x");
            press("backspace");
            redraw();
            const std::size_t start = at + 1;
            const std::string before = value();
            const auto expected = command.edit(before, {start, start + 5});
            ASSERT_TRUE(expected) << command.told;
            const std::size_t moved = editor->projection.moved_bytes();
            select(start, start + 5);
            act([&](editor::VisualEditor& self, Context& window) {
                self.apply_edit(static_cast<std::uint8_t>(command.kind), command.edit, window);
            });
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << command.told;
            EXPECT_EQ(value(), latex::rules::after(before, *expected)) << command.told;
            EXPECT_EQ(selection().start, expected->selection.start) << command.told;
            undo();
            redraw();
            EXPECT_EQ(value(), before) << command.told;
        }
    }
}

}  // namespace
}  // namespace quorbin::application::visual
