/*
 * Drives the figure dialog through a real workspace window, then checks its width, caption and
 * label rules as plain functions. The fixture writes a small LaTeX project, opens a chapter in a
 * subfolder and leaves that chapter as the editor text. The dialog tests open the dialog over the
 * editor, act by element id, key press, clipboard or file drop, and read back the visible
 * messages, the editor text or the files. Imports end later than the click that starts them, so
 * their results are waited for.
 */
#include "../workspace_fixture.h"
#include "app/workspace/figure_dialog/figure_dialog.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "testing/images.h"

namespace quorbin::application::figure_dialog {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using tamsi::base::input::InputBaseState;

const std::string png(test::red_pixel_png);
// The chapter is reached through \input, which makes this file's folder the one that image paths
// start from.
const std::string main_tex = "\\documentclass{article}\n\\usepackage{graphicx}\n\\begin{document}\n"
                             "\\input{chapters/one}\n\\end{document}\n";
// The four-digit width and the two spaces in the caption are there on purpose: a dialog that
// rewrote the figure from its displayed fields would lose both.
const std::string figure = "\\begin{figure}\n  \\includegraphics[width=0.3333\\linewidth]{figures/plot.png}\n"
                           "  \\caption{Old  words}\n\\end{figure}";

class FigureDialogTest : public WorkspaceFixture {
protected:
    // The chapter is opened last, so text() is the chapter and not main.tex. Scan.PDF has an
    // upper-case extension, to show that the image list ignores case there.
    void SetUp() override {
        folder.write("paper/main.tex", main_tex);
        folder.write("paper/chapters/one.tex", "Intro.\n\n" + figure + "\nEnd.\n");
        folder.write("paper/figures/plot.png", png);
        folder.write("paper/figures/Scan.PDF", "%PDF");
        folder.write("paper/figures/50%.png", png);
        folder.write("paper/notes.txt", "notes\n");
        open_project();
        open_file("chapters/one.tex");
    }

    // Without a range the dialog inserts a new figure; with one it edits the figure standing
    // there. The opening animation must end before elements are looked up and clicked.
    void open_dialog(std::optional<Range> edited = {}) {
        run(&figure_dialog::open, edited);
        finish_animations();
    }
    // Searches the text as it is now, but takes the length from the constant, so the range fits
    // only while the figure is unchanged. In the fresh chapter "Intro.\n\n" puts the start at 8.
    Range figure_range() const {
        const size_t start = text().find("\\begin{figure}");
        return {start, start + figure.size()};
    }
    void click_id(ElementId id) { click(center_of(id)); }
};

TEST_F(FigureDialogTest, ANewFigureInAChapterNamesItsImageFromTheMainDocumentsFolder) {
    open_dialog();
    ASSERT_TRUE(shows("Insert figure"));
    EXPECT_TRUE(shows("figures/plot.png"));
    EXPECT_TRUE(shows("figures/Scan.PDF"));
    EXPECT_FALSE(shows("../figures/plot.png"));
    // TeX would take the rest of the line for a comment.
    EXPECT_FALSE(shows("figures/50%.png"));
    // The filter ignores case: PLOT hides Scan.PDF but keeps plot.png.
    type("PLOT");
    EXPECT_FALSE(shows("figures/Scan.PDF"));
    // With no image chosen yet, OK leaves the dialog open.
    click_id("figure-ok");
    EXPECT_TRUE(shows("Insert figure"));

    // Index 0 counts within the filtered list, where plot.png now comes first.
    click_id(ElementId("figure-image", 0));
    EXPECT_TRUE(shows("Image: figures/plot.png"));
    click_id("figure-ok");
    finish_animations();
    EXPECT_FALSE(shows("Insert figure"));
    // Nothing was typed for these: 0.8 is the width a new figure starts with, and the label comes
    // from the file name, so figures/plot.png gives fig:plot.
    EXPECT_THAT(text(), testing::HasSubstr("\\includegraphics[width=0.8\\linewidth]{figures/plot.png}"));
    EXPECT_THAT(text(), testing::HasSubstr("\\label{fig:plot}"));
}

TEST_F(FigureDialogTest, EditingChangesOnlyWhatWasTyped) {
    open_dialog(figure_range());
    ASSERT_TRUE(shows("Edit figure"));
    EXPECT_TRUE(shows("Image: figures/plot.png"));
    // OK without any edit has to leave the figure as it was, character for character.
    click_id("figure-ok");
    finish_animations();
    EXPECT_FALSE(shows("Edit figure"));
    EXPECT_THAT(text(), testing::HasSubstr(figure));

    open_dialog(figure_range());
    // The caption field has the focus when a figure is edited, so the keys reach it without a
    // click.
    press("cmd-a");
    type("50% done");
    click_id("figure-ok");
    EXPECT_TRUE(shows("Write \\% for a percent sign."));
    // The refused caption kept the dialog open, so the same field can be corrected and sent with
    // enter.
    press("cmd-a");
    type("New");
    press("enter");
    finish_animations();
    EXPECT_THAT(text(), testing::HasSubstr("width=0.3333\\linewidth]{figures/plot.png}\n  \\caption{New}\n"
                                           "\\end{figure}"));
}

TEST_F(FigureDialogTest, AFigureChangedMeanwhileIsNotOverwritten) {
    open_dialog(figure_range());
    // The edit goes straight to the editor's state because typed keys would go to the dialog.
    // Offset 20 lies inside the command name, so the text becomes \inxcludegraphics and no longer
    // matches what the dialog read when it opened.
    workspace()->source.update([&](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, Range::at(figure_range().start + 20));
        editor.change_text(TextReplacement::selections("x"), ChangeOptions::program());
    });
    click_id("figure-ok");
    EXPECT_TRUE(shows("The figure changed while the dialog was open. Nothing was written."));
}

TEST_F(FigureDialogTest, FiguresGoOnlyInATexFile) {
    open_file("notes.txt");
    open_dialog();
    EXPECT_TRUE(shows("Figures go in a .tex file."));
    EXPECT_FALSE(shows("Insert figure"));
}

// A clipboard picture carries no file name, so the import names it pasted-image.png and puts it in
// the project's figures folder.
TEST_F(FigureDialogTest, APastedPictureIsImportedAndChosen) {
    open_dialog();
    desktop().clipboard = ClipboardItem{.text = "words"};
    click_id("figure-paste");
    EXPECT_TRUE(shows("The clipboard holds no image."));
    desktop().clipboard = ClipboardItem{.image = ClipboardImage{"image/png", png}};
    click_id("figure-paste");
    ASSERT_TRUE(wait_until([&] { return shows("Image: figures/pasted-image.png"); }));
    EXPECT_TRUE(os::exists(ws().project->root() / "figures/pasted-image.png"));
}

TEST_F(FigureDialogTest, OnlyTheFirstDroppedImageIsTakenAndAnUploadIsChosen) {
    const Path outside = folder.write("elsewhere/notes.txt", "x");
    const Path picture = folder.write("elsewhere/Photo One.png", png);
    open_dialog();
    // A drop needs both phases with the same paths, first entering over the dialog and then
    // letting go.
    auto drop = [&](std::vector<Path> paths) {
        const Point at = center_of("figure-dialog");
        for (const auto phase : {FileDropEvent::Phase::Entered, FileDropEvent::Phase::Dropped})
            send(FileDropEvent{phase, at, {paths}});
        settle();
    };
    drop({outside});
    EXPECT_TRUE(shows("Drop an image (pdf, png, jpg, jpeg, eps)."));
    // A picture of the project keeps its name, and TeX would take this one's % for a comment.
    drop({ws().project->root() / "figures/50%.png"});
    ASSERT_TRUE(wait_until([&] { return shows("That is not an image LaTeX can include."); }));
    EXPECT_FALSE(shows("Image: figures/50%.png"));
    // The text file is passed over, Photo One.png is taken and second.png is left alone. The space
    // in the name becomes a hyphen.
    drop({outside, picture, folder.write("elsewhere/second.png", png)});
    ASSERT_TRUE(wait_until([&] { return shows("Image: figures/Photo-One.png"); }));
    EXPECT_FALSE(os::exists(ws().project->root() / "figures/second.png"));

    click_id("figure-upload");
    ASSERT_EQ(desktop().open_panels.size(), 1u);
    // Answers the file panel as a user would. The file holds just the word jpeg and is accepted
    // all the same.
    desktop().open_panels.front().done(std::vector{folder.write("elsewhere/scan.jpg", "jpeg")});
    desktop().open_panels.pop_front();
    ASSERT_TRUE(wait_until([&] { return shows("Image: figures/scan.jpg"); }));
}

TEST(FigureChecks, WidthsCaptionsAndLabels) {
    EXPECT_EQ(width_text(0.8f), "0.8");
    // The shown width is capped at 1, though the figure may hold more.
    EXPECT_EQ(width_text(1.5f), "1");
    // The second argument is the width the figure had. 0.3333 is shown as 0.333, so a field still
    // reading 0.333 counts as untouched and gives back 0.3333. In the same way 1.5, shown as 1,
    // survives.
    EXPECT_EQ(width_of("0.333", 0.3333f).value(), std::optional(0.3333f));
    EXPECT_EQ(width_of("1", 1.5f).value(), std::optional(1.5f));
    // An emptied field means no width at all, not the old one.
    EXPECT_EQ(width_of("", 0.5f).value(), std::optional<float>());
    // Both ends of the range, 0.05 and 1, are allowed. With no old width, the typed text is judged
    // alone.
    for (const std::string_view accepted : {"0.05", "1", ".5"})
        EXPECT_TRUE(width_of(accepted, std::nullopt)) << accepted;
    for (const std::string_view refused : {"0.04", "1.01", "50%", "nan", "x"})
        EXPECT_FALSE(width_of(refused, std::nullopt)) << refused;

    // A caption that differs from the old one just in its white space counts as untouched, so the
    // old line break is kept.
    EXPECT_EQ(caption_of("Old words", "Old\n  words").value(), "Old\n  words");
    EXPECT_EQ(caption_of("A \\{ b", "").value(), "A \\{ b");
    // Equal numbers of braces are not enough: here one closes before any is open. The escaped
    // brace above is not counted.
    EXPECT_FALSE(caption_of("}a{", ""));
    EXPECT_FALSE(caption_of("50% done", ""));
    EXPECT_EQ(caption_of("50\\% done", "").value(), "50\\% done");
    // A bare percent sign is refused when typed, but a caption that already had it passes
    // unchanged.
    EXPECT_EQ(caption_of("50% kept", "50% kept").value(), "50% kept");

    // No value means the label is accepted; a value means it is refused.
    EXPECT_EQ(label_refusal("fig:a_b"), std::nullopt);
    EXPECT_TRUE(label_refusal("a b"));
    EXPECT_TRUE(label_refusal("a#b"));
}

}  // namespace
}  // namespace quorbin::application::figure_dialog
