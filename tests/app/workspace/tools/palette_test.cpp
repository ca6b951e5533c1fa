/*
 * Checks the symbols palette, first through its plain functions for recent symbols and height,
 * then in a running workspace. There a symbol travels from the palette to the caret of the editor
 * and into the recent list, while the focus moves between the search field, the editor and the
 * workspace. The reading time and character counts of the word count are tested here as well.
 */
#include "../visual_workspace_fixture.h"
#include "app/common/workspace_actions.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/palette/palette_state.h"
#include "app/workspace/word_count/word_count.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;
namespace symbols = latex::symbols;

// The command must be in the table, backslash included, because the result of the search is
// dereferenced directly. The reference is to the table's own entry.
const symbols::Symbol& symbol(std::string_view command) {
    return *std::ranges::find(symbols::table(), command, &symbols::Symbol::command);
}

// Symbols are compared by address. Of the entries 0 to 12 recorded, the first is pushed out by the
// thirteenth, which leaves 12 in front and 1 at the back. Recording entry 5 again moves it to the
// front instead of adding a second one.
TEST(Palette, KeepsTwelveRecentSymbolsNewestFirstAndEachOnce) {
    std::vector<const symbols::Symbol*> recent;
    for (const symbols::Symbol& each : symbols::table().first(13))
        palette::record_recent(recent, each);
    ASSERT_EQ(recent.size(), 12u);
    EXPECT_EQ(recent.front(), &symbols::table()[12]);
    EXPECT_EQ(recent.back(), &symbols::table()[1]);
    palette::record_recent(recent, symbols::table()[5]);
    EXPECT_EQ(recent.front(), &symbols::table()[5]);
    EXPECT_EQ(std::ranges::count(recent, &symbols::table()[5]), 1);
}

// The second and fourth cases leave the same remainder: 400 - 116 and 600 - 100 - 216 are both
// 284. The other two show the limits: 300 still gives 96, and 1000 no more than 230.
TEST(Palette, ItsHeightLeavesRoomForTheEditorAndTheLogs) {
    EXPECT_EQ(palette::max_height(300, 0), 96);
    EXPECT_EQ(palette::max_height(400, 0), 116);
    EXPECT_EQ(palette::max_height(1000, 0), 230);
    EXPECT_EQ(palette::max_height(600, 100), 216);
}

// Zero has a wording of its own, and one minute begins at 225 words. Two begin at 337, about one
// and a half times that, so minutes are rounded rather than cut off.
TEST(WordCount, ReadingTimeAndCharacters) {
    const std::pair<std::uint64_t, std::string_view> cases[] = {{0, "0 min read"},
                                                                {224, "< 1 min read"},
                                                                {225, "~1 min read"},
                                                                {336, "~1 min read"},
                                                                {337, "~2 min read"}};
    for (const auto& [words, expected] : cases)
        EXPECT_EQ(word_count::reading_time(words), expected) << words;
    EXPECT_EQ(word_count::prose_line("Words in text", 224, 1234567, true).detail,
              "1,234,567 characters · < 1 min read");
    EXPECT_EQ(word_count::prose_line("Words in captions", 3, 12, false).detail, "12 characters");
}

class PaletteTest : public VisualWorkspaceFixture {
protected:
    void SetUp() override {
        // The text ends outside math and without a line break, and the caret is put at that end,
        // so a symbol lands right after "and ".
        folder.write("paper/main.tex", "\\documentclass{article}\n$x$ and ");
        folder.write("paper/refs.bib", "");
        open_project();
        workspace()->source.update([](InputBaseState& editor) {
            set_selected_range_with_direction(editor, Range::at(editor.text().size()));
        });
    }
};

TEST_F(PaletteTest, ASymbolGoesToTheCaretAndTheRecentStrip) {
    dispatch(palette::ToggleSymbols{});
    EXPECT_TRUE(find("symbols-palette"));
    EXPECT_TRUE(ws().symbols->input->is_focused());
    EXPECT_FALSE(find("symbol-recent-strip"));
    // The caret is outside math, so the symbol brings its own dollar signs.
    click(center_of(ElementId("\\alpha")));
    EXPECT_EQ(text(), "\\documentclass{article}\n$x$ and $\\alpha $");
    EXPECT_TRUE(ws().source->is_focused());
    EXPECT_TRUE(find("symbol-recent-strip"));

    // Picking a symbol gave the focus to the editor, so the field needs it back before typing. The
    // message quotes the query without its outer blanks.
    update([&](Context& window) { window.focus(ws().symbols->input->focus_handle()); });
    type("  zzz ");
    EXPECT_TRUE(shows("No symbols match “zzz”."));
    EXPECT_FALSE(find("symbol-recent-strip"));
    press("escape");
    EXPECT_FALSE(find("symbols-palette"));

    // The bibliography stays empty, but the symbol still counts as recent.
    open_file("refs.bib");
    run(palette::insert_symbol, symbol("\\beta"));
    EXPECT_EQ(text(), "");
    EXPECT_EQ(ws().symbols->recent.front()->command, "\\beta");
}

TEST_F(PaletteTest, WhereThePaletteCannotShowTheKeysStayWhereTheyWere) {
    // It shows under the editor: in the history, or with the PDF alone, its field would swallow every key.
    run(&Workspace::set_main_view, MainView::History);
    // Two toggles cancel out, so the single one made below with the PDF alone leaves the palette
    // switched on, to appear once the editor is back.
    for (int toggle = 0; toggle < 2; ++toggle) {
        dispatch(palette::ToggleSymbols{});
        EXPECT_TRUE(ws().focus.is_focused(context())) << toggle;
    }
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);

    dispatch(PdfOnly{});
    dispatch(palette::ToggleSymbols{});
    EXPECT_TRUE(ws().focus.is_focused(context()));
    dispatch(SideBySide{});
    EXPECT_TRUE(find("symbols-palette"));
    EXPECT_TRUE(ws().source->is_focused());
}

TEST_F(PaletteTest, InTheVisualEditorASymbolKeepsTheMarkupWhole) {
    const std::string paper =
        "\\documentclass{article}\n\\begin{document}\nSee \\textbf{bold} text.\n\\end{document}\n";
    folder.write("paper/paper.tex", paper);
    open_file("paper.tex");
    run(&Workspace::toggle_visual);
    ASSERT_FALSE(ws().source_shown());
    // From inside the bold word to after it: put in as it stands, the symbol would cut `\textbf{...}` open.
    const size_t start = paper.find("ld}");
    const size_t end = paper.find("xt.");
    select_in_visual(start, end);
    run(palette::insert_symbol, symbol("\\alpha"));
    const std::string now = text();
    EXPECT_THAT(now, testing::HasSubstr("\\alpha"));
    EXPECT_EQ(std::ranges::count(now, '{'), std::ranges::count(now, '}')) << now;
    EXPECT_THAT(now, testing::HasSubstr("\\textbf{bo"));
    EXPECT_EQ(ws().symbols->recent.front()->command, "\\alpha");
}

}  // namespace
}  // namespace quorbin::application
