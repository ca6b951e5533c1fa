/*
 * Checks the parts of attaching that need no window. Layout picks an image folder, gives files
 * clean names and copies them into the project; pasted_sources and dropped_sources decide what
 * counts as an attachment, and input_line writes the line for a .tex file. DocumentLabels and
 * PreambleFiles read the rest of the document through an index. Folders and placed files are named
 * from the project root, whereas insertions are named from the main document's folder, as LaTeX
 * will read them.
 */
#include "app/workspace/attach/entries.h"
#include "app/workspace/attach/labels.h"
#include "app/workspace/attach/layout.h"
#include "latex/index/index.h"
#include "testing/images.h"
#include "testing/temporary_folder.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace quorbin::application::attach {
namespace {

using testing::ElementsAre;

// Import needs a real picture here, since it rejects bytes such as "not a picture".
const std::string png(test::red_pixel_png);

class LayoutTest : public testing::Test {
protected:
    // The text stands for what the open editor holds, which may differ from the files on disk. An
    // empty main folder is the project root.
    Layout layout(std::string main_folder = "", std::vector<std::string> tex_files = {},
                  std::string text = "") {
        return Layout{std::move(text), core::Project::open(project.path()).value(), std::move(main_folder),
                      std::move(tex_files), false};
    }

    quorbin::test::TemporaryFolder project;
    quorbin::test::TemporaryFolder outside;
};

TEST_F(LayoutTest, ImagesGoWhereTheDocumentKeepsMostOfItsFigures) {
    struct Case {
        std::string main_folder;
        // What chapter.tex holds on disk, as opposed to the text being edited.
        std::string saved;
        std::string edited;
        std::string folder;
    };
    // Figures in saved and edited text count together, and "./img" is the same folder as "img". In
    // the first case img has two figures against one in the root and wins; in the second, one
    // against one still gives img; in the third the root wins by two to one. Paths start at the
    // main folder, so "pics" under thesis becomes "thesis/pics". A folder outside the project is
    // ignored, and with nothing left to count the answer is "figures" beside the main document.
    const Case cases[] = {
        {"", "\\includegraphics{img/a.png} \\includegraphics{./img/b.png}", "\\includegraphics{c.png}",
         "img"},
        {"", "\\includegraphics{img/a.png}", "\\includegraphics{c.png}", "img"},
        {"", "\\includegraphics{a.pdf}\\includegraphics{b.pdf}", "\\includegraphics{img/c.png}", ""},
        {"thesis", "", "\\includegraphics{pics/x.pdf}", "thesis/pics"},
        {"", "\\includegraphics{../elsewhere/x.png}", "", "figures"},
        {"thesis", "no figures at all", "", "thesis/figures"},
    };
    for (const auto& [main_folder, saved, edited, folder] : cases) {
        SCOPED_TRACE(fmt::format("{} | {}", saved, edited));
        project.write("chapter.tex", saved);
        // missing.tex is never written, so a listed file that cannot be read must not spoil the
        // choice.
        EXPECT_EQ(layout(main_folder, {"chapter.tex", "missing.tex"}, edited).choose_image_folder(), folder);
    }
    auto with_folder = layout("thesis", {"chapter.tex"}, "\\includegraphics{pics/x.pdf}");
    // An existing figures folder outranks the count, which would otherwise give "thesis/pics".
    with_folder.has_figures_folder = true;
    EXPECT_EQ(with_folder.choose_image_folder(), "thesis/figures");
}

TEST_F(LayoutTest, PlacingNeverOverwritesButReusesEqualBytes) {
    auto placing = layout();
    // Runs of spaces and brackets become single dashes and the extension turns lower case.
    EXPECT_EQ(placing.place("figures", "Holiday Photo (1).JPG", "one").value(),
              "figures/Holiday-Photo-1.jpg");
    EXPECT_EQ(placing.place("figures", "Holiday Photo (1).JPG", "one").value(),
              "figures/Holiday-Photo-1.jpg");
    // The same name with other bytes gets the suffix -2, and the first file keeps its content.
    EXPECT_EQ(placing.place("figures", "Holiday Photo (1).JPG", "two").value(),
              "figures/Holiday-Photo-1-2.jpg");
    EXPECT_EQ(placing.place("", "???.png", "three").value(), "image.png");
    EXPECT_EQ(project.read("figures/Holiday-Photo-1.jpg"), "one");
    EXPECT_EQ(project.read("figures/Holiday-Photo-1-2.jpg"), "two");
    // Folders outside the project and the .git folder are refused with an error.
    EXPECT_FALSE(placing.place("../out", "a.png", "x"));
    EXPECT_FALSE(placing.place(".git", "a.png", "x"));
}

TEST_F(LayoutTest, ImportCopiesWhatIsOutsideAndNamesItFromTheMainDocument) {
    project.write("thesis/main.tex", "\\documentclass{book}");
    project.write("figs/plot.pdf", "%PDF");
    const Path chapter = outside.write("Chapter Two.tex", "two");
    const Path photo = outside.write("photo.PNG", png);
    const Path letter = outside.write("letter.docx", "docx");
    // Six sources give five insertions, because the .docx is skipped without failing the import.
    // The plot is already in the project, so it is not copied. The photo and the pasted pictures
    // have equal bytes but different names and get separate files: reuse works per name, so just
    // the two pasted ones share a file.
    const std::vector<Source> sources{chapter,    Path(project / "figs/plot.pdf"), letter, photo, Pasted{png},
                                      Pasted{png}};
    auto insertions = layout("thesis").import(sources);
    ASSERT_TRUE(insertions) << insertions.error().chain();
    EXPECT_THAT(*insertions, ElementsAre(Insertion{Kind::Tex, "Chapter-Two.tex"},
                                         Insertion{Kind::Graphic, "../figs/plot.pdf"},
                                         Insertion{Kind::Graphic, "figures/photo.png"},
                                         Insertion{Kind::Graphic, "figures/pasted-image.png"},
                                         Insertion{Kind::Graphic, "figures/pasted-image.png"}));
    EXPECT_EQ(project.read("thesis/Chapter-Two.tex"), "two");
    EXPECT_EQ(project.read("thesis/figures/pasted-image.png"), png);
    EXPECT_FALSE(std::filesystem::exists(project / "thesis/letter.docx"));

    // Unlike an unsupported file type, a pasted picture that cannot be recognised fails the
    // import.
    auto damaged = layout().import(std::vector<Source>{Pasted{"not a picture"}});
    EXPECT_FALSE(damaged);
}

TEST_F(LayoutTest, TakenLabelsReadTheOpenFileFromItsEditor) {
    project.write("main.tex", "\\label{fig:old} \\input{chapter}");
    project.write("chapter.tex", "\\label{fig:photo}");
    const std::vector<std::string> files{"main.tex", "chapter.tex"};
    auto index = std::make_shared<latex::Index>(latex::build_index(project.path(), files, ""));
    const DocumentLabels labels{"main.tex", index};
    // main.tex is the open file, so its label comes from the editor text and the saved fig:old is
    // left out; fig:photo comes from the index.
    EXPECT_THAT(labels.taken("\\label{fig:new}"), ElementsAre("fig:new", "fig:photo"));
    // Without an index only the labels of the editor text are known.
    const DocumentLabels unindexed{"main.tex", nullptr};
    EXPECT_THAT(unindexed.taken("\\label{a}"), ElementsAre("a"));

    EXPECT_EQ(PreambleFiles(*core::Project::open(project.path()), "", index)("chapter.tex"),
              "\\label{fig:photo}");
    EXPECT_EQ(PreambleFiles(*core::Project::open(project.path()), "", index)("../x.tex"), std::nullopt);
}

TEST(EntriesTest, APasteIsOursOnlyForImageFilesOrAPictureWithoutText) {
    const ClipboardImage picture{"image/png", png};
    EXPECT_FALSE(pasted_sources(ClipboardItem::from_text("words")));
    // Text beside a picture wins, and the paste stays with the editor.
    EXPECT_FALSE(pasted_sources({.text = "a picture of words", .image = picture}));
    ASSERT_TRUE(pasted_sources({.image = picture}));
    EXPECT_TRUE(std::holds_alternative<Pasted>(pasted_sources({.image = picture})->front()));
    EXPECT_EQ(pasted_sources({.text = "a.png b.png", .paths = {"/x/a.png", "/x/b.PNG"}})->size(), 2u);
    // One file of another type rejects the whole paste. A drop is more lenient: one usable file is
    // enough, and the list keeps the others too.
    EXPECT_FALSE(pasted_sources({.paths = {"/x/a.png", "/x/b.zip"}}));

    EXPECT_FALSE(dropped_sources(std::vector<Path>{"/x/letter.docx"}));
    EXPECT_EQ(dropped_sources(std::vector<Path>{"/x/letter.docx", "/x/a.png"})->size(), 2u);
    EXPECT_EQ(input_line("chapters/intro.tex"), "\\input{chapters/intro}");
    // LaTeX adds ".tex" by itself, so that ending can go, but ".TEX" must stay for the file to be
    // found.
    EXPECT_EQ(input_line("chapters/intro.TEX"), "\\input{chapters/intro.TEX}");
}

}  // namespace
}  // namespace quorbin::application::attach
