/*
 * Checks the toolbar's decisions as plain values, with no window. plan_row splits the tools into
 * shown and overflowed for a given count, look turns a ToolbarState into the disabled, selected
 * and tip values of one tool, and heading_label names the level at the caret. The tests compare
 * tools by the label that spec gives, so a failure prints readable names.
 */
#include "app/visual/toolbar/tools.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorbin::application::visual::toolbar {
namespace {

// The views do not own the label text, so that text has to outlive the returned list.
std::vector<std::string_view> labels(const std::vector<Tool>& list) {
    std::vector<std::string_view> result;
    result.reserve(list.size());
    for (const Tool tool : list)
        result.push_back(spec(tool).label);
    return result;
}

TEST(ToolTable, RowsAreInToolOrderAndRanksArePermutation) {
    for (std::size_t i = 0; i < tool_count; ++i)
        EXPECT_EQ(static_cast<std::size_t>(tools[i].tool), i);
    // A copy is sorted, which leaves the shared table alone. Only a permutation of 0 to tool_count
    // - 1 sorts to ranks[i] == i; a duplicate or a gap fails.
    auto ranks = overflow_rank;
    std::ranges::sort(ranks);
    for (std::size_t i = 0; i < tool_count; ++i)
        EXPECT_EQ(ranks[i], i);
}

TEST(RowPlan, ToolsLeaveInRankOrderIntoMore) {
    EXPECT_TRUE(plan_row(tool_count).overflowed.empty());
    // The argument is how many tools stay in the row: 16 of the 17 leave one over, 14 leave three.
    // Indent goes first yet is listed after Outdent below, so the overflowed list does not follow
    // the order of leaving.
    EXPECT_EQ(labels(plan_row(16).overflowed), (std::vector<std::string_view>{"Indent List Item"}));
    EXPECT_EQ(labels(plan_row(14).overflowed),
              (std::vector<std::string_view>{"Outdent List Item", "Indent List Item", "Footnote"}));
    EXPECT_EQ(labels(plan_row(12).overflowed),
              (std::vector<std::string_view>{"Outdent List Item", "Indent List Item", "Footnote", "Figure…",
                                             "Table"}));
    EXPECT_EQ(plan_row(0).shown.size(), 0u);
    EXPECT_EQ(plan_row(0).overflowed.size(), tool_count);
}

TEST(RowPlan, SeparatorsStandOnlyBetweenShownGroups) {
    // The separator belongs to the tool that comes after it, so this collects the first tool of
    // each group except the leading one.
    const auto separated = [](std::size_t shown) {
        std::vector<std::string_view> result;
        for (const auto& item : plan_row(shown).shown)
            if (item.separated)
                result.push_back(spec(item.tool).label);
        return result;
    };
    EXPECT_EQ(separated(tool_count),
              (std::vector<std::string_view>{"Heading", "Bold", "Bulleted List", "Inline Math", "Link…"}));
    // With Footnote hidden, Citation still follows Link without one.
    EXPECT_EQ(separated(14), separated(tool_count));
    // With only Undo and Redo there is none.
    EXPECT_TRUE(separated(2).empty());
}

TEST(ToolLook, RefusalsDisableWithTheirPlace) {
    ToolbarState heading;
    heading.heading = "section";
    heading.block_place = Place::of(Place::Kind::Heading);
    // The system is passed in because the tip spells the shortcut in that platform's style; the
    // reason for a refusal follows after a colon.
    const auto equation = look(Tool::Equation, heading, os::System::MacOS);
    EXPECT_TRUE(equation.disabled);
    EXPECT_EQ(equation.tip, "Equation (⌥⌘E): not in a heading");
    EXPECT_EQ(look(Tool::Equation, heading, os::System::Linux).tip,
              "Equation (Ctrl+Alt+E): not in a heading");
    EXPECT_FALSE(look(Tool::Figure, heading).disabled);
    EXPECT_FALSE(look(Tool::Table, heading).disabled);
    EXPECT_TRUE(look(Tool::Footnote, heading).disabled);
    EXPECT_FALSE(look(Tool::Bold, heading).disabled);

    ToolbarState labels;
    labels.block_place = Place::card_header(0);
    EXPECT_EQ(look(Tool::InlineMath, labels).tip, "Inline math: not in a card header");
    EXPECT_TRUE(look(Tool::Cite, labels).disabled);
    // The index of the header counts: header 0 refuses inline math, header 2 accepts it.
    ToolbarState other_header;
    other_header.block_place = Place::card_header(2);
    EXPECT_FALSE(look(Tool::InlineMath, other_header).disabled);
    EXPECT_FALSE(look(Tool::Footnote, other_header).disabled);

    ToolbarState cell;
    cell.block_place = Place::of(Place::Kind::TableCell);
    cell.column_align = ColumnAlign::Left;
    EXPECT_FALSE(look(Tool::Footnote, cell).disabled);
    // Inside a table the same button shows as selected, and its tip offers changes to the table at
    // hand.
    EXPECT_TRUE(look(Tool::Table, cell).selected);
    EXPECT_EQ(look(Tool::Table, cell).tip, "Rows, columns and alignment");
}

TEST(ToolLook, HistoryAndListMovesDisable) {
    const ToolbarState nothing;
    EXPECT_TRUE(look(Tool::Undo, nothing).disabled);
    EXPECT_TRUE(look(Tool::Redo, nothing).disabled);
    EXPECT_TRUE(look(Tool::Indent, nothing).disabled);
    EXPECT_TRUE(look(Tool::Outdent, nothing).disabled);
    ToolbarState some;
    some.can_undo = true;
    some.can_indent = true;
    // The list kind selects its own button only, so Itemize stays unselected.
    some.list = latex::editing::ListKind::Enumerate;
    some.bold = true;
    EXPECT_FALSE(look(Tool::Undo, some).disabled);
    EXPECT_FALSE(look(Tool::Indent, some).disabled);
    EXPECT_TRUE(look(Tool::Enumerate, some).selected);
    EXPECT_FALSE(look(Tool::Itemize, some).selected);
    EXPECT_TRUE(look(Tool::Bold, some).selected);
}

TEST(HeadingLabel, NamesTheLevelOrParagraph) {
    ToolbarState state;
    EXPECT_EQ(heading_label(state), "Paragraph");
    // LaTeX has a \paragraph heading, which shares its label with text that has no heading.
    state.heading = "paragraph";
    EXPECT_EQ(heading_label(state), "Paragraph");
    state.heading = "subsubsection";
    EXPECT_EQ(heading_label(state), "Subsubsection");
}

}  // namespace
}  // namespace quorbin::application::visual::toolbar
