#pragma once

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

// A visual editor whose frames are compared with frames made afresh, and whose rows count what they build,
// compare and draw again, for the tests of what a key draws again.
namespace quorbin::application::visual::redraw_testing {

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

}  // namespace quorbin::application::visual::redraw_testing
