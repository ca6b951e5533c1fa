#include "app/visual/input/table_rules.h"
#include "editor_fixture.h"
#include "latex/projection/table/body.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::rules {
namespace {

using latex::projection::table::Table;

Table grid(std::string_view text) {
    auto read = latex::projection::table::read(text);
    EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error().reason());
    return read.value_or(Table{});
}

/// Cells 40 px wide and 20 px tall with 10 px between them, the grid's top left at (100, 50).
std::vector<Placed> laid_out(const Table& table, std::optional<std::uint32_t> skip_row = std::nullopt) {
    std::vector<Placed> cells;
    for (std::uint32_t row = 0; row < table.rows.size(); ++row) {
        if (row == skip_row)
            continue;
        std::uint32_t column = 0;
        for (std::uint32_t cell = 0; cell < table.rows[row].cells.size(); ++cell) {
            const std::uint32_t span = table.rows[row].cells[cell].span();
            const float left = 100 + 50 * static_cast<float>(column);
            const float top = 50 + 30 * static_cast<float>(row);
            cells.push_back(
                {Bounds::from_edges(left, top, left + 50 * static_cast<float>(span) - 10, top + 20), row,
                 cell});
            column += span;
        }
    }
    return cells;
}

TEST(TableRules, EdgesLieOutsideAndBetweenExtents) {
    const std::vector<Extent> extents = {{0, 10}, {20, 30}, {}, {}, {60, std::nullopt}, {std::nullopt, 90}};
    const auto boundaries = edges(extents);
    ASSERT_EQ(boundaries.size(), 7u);
    EXPECT_EQ(boundaries[0], -1.0f);
    EXPECT_EQ(boundaries[1], 15.0f);
    EXPECT_EQ(boundaries[2], 30.0f);
    EXPECT_EQ(boundaries[3], std::nullopt);
    EXPECT_EQ(boundaries[4], 60.0f);
    EXPECT_EQ(boundaries[5], std::nullopt);
    EXPECT_EQ(boundaries[6], 91.0f);
    EXPECT_EQ(edges({}), std::vector<std::optional<float>>(1));
}

TEST(TableRules, HorizontalRulesStackOnTheirBoundary) {
    struct Case {
        std::string_view text;
        std::vector<Bounds> expected;
    };
    // Rows at 50..70 and 80..100, columns at 100..140 and 150..190: the grid's edges are at 49 and 101 on the
    // vertical, 99 and 191 on the horizontal, the inner boundary at y = 75.
    const Case cases[] = {
        {"\\begin{tabular}{ll}\n\\hline\na & b \\\\\n\\hline\nc & d \\\\\n\\hline\n\\end{tabular}",
         {Bounds::from_edges(99, 49, 191, 50), Bounds::from_edges(99, 74.5, 191, 75.5),
          Bounds::from_edges(99, 100, 191, 101)}},
        {"\\begin{tabular}{ll}\na & b \\\\\n\\hline\\hline\nc & d\n\\end{tabular}",
         {Bounds::from_edges(99, 73, 191, 74), Bounds::from_edges(99, 76, 191, 77)}},
        {"\\begin{tabular}{ll}\n\\toprule\na & b \\\\\nc & d \\\\\n\\bottomrule\n\\end{tabular}",
         {Bounds::from_edges(99, 49, 191, 51), Bounds::from_edges(99, 99, 191, 101)}},
        {"\\begin{tabular}{ll}\na & b \\\\\n\\hline \\cline{2-2}\nc & d\n\\end{tabular}",
         {Bounds::from_edges(99, 74.5, 191, 75.5), Bounds::from_edges(145, 74.5, 191, 75.5)}},
    };
    for (const Case& each : cases) {
        const Table table = grid(each.text);
        EXPECT_EQ(rules(table, laid_out(table)), each.expected) << each.text;
    }
}

TEST(TableRules, BarsFollowTheSpecificationAndMulticolumnCells) {
    // Columns at 100..140, 150..190 and 200..240: boundaries 99, 145, 195 and 241; one row 50..70 gives the
    // bars 49..71.
    struct Case {
        std::string_view text;
        std::vector<float> lefts;
    };
    const Case cases[] = {
        {"\\begin{tabular}{|l||l|l|}\na & b & c\n\\end{tabular}", {99, 143, 146, 194.5, 240}},
        {"\\begin{tabular}{|l|l|l|}\n\\multicolumn{2}{c}{a} & c\n\\end{tabular}", {240}},
        {"\\begin{tabular}{|l|l|l|}\n\\multicolumn{2}{||c}{a} & c\n\\end{tabular}", {99, 102, 240}},
        {"\\begin{tabular}{l|l|l}\na & \\multicolumn{2}{|c|}{b}\n\\end{tabular}", {143, 146, 240}},
    };
    for (const Case& each : cases) {
        const Table table = grid(each.text);
        std::vector<float> lefts;
        for (const Bounds& bar : rules(table, laid_out(table))) {
            EXPECT_EQ(bar.width(), 1) << each.text;
            EXPECT_EQ(bar.top(), 49) << each.text;
            EXPECT_EQ(bar.bottom(), 71) << each.text;
            lefts.push_back(bar.left());
        }
        EXPECT_EQ(lefts, each.lefts) << each.text;
    }
}

TEST(TableRules, CellsThatAreNotLaidOutDrawNothingOfTheirOwn) {
    const Table table = grid(
        "\\begin{tabular}{|l|}\n\\hline\na \\\\\n\\hline\nb \\\\\n\\hline\nc \\\\\n\\hline\n\\end{tabular}");
    EXPECT_TRUE(rules(table, {}).empty());

    // Without its middle row, the boundaries around it take the neighbours' edges; it gets no bars.
    const auto drawn = rules(table, laid_out(table, 1));
    const std::vector<Bounds> expected = {
        Bounds::from_edges(99, 49, 141, 50),       Bounds::from_edges(99, 69.5, 141, 70.5),
        Bounds::from_edges(99, 109.5, 141, 110.5), Bounds::from_edges(99, 130, 141, 131),
        Bounds::from_edges(99, 49, 100, 70),       Bounds::from_edges(140, 49, 141, 70),
        Bounds::from_edges(99, 110, 100, 131),     Bounds::from_edges(140, 110, 141, 131),
    };
    EXPECT_EQ(drawn, expected);
}

using VisualTableRules = testing::EditorFixture;

TEST_F(VisualTableRules, ALaidOutTableGetsItsRulesWhereItsCellsAre) {
    open_paper(testing::article("\\begin{tabular}{|l|l|}\n\\hline\na & b \\\\\n\\hline\nc & d \\\\\n\\hline\n"
                                "\\end{tabular}"));
    redraw();
    const auto drawn = editor->table_rules();
    // Three rules, and three bars in each of two rows.
    ASSERT_EQ(drawn.size(), 9u);
    const auto a = editor->caret_place(value().find("a &"), true);
    ASSERT_TRUE(a);
    EXPECT_LT(drawn[0].bottom(), a->first.y + 1);
    EXPECT_LT(drawn[3].left(), a->first.x);
    for (const Bounds& rule : drawn)
        EXPECT_FALSE(rule.is_empty());
}

TEST_F(VisualTableRules, ALongCellWrapsInsideATableAsWideAsTheEditor) {
    // Were each column as wide as its longest line, the long cell would widen the others as much as itself
    // and stand out of the frame.
    const std::string long_cell = "curvature space " + std::string(60, 'm') + " and then some more words";
    open_paper(testing::article("\\begin{tabular}{|l|c|r|}\n\\hline\na & b & " + long_cell +
                                " \\\\\n\\hline\nc & d & e \\\\\n\\hline\n\\end{tabular}"));
    caret_at(long_cell, long_cell.size());
    redraw();
    const Bounds view = editor->viewport;
    const auto a = editor->caret_place(value().find("a &"), true);
    const auto b = editor->caret_place(value().find("b &"), true);
    const auto end = editor->caret_bounds();
    ASSERT_TRUE(a && b && end);
    EXPECT_LT(b->first.x - a->first.x, view.width() / 3) << "a short column took the long one's width";
    EXPECT_LE(end->right(), view.right());
    EXPECT_EQ(editor->shown_caret(), end);
    for (const Bounds& rule : editor->table_rules())
        EXPECT_LE(rule.right(), view.right());
}

TEST_F(VisualTableRules, AShortColumnBesideALongCellKeepsItsWordsInATableWithSpanningCells) {
    // A cell across columns is placed by the columns' preferred widths: made to fit the editor, the first
    // column would be a sliver of the long cell's width and break its word.
    std::string long_cell;
    for (int word = 0; word < 40; ++word)
        long_cell += "curvature space ";
    open_paper(testing::article("\\begin{tabular}{|l|l|r|}\n\\hline\n\\multicolumn{2}{|c|}{both} & n \\\\\n"
                                "\\hline\nalpha & " +
                                long_cell + " & 345 \\\\\n\\hline\n\\end{tabular}"));
    caret_at("alpha");
    redraw();
    for (const std::string_view word : {"alpha", "345"}) {
        const auto start = editor->caret_place(value().find(word), true);
        const auto end = editor->caret_place(value().find(word) + word.size(), false);
        ASSERT_TRUE(start && end);
        EXPECT_EQ(start->first.y, end->first.y) << word << " is broken over lines";
    }
}

/// Too many columns for the editor: the table scrolls sideways inside its frame.
std::string wide_table() {
    std::string row;
    for (int column = 0; column < 16; ++column)
        row += (column ? " & cell" : "cell") + std::to_string(column) + "words";
    return testing::article("\\begin{tabular}{|" + std::string(16, 'l') + "|}\n\\hline\n" + row +
                            " \\\\\n\\hline\n\\end{tabular}");
}

TEST_F(VisualTableRules, ATableScrolledSidewaysDrawsItsRulesAndCaretOnlyWhereItIsSeenAndFollowsTheCaret) {
    open_paper(wide_table());
    caret_at("cell0words");
    redraw();
    const Bounds view = editor->viewport;
    const auto far = editor->caret_place(value().find("cell15words"), true);
    ASSERT_TRUE(far);
    ASSERT_GT(far->first.x, view.right()) << "the table does not scroll";

    const auto drawn = editor->table_rules();
    EXPECT_FALSE(drawn.empty());
    for (const Bounds& rule : drawn) {
        EXPECT_FALSE(rule.is_empty());
        EXPECT_LE(rule.right(), view.right());
    }

    // In the first cell the caret is seen.
    ASSERT_TRUE(editor->shown_caret());
    EXPECT_EQ(editor->shown_caret(), editor->caret_bounds());
    const float row_y = editor->caret_bounds()->center().y;

    // A caret moved into a cell out of view takes the table with it, and stays inside the frame's edges.
    const auto follows = [&](std::string_view why) {
        SCOPED_TRACE(why);
        const auto caret = editor->caret_bounds();
        const auto place = editor->caret_place(editor->head(), true);
        ASSERT_TRUE(caret && place && place->second->cell_mask);
        EXPECT_EQ(editor->shown_caret(), caret);
        EXPECT_LE(caret->right(), place->second->cell_mask->right() - 20);
    };
    caret_at("cell15words", 4);
    redraw();
    follows("a caret moved");

    // Scrolled back by hand, the table leaves the caret out of view, where it is not drawn; what is typed
    // there brings it into view again.
    scroll({view.center().x, row_y}, ScrollDelta::pixels(5000, 0));
    redraw();
    EXPECT_GT(editor->caret_bounds().value_or(Bounds()).left(), view.right());
    EXPECT_FALSE(editor->shown_caret());
    type("X");
    redraw();
    EXPECT_NE(value().find("cellX15words"), std::string::npos);
    follows("a letter typed");

    // Back to the first cell, the table goes back to its start.
    caret_at("cell0words");
    redraw();
    EXPECT_EQ(editor->shown_caret(), editor->caret_bounds());
    EXPECT_EQ(editor->table_rules(), drawn);
}

TEST_F(VisualTableRules, ASwitchToTheVisualEditorShowsTheCaretInACellOutOfView) {
    open_paper(wide_table());
    act([&](editor::VisualEditor& self, Context&) {
        self.select(value().find("cell15words") + 4, value().find("cell15words") + 4,
                    editor::CaretIntent::reset());
        self.place_after_switch(value().find("\\begin{tabular}"), true);
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    EXPECT_EQ(editor->shown_caret(), editor->caret_bounds());
}

}  // namespace
}  // namespace quorbin::application::visual::rules
