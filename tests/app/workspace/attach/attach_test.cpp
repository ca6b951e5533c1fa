/*
 * Pastes and drops attachments into a whole workspace and checks the editor text, the files on
 * disk and the messages shown. An image is stored in the project and gets a labelled figure, a
 * .tex file becomes an \input line, and other things are left to the editor or refused. Most tests
 * hand a ClipboardItem straight to paste_attachments, while two go through the editors' own paste.
 * The figure may arrive after the paste call has returned, so tests wait for its label before they
 * read the rest.
 */
#include "../workspace_fixture.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/attach/attach.h"
#include "tamsi/base/input/actions.h"
#include "testing/images.h"

namespace quorbin::application::attach {
namespace {

const std::string png(test::red_pixel_png);
const std::string main_tex = "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";

class AttachTest : public WorkspaceFixture {
protected:
    // The files are written before the project opens. Its root is the paper folder, so tests name
    // files without that prefix.
    void SetUp() override {
        folder.write("paper/main.tex", main_tex);
        folder.write("paper/chapters/one.tex", "One.\n");
        folder.write("paper/refs.bib", "@book{a,}\n");
        open_project();
    }

    // Tells whether the attachment code claimed the item. True does not mean that the figure is in
    // the text yet.
    bool paste(ClipboardItem item) {
        bool taken = false;
        update([&](Context& window) {
            workspace().update([&](Workspace& self) { taken = paste_attachments(self, item, window); });
        });
        return taken;
    }
};

TEST_F(AttachTest, APastedScreenshotIsStoredOnceAndFiguredTwiceWithTheirOwnLabels) {
    const ClipboardItem screenshot{.image = ClipboardImage{"image/png", png}};
    ASSERT_TRUE(paste(screenshot));
    // The closing brace keeps this from matching "fig:pasted-image-2}". The wait also makes sure
    // that the first label is in the text before the second paste has to avoid it.
    ASSERT_TRUE(wait_until([&] { return text().contains("fig:pasted-image}"); }));
    ASSERT_TRUE(paste(screenshot));
    ASSERT_TRUE(wait_until([&] { return text().contains("fig:pasted-image-2}"); }));
    EXPECT_EQ(on_disk("figures/pasted-image.png"), png);
    // Equal bytes reuse the stored file, so only the label gets the suffix -2.
    EXPECT_FALSE(os::exists(ws().project->root() / "figures/pasted-image-2.png"));
    EXPECT_THAT(text(), testing::HasSubstr("\\usepackage{graphicx}\n\\begin{document}"));
    EXPECT_THAT(text(),
                testing::HasSubstr("\\includegraphics[width=0.8\\linewidth]{figures/pasted-image.png}"));
}

TEST_F(AttachTest, AScreenshotPastedInTheVisualEditorBecomesAFigure) {
    run(&Workspace::toggle_visual);
    ASSERT_TRUE(ws().visual);
    desktop().clipboard = ClipboardItem{.image = ClipboardImage{"image/png", png}};
    // Dispatching Paste to the visual editor's focus tests its own handler, which the paste helper
    // would bypass.
    dispatch(tamsi::base::input::Paste{}, ws().visual_editor->focus);
    ASSERT_TRUE(wait_until([&] { return text().contains("fig:pasted-image}"); }));
    EXPECT_EQ(on_disk("figures/pasted-image.png"), png);
}

TEST_F(AttachTest, InTheVisualEditorADropLandsUnderThePointerAndAFigureAtTheVisualCaret) {
    const std::string two = "\\documentclass{article}\n\\begin{document}\nOne two.\n\\end{document}\n";
    folder.write("paper/two.tex", two);
    open_file("two.tex");
    run(&Workspace::toggle_visual);
    ASSERT_FALSE(ws().source_shown());
    settle();
    const size_t into = two.find("two.");
    // This is a round trip: the source offset becomes a point in the visual editor, and
    // caret_to_pointer has to turn that point back into the same offset.
    const auto point = ws().visual_editor->caret_place(into, true);
    ASSERT_TRUE(point);
    update([&](Context&) {
        workspace().update([&](Workspace& self) { caret_to_pointer(self, point->first); });
    });
    EXPECT_EQ(ws().source->selections().active_range(), Range::at(into));

    // The check for room leaves the caret where it was.
    bool takes = false;
    update([&](Context& window) {
        workspace().update([&](Workspace& self) { takes = takes_float(self, window); });
    });
    EXPECT_TRUE(takes);
    EXPECT_EQ(ws().source->selections().active_range(), Range::at(into));
    // A caret inside a paragraph sends the figure to the paragraph's nearer edge, as in the source editor:
    // the paragraph stays whole.
    ASSERT_TRUE(paste({.image = ClipboardImage{"image/png", png}}));
    ASSERT_TRUE(wait_until([&] { return text().contains("fig:pasted-image}"); }));
    const size_t figure = text().find("\\begin{figure}");
    EXPECT_GT(figure, text().find("\\begin{document}"));
    // The caret stands after 4 of the 8 characters of "One two.", and the figure goes before the
    // paragraph.
    EXPECT_LT(text().find("\\end{figure}"), text().find("One two.")) << text();
    EXPECT_LT(text().find("\\usepackage{graphicx}"), text().find("\\begin{document}"));

    // A LaTeX file goes in under the pointer as any typed text would.
    update([&](Context& window) {
        workspace().update([&](Workspace& self) { drop_entry(self, "chapters/one.tex", window); });
    });
    EXPECT_THAT(text(), testing::HasSubstr("\\input{chapters/one}"));
}

TEST_F(AttachTest, AFigureInAChapterLoadsItsPackageInTheMainDocumentOnDisk) {
    open_file("chapters/one.tex");
    ASSERT_TRUE(paste({.image = ClipboardImage{"image/png", png}}));
    ASSERT_TRUE(told("Added \\usepackage{graphicx} to main.tex."));
    EXPECT_THAT(on_disk("main.tex"), testing::HasSubstr("\\usepackage{graphicx}\n\\begin{document}"));
    EXPECT_THAT(text(), testing::HasSubstr("fig:pasted-image"));
    EXPECT_THAT(text(), testing::Not(testing::HasSubstr("usepackage")));
}

TEST_F(AttachTest, WhatIsNoAttachmentIsLeftToTheEditorOrRefused) {
    EXPECT_FALSE(paste(ClipboardItem::from_text("words")));
    open_file("refs.bib");
    // Both refusals return false, but plain text is passed over without a check for a message,
    // while an image in a .bib file must explain itself.
    EXPECT_FALSE(paste({.image = ClipboardImage{"image/png", png}}));
    EXPECT_TRUE(told("Images can only be pasted into a .tex file."));

    open_file("main.tex");
    update([&](Context& window) {
        workspace().update([&](Workspace& self) {
            // letter.docx is never written to disk, so its name alone has to be enough for the
            // refusal. The drop that follows in the same update must still work.
            drop_files(self, {folder / "paper/letter.docx"}, window);
            drop_entry(self, "chapters/one.tex", window);
        });
    });
    EXPECT_TRUE(told("Drop an image (pdf, png, jpg, jpeg, eps) or a .tex file."));
    EXPECT_THAT(text(), testing::HasSubstr("\\input{chapters/one}"));
}

TEST_F(AttachTest, TheEditorHandsAPastedPictureOver) {
    desktop().clipboard = ClipboardItem{.image = ClipboardImage{"image/png", png}};
    // The key press covers the source editor's route into the attachment code.
    press("ctrl-v");
    EXPECT_TRUE(wait_until([&] { return text().contains("\\label{fig:pasted-image}"); }));
}

}  // namespace
}  // namespace quorbin::application::attach
