#include "app/visual/rows/blocks.h"
#include "app/visual/rows/rows.h"
#include "app/visual/toolbar/commands.h"
#include "editor_fixture.h"
#include "latex/projection/offset.h"
#include "platform/window/window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quorbin::application::visual {
namespace {

using latex::projection::At;
using latex::rules::table::Shape;

/// Where a table stands: in a float, as a book's tables do, or in the text.
struct TablePlace {
    const char* name;
    bool in_float;
};

class VisualTableRedraw : public testing::EditorFixture, public ::testing::WithParamInterface<TablePlace> {
protected:
    /// A tabular of `rows` body rows, a text column, a math column and one set to the right; the widest cell
    /// of each column is in the first row.
    void open_table(int rows) {
        std::string table = "\\begin{tabular}{|l|>{$}c<{$}|r|}\n\\hline\nName & Value & Note \\\\\n\\hline\n";
        table += "a widest first cell & x^{2}+y^{2}+z^{2} & the widest of the notes here \\\\\n";
        for (int row = 1; row < rows; ++row)
            table += fmt::format("row {0} text & x_{0} & note {0} \\\\\n", row);
        table += "\\hline\n\\end{tabular}\n";
        if (GetParam().in_float)
            table = "\\begin{table}\n\\centering\n" + table + "\\caption{Rows.}\n\\end{table}\n";
        open_paper(testing::article("Before the table.\n\n" + table + "\nAfter the table.\n"));
    }

    /// As the table menu's command does.
    void reshape(latex::rules::table::Shape shape) {
        act([shape](editor::VisualEditor& self, Context& context) {
            toolbar::table_command(self, {shape}, context);
        });
    }

    latex::projection::ChunkId caret_chunk() const {
        return editor->projection.chunks()[editor->projection.chunk_at(At{selection().start})].id;
    }

    /// Where the editor was told that each leaf lay, and its cell.
    std::map<latex::projection::LeafKey, std::pair<Bounds, std::optional<Bounds>>> placed() const {
        std::map<latex::projection::LeafKey, std::pair<Bounds, std::optional<Bounds>>> placed;
        for (const auto& [key, leaf] : editor->geometry.leaves())
            placed.emplace(key, std::pair(leaf.bounds(), leaf.cell));
        return placed;
    }

    /// Fails where what the last frame showed, the caret and where the leaves lie differ from what a frame
    /// with every row built and drawn afresh shows.
    void same_as_afresh(std::string_view told) {
        const auto caret = editor->caret_bounds();
        const auto leaves = placed();
        const auto shown = testing::pixels_of(window().delegate.presented_scene());
        editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        EXPECT_EQ(editor->caret_bounds(), caret) << told;
        EXPECT_TRUE(placed() == leaves) << told << ": the leaves lie elsewhere";
        EXPECT_TRUE(shown == testing::pixels_of(window().delegate.presented_scene())) << told;
    }
};

TEST_P(VisualTableRedraw, AKeyInACellOfALongTableDrawsItsRowAloneAndShowsWhatAFrameMadeAfreshShows) {
    open_table(40);
    caret_at("row 20 text", 6);
    redraw();
    redraw();
    const auto rows_drawn = [] { return rows::BlockDrawings::table_rows_drawn(); };

    // How many rows each step draws anew: the one it changes, or every row when the table's columns change
    // or the rows after it are numbered anew.
    const struct {
        const char* what;
        std::function<void()> step;
        std::optional<std::size_t> rows;
    } steps[] = {
        {"a letter", [&] { type("e"); }, 1},
        {"another", [&] { type("x"); }, 1},
        {"a letter taken back", [&] { press("backspace"); }, 1},
        {"the frame after it", [&] { act([](editor::VisualEditor& self, Context&) { self.notify(); }); }, 0},
        // The table is narrower than its frame: its cells share the width out, whatever their columns need.
        {"the caret into the widest note", [&] { caret_at("notes here", 10); }, std::nullopt},
        {"a letter that widens its column", [&] { type("s"); }, 1},
        {"another", [&] { type("t"); }, 1},
        {"a letter taken back", [&] { press("backspace"); }, 1},
        {"the caret down into a row taken as it was", [&] { press("down"); }, std::nullopt},
        {"a letter there", [&] { type("q"); }, 1},
        {"a letter in the math column", [&] { caret_at("x_30", 3), type("7"); }, std::nullopt},
        {"undone", [&] { undo(); }, std::nullopt},
        {"a word that widens its column",
         [&] { caret_at("note 12", 7), type("andmuchmorethanthewidestofthenotes"); }, std::nullopt},
        {"undone", [&] { undo(); }, std::nullopt},
        // The rows after one made or taken away take their drawings in their new places, their leaves
        // numbered anew.
        {"the caret into row 25", [&] { caret_at("note 25", 7); }, std::nullopt},
        {"a row made below it", [&] { reshape(Shape::RowBelow); }, 1},
        // The cell that the caret leaves shows no more where it stood past the cell's text.
        {"a letter in the row after it", [&] { caret_at("row 26 text", 3), type("m"); }, std::nullopt},
        {"another", [&] { type("n"); }, 1},
        {"undone", [&] { undo(); }, std::nullopt},
        {"undone again", [&] { undo(); }, 0},
        {"a row made above row 5", [&] { caret_at("row 5 text", 2), reshape(Shape::RowAbove); }, 1},
        {"a letter in a row after it", [&] { caret_at("note 30", 4), type("p"); }, 1},
        {"that row taken away", [&] { reshape(Shape::DeleteRow); }, 0},
        {"undone", [&] { undo(); }, 1},
        {"undone again", [&] { undo(); }, 1},
        {"and the row made above row 5", [&] { undo(); }, 0},
        // Once its column is as wide as the window lets it be, a cell grows a line taller at some word, and
        // every row under it stands lower.
        {"words that fill a cell's lines one by one",
         [&] {
             caret_at("note 14", 7);
             for (int word = 0; word < 10; ++word) {
                 type(" more");
                 settle();
                 same_as_afresh(fmt::format("after word {}", word));
             }
         },
         std::nullopt},
        {"undone", [&] { undo(); }, std::nullopt},
        // What lies over the rows, and what they are all drawn with.
        {"a selection from a cell across rows into another cell",
         [&] { select(value().find("row 21 text") + 4, value().find("note 23") + 3); }, std::nullopt},
        {"the selection put back to a caret", [&] { caret_at("row 22 text", 2); }, std::nullopt},
        {"the pointer over a row", [&] { move_mouse(find_text("row 21 text").value().center()); },
         std::nullopt},
        {"the pointer over the next row", [&] { move_mouse(find_text("row 22 text").value().center()); },
         std::nullopt},
        {"a letter under the pointer", [&] { caret_at("row 22 text", 3), type("w"); }, std::nullopt},
        {"the pointer gone from the table", [&] { move_mouse(Point{2, 2}); }, std::nullopt},
        // Narrower than its table, the window holds each cell at its column's smallest width.
        {"a narrower window", [&] { resize({360, default_window_size.height}); }, std::nullopt},
        {"a letter that widens its column there", [&] { caret_at("notes here", 10), type("w"); },
         std::nullopt},
        {"the window as wide as it was", [&] { resize(default_window_size); }, std::nullopt},
        {"a larger text", [&] { act([](editor::VisualEditor& self, Context&) { self.set_text_size(19); }); },
         std::nullopt},
        {"a letter in the larger text", [&] { caret_at("row 24 text", 3), type("k"); }, std::nullopt},
    };
    for (const auto& [what, step, rows] : steps) {
        SCOPED_TRACE(what);
        const std::size_t before = rows_drawn();
        step();
        settle();
        if (rows)
            EXPECT_EQ(rows_drawn() - before, *rows);
        same_as_afresh(what);
    }
    EXPECT_NE(value().find("row 20e text"), std::string::npos);
    EXPECT_EQ(value().find("andmuch"), std::string::npos);
    EXPECT_NE(value().find("rowk 24"), std::string::npos);
}

TEST_P(VisualTableRedraw, KeysInALongTableBuildTheRowsAboutTheViewAndShowWhatAWholeBuildShows) {
    // Its cells' words are measured, where a formula not typeset is not. The values' column is wide enough
    // that its cells may be held to half its width, and its cells a few rows down are a word longer each, so
    // that as the notes' column widens, one after another takes a second line out of view.
    std::string table = "\\begin{tabular}{|l|c|r|}\n\\hline\nName & Value & Note \\\\\n\\hline\n";
    table += "a first cell & a value much wider than the others in its column, as wide & the widest of the "
             "notes \\\\\n";
    for (int row = 1; row < 300; ++row) {
        std::string value = fmt::format("v{}", row);
        for (int word = 0; row < 8 && word < 10 + 2 * row; ++word)
            value += " a";
        table += fmt::format("row {} text & {} & note {} \\\\\n", row, value, row);
    }
    table += "\\hline\n\\end{tabular}\n";
    if (GetParam().in_float)
        table = "\\begin{table}\n\\centering\n" + table + "\\caption{Rows.}\n\\end{table}\n";
    open_paper(testing::article("Before the table.\n\n" + table + "\nAfter the table.\n"));
    caret_at("note 150", 8);
    redraw();
    redraw();
    const auto rows_drawn = [] { return rows::BlockDrawings::table_rows_drawn(); };
    // What a drawing that may have built only the rows about the view shows, beside one built whole: the
    // same pixels, caret and leaves in view, and no leaf it laid out elsewhere.
    const auto same_as_whole = [&](std::string_view told) {
        const auto caret = editor->caret_bounds();
        const auto leaves = placed();
        const auto shown = testing::pixels_of(window().delegate.presented_scene());
        editor.update([](editor::VisualEditor& self) { self.row_cache->clear(); });
        redraw();
        const auto whole = placed();
        EXPECT_EQ(editor->caret_bounds(), caret) << told;
        const Bounds view = editor->rows.viewport_bounds();
        std::size_t in_view = 0;
        for (const auto& [leaf, where] : whole) {
            if (!view.intersects(where.first))
                continue;
            ++in_view;
            EXPECT_TRUE(leaves.contains(leaf)) << told << ": leaf " << leaf << " in view was not laid out";
        }
        EXPECT_GT(in_view, 0U) << told;
        std::size_t elsewhere = 0;
        for (const auto& [leaf, where] : leaves) {
            const auto found = whole.find(leaf);
            elsewhere += found == whole.end() || !(found->second == where) ? 1 : 0;
        }
        EXPECT_EQ(elsewhere, 0U) << told << ": leaves laid out elsewhere";
        EXPECT_TRUE(shown == testing::pixels_of(window().delegate.presented_scene())) << told;
        return leaves.size();
    };
    // Letters of a long note widen its column until its smallest width is more than its share of the row:
    // from there on every cell of every row changes width, and the other columns narrow until the widest
    // first cell, far above, takes a second line.
    const std::string word = "andmuchmorethanthewidestofthenotesinthetablebyfarsothatitsminimumbinds";
    std::size_t most = 0;
    for (std::size_t letter = 0; letter < word.size(); ++letter) {
        const std::size_t before = rows_drawn();
        type(word.substr(letter, 1));
        settle();
        most = std::max(most, rows_drawn() - before);
        if (letter % 8 == 7 || letter + 1 == word.size())
            same_as_whole(fmt::format("after letter {}", letter));
        if (HasFailure())
            return;
    }
    EXPECT_LT(most, 150U) << "a key drew most of the rows";
    const auto scroll_by = [&](float pixels) {
        scroll(editor->rows.viewport_bounds().center(), ScrollDelta::pixels(0, pixels));
    };
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"a letter more", [&] { type("z"); }},
        {"scrolled up a little", [&] { scroll_by(120); }},
        {"a letter there", [&] { type("y"); }},
        {"scrolled up a few pages",
         [&] {
             for (int page = 0; page < 4; ++page)
                 scroll_by(500);
         }},
        {"scrolled back down",
         [&] {
             for (int page = 0; page < 4; ++page)
                 scroll_by(-500);
         }},
        {"the caret far down", [&] { caret_at("row 280 text", 3); }},
        {"a letter there", [&] { type("w"); }},
        {"a letter that widens the notes again", [&] { caret_at("note 150", 8), type("q"); }},
        {"a selection across rows",
         [&] { select(value().find("row 147 text") + 4, value().find("note 153") + 3); }},
        {"the caret put back", [&] { caret_at("row 149 text", 2); }},
        {"undone", [&] { undo(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        settle();
        same_as_whole(what);
        if (HasFailure())
            return;
    }
    EXPECT_NE(value().find("roww 280"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Places, VisualTableRedraw,
                         ::testing::Values(TablePlace{"InAFloat", true}, TablePlace{"InTheText", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorbin::application::visual
