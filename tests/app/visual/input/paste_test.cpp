/*
 * Drives the editor's copy, cut and paste through dispatched actions and compares the whole LaTeX
 * source, or the inserted piece of it, with what is expected. Text passes from a selection to the
 * fixture's desktop clipboard and back in at the caret, while content from elsewhere is written
 * straight to that clipboard. Steps within a test build on each other: the caret stays after what
 * was last pasted, so later expectations include the earlier insertions.
 */
#include "app/visual/paste/paste.h"
#include "editor_fixture.h"
#include "tamsi/base/input/actions.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual {
namespace {

namespace input = tamsi::base::input;
using editor::VisualEditor;

using VisualClipboard = testing::EditorFixture;

constexpr std::string_view table = "\\begin{tabular}{ll}\na & b \\\\\nc & d\n\\end{tabular}\n\nText here.";

TEST_F(VisualClipboard, WhatWasCopiedHerePastesBackAsItsSource) {
    open_paper(testing::article(table));
    select("a & b");
    dispatch(input::Copy{});
    ASSERT_TRUE(editor->copied);
    // Taken by value as the reference for the paste, so the test does not fix how much of the
    // table's source a selection in its cells copies.
    const std::string fragment = *editor->copied;
    EXPECT_EQ(desktop().clipboard, ClipboardItem::from_text(fragment));

    caret_at("here", 4);
    dispatch(input::Paste{});
    // The paste lands after the word, so searching for it again still gives the insertion point.
    const std::size_t at = value().find("here") + 4;
    EXPECT_EQ(value().substr(at, fragment.size()), fragment);
}

TEST_F(VisualClipboard, ACopyOrCutEndingInsideAReferencesKeyStandsAlone) {
    // With the caret in the key the reference shows as its LaTeX; what goes to the clipboard closes it.
    open_paper(testing::article("By Corollary~\\ref{cor:main} it holds.\r\n\r\nNext line."));
    select("Corollary~\\ref{co");
    dispatch(input::Copy{});
    EXPECT_EQ(editor->copied, "Corollary~\\ref{co}");
    caret_at("Next", 4);
    dispatch(input::Paste{});
    EXPECT_EQ(value(), testing::article(
                           "By Corollary~\\ref{cor:main} it holds.\r\n\r\nNextCorollary~\\ref{co} line."));

    select("Corollary~\\ref{co");
    dispatch(input::Cut{});
    // The cut removes only what was selected, yet the command's opening survives: taking
    // "Corollary~" and "co" out of "\ref{cor:main}" leaves "\ref{r:main}", still a closed
    // reference.
    EXPECT_EQ(value(), testing::article("By \\ref{r:main} it holds.\r\n\r\nNextCorollary~\\ref{co} line."));
    ASSERT_TRUE(desktop().clipboard && desktop().clipboard->text);
    EXPECT_EQ(*desktop().clipboard->text, "Corollary~\\ref{co}");
}

TEST_F(VisualClipboard, PlainTextFromElsewhereIsEscapedUnlessPastedAsSource) {
    open_paper(testing::article("Text here."));
    desktop().clipboard = ClipboardItem::from_text("5% off");
    caret_at("here", 4);
    dispatch(input::Paste{});
    EXPECT_EQ(value(), testing::article("Text here5\\% off."));
    // Counted before the second paste, so the one read belongs to the first.
    EXPECT_EQ(desktop().clipboard_reads, 1u);

    // As source, its comment ends before the full stop after it, which it would otherwise take in.
    dispatch(paste::PastePlainText{});
    EXPECT_EQ(value(), testing::article("Text here5\\% off5% off\n."));
}

TEST_F(VisualClipboard, RichTextIsConvertedAndPicturesGoToTheWorkspace) {
    open_paper(testing::article("Text here."));
    std::vector<ClipboardItem> taken;
    act([&](VisualEditor& self, Context&) {
        self.set_on_paste([&](const ClipboardItem& item, Context&) {
            // Returning false leaves the item to the editor's own conversion; true claims it,
            // which is why the picture below adds nothing to the source.
            if (!item.image)
                return false;
            taken.push_back(item);
            return true;
        });
    });
    caret_at("here", 4);
    desktop().clipboard = ClipboardItem{.text = "bold", .html = "<b>bold</b>"};
    dispatch(input::Paste{});
    EXPECT_EQ(value(), testing::article("Text here\\textbf{bold}."));
    EXPECT_TRUE(taken.empty());
    // RTF is read only where no HTML comes with it.
    desktop().clipboard = ClipboardItem{.text = "it", .html = "<i>it</i>", .rtf = "{\\rtf1 {\\b not}}"};
    dispatch(input::Paste{});
    EXPECT_EQ(value(), testing::article("Text here\\textbf{bold}\\textit{it}."));
    // With no HTML present, the RTF wins over the plain text, hence the bold.
    desktop().clipboard = ClipboardItem{.text = "rtf", .rtf = "{\\rtf1 {\\b rtf}}"};
    dispatch(input::Paste{});
    EXPECT_EQ(value(), testing::article("Text here\\textbf{bold}\\textit{it}\\textbf{rtf}."));

    desktop().clipboard = ClipboardItem{.image = ClipboardImage{"image/png", "png"}};
    dispatch(input::Paste{});
    EXPECT_EQ(value(), testing::article("Text here\\textbf{bold}\\textit{it}\\textbf{rtf}."));
    EXPECT_EQ(taken.size(), 1u);
}

}  // namespace
}  // namespace quorbin::application::visual
