/*
 * Runs reference scans against real files in a temporary folder. Each test writes sources, renames
 * a file or folder on disk, and then asks what must change in the sources that name it. A scan
 * carries the old and new path, the file lists and, optionally, the text open in the editor, which
 * stands in for that file's bytes on disk. Updating writes the other files and leaves the open
 * document's edits to be planned separately.
 */
#include "app/workspace/sidebar/reference_scan.h"
#include "os/files.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::application::sidebar {
namespace {

using Names = std::vector<std::string>;
namespace references = latex::references;

class ReferenceScan : public testing::Test {
protected:
    void write(std::string_view path, std::string_view bytes) {
        ASSERT_TRUE(os::create_folders((root / path).parent_path()));
        ASSERT_TRUE(os::write_file(root / path, bytes));
    }
    // An unreadable file gives "missing", so a comparison fails with a visible value.
    std::string read(std::string_view path) { return os::read_file(root / path).value_or("missing"); }

    /// A scan after `from` became `to` on disk, listing the files as they were before.
    Scan moved(std::string from, std::string to, Names tex_files, Names files) {
        // The rename comes first because a scan runs after the move: the lists it gets may still
        // hold old names, while the disk has the new ones.
        EXPECT_TRUE(project().rename(from, to));
        return {std::nullopt, from, to, std::move(tex_files), std::make_shared<const Names>(std::move(files)),
                "main.tex"};
    }

    // Opens the project afresh at each call, so each step starts from what is on disk at that
    // moment.
    core::Project project() const { return test::must(core::Project::open(root.path())); }

    test::TemporaryFolder root;
};

TEST_F(ReferenceScan, FindsReferencesInEverySourceAndInTheMovedFilesThemselves) {
    write("main.tex", "\\graphicspath{{figs/}}\n\\input{ch/intro}\n\\includegraphics{plot}\n");
    write("ch/intro.tex", "\\input{ch/part}\n");
    write("ch/part.tex", "");
    write("figs/plot.png", "");
    write("notes.tex", "\\input{ch/intro}\n\\input{ch/intro.tex}\n");
    const Names tex{"ch/intro.tex", "ch/part.tex", "main.tex", "notes.tex"};
    const Names all{"ch/intro.tex", "ch/part.tex", "figs/plot.png", "main.tex", "notes.tex"};
    const auto scan = moved("ch", "chapters", tex, all);

    const auto found = scan.run(project());
    // The four are one in the moved intro.tex itself, one in main.tex and two in notes.tex. The
    // graphic `plot` resolves through figs/, which did not move, so it adds none.
    EXPECT_EQ(update_title(found), "Update 4 references in 3 files?");
    // A moved source is reported under its new path, and a reference written with its extension
    // keeps it.
    EXPECT_EQ(update_lines(found), (Names{"chapters/intro.tex:1  ch/part \u2192 chapters/part",
                                          "main.tex:2  ch/intro \u2192 chapters/intro",
                                          "notes.tex:1  ch/intro \u2192 chapters/intro",
                                          "notes.tex:2  ch/intro.tex \u2192 chapters/intro.tex"}));

    // The same scan still works when the list already shows the files where they are now.
    auto later = scan;
    // The lists may be reloaded between the rename and the scan, so old and new names must lead to
    // the same edits.
    later.tex_files = {"chapters/intro.tex", "chapters/part.tex", "main.tex", "notes.tex"};
    later.files = std::make_shared<const Names>(
        Names{"chapters/intro.tex", "chapters/part.tex", "figs/plot.png", "main.tex", "notes.tex"});
    EXPECT_EQ(update_lines(later.run(project())), update_lines(found));
}

TEST_F(ReferenceScan, PassesOverWhatIsNoFileOfTheProject) {
    write("main.tex", "\\graphicspath{{figs/}}\n\\input{intro}\n\\includegraphics{logo}\n");
    write("intro/a.tex", "");
    write("logo.png", "");
    write("figs/other.png", "");
    // `\input{intro}` means the file intro.tex, not the folder intro, so moving the folder leaves
    // it alone.
    const auto folder = moved("intro", "parts", {"main.tex"}, {"intro/a.tex", "logo.png", "main.tex"});
    EXPECT_TRUE(folder.run(project()).empty());
    // figs/ is searched for graphics but holds no logo, so `logo` is the one in the root, which
    // did not move.
    const auto images = moved("figs", "images", {"main.tex"}, {"figs/other.png", "logo.png", "main.tex"});
    EXPECT_TRUE(images.run(project()).empty());
}

TEST_F(ReferenceScan, RewritesFilesInTheirEncodingAndLeavesTheOpenDocumentToTheEditor) {
    write("main.tex", "% caf\xe9\n\\usepackage[latin1]{inputenc}\n\\input{a}\n");
    write("b.tex", "\\input{a}\n");
    write("c.tex", "\\input{a} % \xe9\n\\usepackage[latin1]{inputenc}\n");
    write("a.tex", "");
    // Latin-1 has no byte for a Greek alpha, so the new name cannot be written into main.tex or
    // c.tex. Both must then keep their bytes and be reported as errors.
    auto scan = moved("a.tex", "\u03b1.tex", {"a.tex", "b.tex", "c.tex", "main.tex"},
                      {"a.tex", "b.tex", "c.tex", "main.tex"});
    scan.open = OpenText{"b.tex", "unsaved\n\\input{a}\n"};

    const auto outcome = update_references(scan, project());
    EXPECT_EQ(read("b.tex"), "\\input{a}\n");
    ASSERT_EQ(outcome.found.size(), 3u);
    EXPECT_EQ(outcome.found[0].path, "b.tex");
    EXPECT_EQ(outcome.found[0].edits.front().line, 2u);
    EXPECT_EQ(read("main.tex"), "% caf\xe9\n\\usepackage[latin1]{inputenc}\n\\input{a}\n");
    ASSERT_EQ(outcome.errors.size(), 2u);
    EXPECT_TRUE(outcome.errors[0].starts_with("c.tex: ")) << outcome.errors[0];
    EXPECT_EQ(update_message(outcome, 1).substr(0, 22), "Couldn't update c.tex:");

    // The same scan with a name that Latin-1 can hold: the old path is still a.tex, and the \xe9
    // bytes must come through unchanged.
    scan.new_path = "z.tex";
    ASSERT_TRUE(project().rename("\u03b1.tex", "z.tex"));
    const auto fine = update_references(scan, project());
    EXPECT_TRUE(fine.errors.empty());
    EXPECT_EQ(read("main.tex"), "% caf\xe9\n\\usepackage[latin1]{inputenc}\n\\input{z}\n");
    // The encoding is declared below the \xe9 here, so it has to be known before the first line is
    // decoded.
    EXPECT_EQ(read("c.tex"), "\\input{z} % \xe9\n\\usepackage[latin1]{inputenc}\n");
    // The second argument counts edits made in the open document: 2 written to disk and 1 in the
    // editor make 3. With an empty outcome the 1 stands alone.
    EXPECT_EQ(update_message(fine, 1), "Updated 3 references.");
    EXPECT_EQ(update_message({}, 1), "Updated 1 reference.");
}

TEST_F(ReferenceScan, PlansTheOpenDocumentAgainWhenItChangedMeanwhile) {
    write("a.tex", "");
    auto scan = moved("a.tex", "b.tex", {"a.tex", "main.tex"}, {"a.tex", "main.tex"});
    scan.open = OpenText{"main.tex", "\\input{a}\n"};
    const auto outcome = update_references(scan, project());
    ASSERT_EQ(outcome.found.size(), 1u);

    // Unchanged text takes the edits already planned. Changed text is planned anew, since the old
    // positions would land in the wrong place, and a document with another path gets none.
    const auto same = open_document_edits(scan, outcome, "main.tex", "\\input{a}\n");
    EXPECT_EQ(same, outcome.found.front().edits);
    const std::string typed = "typed meanwhile \\input{a}\n";
    const auto again = open_document_edits(scan, outcome, "main.tex", typed);
    EXPECT_EQ(references::apply(typed, again), "typed meanwhile \\input{b}\n");
    EXPECT_TRUE(open_document_edits(scan, outcome, "other.tex", typed).empty());
}

}  // namespace
}  // namespace quorbin::application::sidebar
