/*
 * Checks how a new entry gets into a project's bibliography, from the choice of the file to the
 * bytes on disk. The first tests work on strings and a hand-made index: which file the main text
 * points to, whether it lists its references itself, and what the text becomes with the entry
 * added. The later ones write to temporary folders, where encodings, symbolic links and the
 * project's edge come into play.
 */
#include "core/project/project.h"
#include "latex/index/index.h"
#include "os/files.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "zotero/bib.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace quorbin::zotero::bib {
namespace {

using test::error_of;
using test::must;

constexpr std::string_view entry = "@book{new,\n  title = {T},\n}\n";

// Fills in just the folder and the files, which are given relative to that folder.
latex::Index index_of(std::string folder, std::set<std::string, std::less<>> files) {
    latex::Index index;
    index.folder = std::move(folder);
    index.files = std::move(files);
    return index;
}

TEST(BibTarget, PrefersANamedFileThatExists) {
    const struct {
        std::string_view main, folder;
        std::set<std::string, std::less<>> files;
        std::string_view target;
    } cases[] = {
        {R"(\addbibresource{refs.bib}\bibliography{a, b})", "", {"b.bib", "z.bib"}, "b.bib"},
        {R"(\addbibresource{refs.bib}\bibliography{a, b})", "", {"z.bib"}, "refs.bib"},
        {R"(\addbibresource{https://x.org/r.bib}\bibliographystyle{plain})", "", {"m.tex", "z.bib"}, "z.bib"},
        {R"(\bibliography{refs.BIB})", "", {}, "refs.BIB.bib"},
        {R"(\bibliography{lit})", "thesis", {"lit.bib"}, "thesis/lit.bib"},
        {R"(\bibliography{../../out,/abs/x})", "thesis", {}, "thesis/references.bib"},
        {"", "", {}, "references.bib"},
    };
    for (const auto& [main, folder, files, target] : cases)
        EXPECT_EQ(bib_target(main, index_of(std::string(folder), files)), target) << main;
}

// Even a web address counts as a named bibliography, while an environment in a comment or with a
// merely similar name does not count.
TEST(ListsOwnReferences, OnlyAThebibliographyWithNoBibliographyFileNamed) {
    const std::pair<std::string_view, bool> cases[] = {
        {R"(\begin{document}\cite{a}\begin{thebibliography}{9}\bibitem{a} A.\end{thebibliography})", true},
        {R"(\bibliography{refs}\begin{thebibliography}{9}\end{thebibliography})", false},
        {R"(\addbibresource{https://x.org/r.bib}\begin{thebibliography}{9}\end{thebibliography})", false},
        {"% \\begin{thebibliography}{9}\n\\cite{a}", false},
        {R"(\begin{thebibliographies}\end{thebibliographies})", false},
        {"", false},
    };
    for (const auto& [main, expected] : cases)
        EXPECT_EQ(lists_own_references(main), expected) << main;
}

// One blank line parts the entry from the text: three line feeds at the end become two. A text
// with CRLF gets the entry in CRLF as well. Keys differ by case, so New does not stand in the way
// of new, and no value means that the key is there already.
TEST(Appended, KeepsTheTextAndItsLineEndsAndSkipsAKeyThatIsThere) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"", std::string(entry)},
        {"@book{old}\n\n\n", "@book{old}\n\n" + std::string(entry)},
        {"@book{old}\r\n\r\n", "@book{old}\r\n\r\n@book{new,\r\n  title = {T},\r\n}\r\n"},
        {"@book{new, title={X}}", std::nullopt},
        {"@book{New}", "@book{New}\n\n" + std::string(entry)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(appended(text, "new", entry), expected) << text;
}

TEST(AddToBib, CreatesAppendsInTheFilesEncodingAndNeverLosesWhatIsThere) {
    const test::TemporaryFolder project;
    const Path created = project / "deep/refs.bib";
    // The value tells whether the key was there before: false when the entry is written, true on
    // the second call.
    EXPECT_FALSE(must(add_to_bib(created, "new", entry)));
    EXPECT_EQ(project.read("deep/refs.bib"), entry);
    EXPECT_TRUE(must(add_to_bib(created, "new", entry)));

    // A lone e9 byte is not valid UTF-8, so the file is read as Latin-1, and the ï of the new
    // entry, c3 af in UTF-8, must be written as ef.
    const Path latin = project.write("latin.bib", "@book{old, title={Caf\xe9}}\n");
    EXPECT_FALSE(must(add_to_bib(latin, "new", "@book{new, title={Na\xc3\xafve}}\n")));
    EXPECT_EQ(project.read("latin.bib"), "@book{old, title={Caf\xe9}}\n\n@book{new, title={Na\xefve}}\n");
    // Without `must`, false here means a failed result: the emoji has no Latin-1 byte, and the
    // file has to stay as it was.
    EXPECT_FALSE(add_to_bib(latin, "x", "@book{x, title={\xf0\x9f\x98\x80}}\n"));
    EXPECT_EQ(project.read("latin.bib"), "@book{old, title={Caf\xe9}}\n\n@book{new, title={Na\xefve}}\n");

    // A bibliography that cannot be looked at is not a missing one, to be replaced by the new entry alone.
    const Path loop = project / "loop.bib";
    // A link to itself exists but cannot be resolved.
    std::filesystem::create_symlink("loop.bib", loop);
    EXPECT_NE(error_of(add_to_bib(loop, "new", entry)), "");
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST(AddToProject, WritesOnlyWhereTheProjectMayAndThroughItsLinks) {
    const test::TemporaryFolder folder;
    folder.write("outside.bib", "@book{x}\n");
    folder.write("paper/lit/real.bib", "");
    // One link stays inside the project and the other leads out of it; only the first may be
    // written through.
    std::filesystem::create_symlink("lit/real.bib", folder / "paper/linked.bib");
    std::filesystem::create_symlink("../outside.bib", folder / "paper/out.bib");
    folder.write("paper/main.tex", "");
    const auto project = must(core::Project::open(folder / "paper"));
    const latex::Index index = index_of("", {"linked.bib", "lit/real.bib", "main.tex", "out.bib"});

    const struct {
        std::string_view bibliography, target;
        bool added;
    } cases[] = {
        {".git/x", ".git/x.bib", false},
        {"out", "out.bib", false},
        {"linked", "linked.bib", true},
    };
    for (const auto& [bibliography, target, added] : cases) {
        // The doubled braces are literal ones for fmt, so the first case writes
        // `\bibliography{.git/x}`.
        folder.write("paper/main.tex", fmt::format("\\bibliography{{{}}}\n", bibliography));
        const Added outcome = add_to_project(project, "main.tex", index, "new", entry);
        EXPECT_EQ(outcome.target, target);
        EXPECT_EQ(outcome.present.has_value(), added) << target;
    }
    // A refused target leaves no trace, not even the folder above it.
    EXPECT_FALSE(os::exists(folder / "paper/.git"));
    EXPECT_EQ(folder.read("outside.bib"), "@book{x}\n");
    // The entry went into the file behind the link, and the link was not replaced by a file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "paper/linked.bib"));
    EXPECT_EQ(folder.read("paper/lit/real.bib"), entry);
}

}  // namespace
}  // namespace quorbin::zotero::bib
