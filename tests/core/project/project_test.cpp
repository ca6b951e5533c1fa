/*
 * Checks `Project`, the gate through which a project's files are listed, read, written and
 * renamed. Each test gets a fresh root inside a second temporary folder, so that escapes from the
 * root land somewhere the test can see. Paths go in relative to the root and are resolved through
 * links before anything is touched. The later tests build on this: settings are a file in the
 * project, the main document is taken from them or guessed, and a compile's diagnostics are mapped
 * back to project paths. The last test covers moving a project from the earlier folder name to the
 * present one.
 */
#include "core/compiler/result.h"
#include "core/project/migrate.h"
#include "core/project/project.h"
#include "os/files.h"
#include "support/strings.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace quorbin::core {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::StartsWith;

class Projects : public testing::Test {
protected:
    // Takes the link's name first, the reverse of `create_link`. A relative target is stored as
    // given and counts from the link's own folder.
    void link(const Path& name, const Path& target) { must(os::create_link(target, root / name)); }

    test::TemporaryFolder outside;
    // Each of these members needs the one above it, so their order matters: the root is made
    // inside `outside`, and the project opens the root.
    test::TemporaryFolder root{outside.path()};
    Project project = must(Project::open(root.path()));
};

TEST_F(Projects, TheTreeIsSortedBoundedAndFreeOfClutter) {
    for (auto path : {"b.tex", "A.tex", "a.bib", "target", "Target/x", "z/figures/y", "figures/y",
                      ".git/HEAD", "z/node_modules/x", ".DS_Store", "a.quorbin-tmp"})
        root.write(path, "");
    // Sixteen folders deep is still listed, seventeen is not.
    root.write(repeat("z/", 16) + "last", "");
    root.write(repeat("z/", 17) + "too deep", "");
    link("link", "z");
    // Folders come before files, each sorted without regard to case. The skipped "figures" is a
    // path from the root, so "z/figures" stays. "link" points to a folder but is listed as an
    // entry and not entered, which also keeps a link to a parent from looping.
    EXPECT_THAT(file_paths(must(project.tree(std::array<std::string_view, 1>{"figures"}))),
                ElementsAre("Target/x", "z/figures/y", repeat("z/", 16) + "last", "a.bib", "A.tex", "b.tex",
                            "link", "target"));
    EXPECT_EQ(error_of(Project::open(root / "b.tex")),
              fmt::format("project root {}/b.tex is not a directory", root.path()));
}

TEST_F(Projects, ReadingTheTreeAgainListsOnlyTheFoldersOfTheChanges) {
    for (auto path : {"a/x.tex", "a/sub/y", "b/z", "c/w", ".git/HEAD"})
        root.write(path, "");
    constexpr std::array<std::string_view, 1> skip{".git"};
    const auto earlier = must(project.tree(skip));
    root.write("a/new.tex", "");
    must(os::remove_file(root / "b/z"));
    root.write("d/e/f", "");
    root.write("c/unreported", "");
    root.write(".git/ORIG_HEAD", "");
    // "c/unreported" is left out on purpose: its absence from the result shows that folder "c" was
    // taken from the earlier tree and not read again.
    std::set<std::string, std::less<>> changed{"a/new.tex", "b/z", "d", "d/e", "d/e/f"};
    EXPECT_THAT(file_paths(must(project.tree_again(earlier, changed, skip))),
                ElementsAre("a/sub/y", "a/new.tex", "a/x.tex", "c/w", "d/e/f"));
    changed.insert("c/unreported");
    // Once each change is reported, the partial reading must equal a full one, order included.
    EXPECT_EQ(must(project.tree_again(earlier, changed, skip)), must(project.tree(skip)));
}

TEST_F(Projects, PathsStayInsideTheRoot) {
    root.write("ch/a.tex", "");
    link("out", "..");
    // The target doesn't exist, but writing through the link would create it outside the root, so
    // a missing target is no reason to let the path pass.
    link("dangling", "../missing");
    // Goes through a folder that does not exist and back, then out through "out". It has to be
    // refused although the file system can't follow it.
    link("devious", "missing/../out/x");
    link("hook", ".git/hooks/pre-commit");
    link("loop", "loop");
    // Folders and files that do not exist yet still resolve, as a write may be about to create
    // them.
    EXPECT_EQ(must(project.resolve("ch/../ch/new/b.tex")), root / "ch/new/b.tex");
    EXPECT_EQ(must(project.resolve("")), root.path());
    for (std::string path : {"../x", "/etc/passwd", "out/x", "dangling", "dangling/x", "devious"})
        EXPECT_EQ(error_of(project.write(path, "")), "path '" + path + "' is outside the project root");
    for (std::string path : {".Git/config", "ch/.git", "hook"})
        EXPECT_EQ(error_of(project.resolve(path)),
                  "access to '" + path + "' is not allowed (files inside .git are protected)");
    // A link to itself must end in an error and not in endless following. The explicit length
    // keeps the zero byte in the string, where a plain literal would stop at "..".
    EXPECT_FALSE(project.resolve("loop") || project.resolve({"..\0", 3}));
}

TEST_F(Projects, WritingKeepsLinksAndPermissions) {
    must(project.write("ch/new/a.tex", "one"));
    must(os::set_permissions(root / "ch/new/a.tex", 0600));
    link("alias", "ch/new/a.tex");
    // The write goes to the file behind the link, which keeps its 0600, and the alias remains a
    // way to reach it.
    must(project.write("alias", "two"));
    EXPECT_EQ(root.read("ch/new/a.tex"), "two");
    EXPECT_EQ(must(os::metadata(root / "alias")).permissions, 0600u);
    EXPECT_EQ(error_of(project.write(".", "")), "cannot write to the project root");
    EXPECT_EQ(project.write("ch/new", "").error().message(), "cannot write ch/new");
    // Only "new" is left in "ch": the failed write onto that folder left no temporary file beside
    // it.
    EXPECT_EQ(must(os::list_folder(root / "ch")).size(), 1u);
}

// A write's stamp holds while the file holds that write, and no longer once anything writes to it, even at
// once and with as many bytes: it is taken once the file system's clock has moved past the write.
TEST_F(Projects, APlacedFilesStampTellsEveryWriteAfterIt) {
    struct Case {
        const char* name;
        void (*after)(const Path& file);
    };
    // The first case keeps the size, the second the bytes as well, so comparing size or content
    // would miss them. The third puts another file at the same path.
    const Case cases[] = {
        {"in place, as many bytes", [](const Path& file) { must(os::write_file(file, "THEIRS")); }},
        {"in place, the same bytes", [](const Path& file) { must(os::write_file(file, "theirs")); }},
        {"a new file in its place", [](const Path& file) { must(os::write_atomic(file, "theirs")); }},
    };
    const Path file = root / "main.tex";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Whether two writes fall in the same clock tick is a matter of chance, so each case is
        // tried several times.
        for (int round = 0; round < 5; ++round) {
            const Placed placed = must(project.place("main.tex", "theirs", Stamp::Yes));
            ASSERT_TRUE(placed.stamp);
            EXPECT_EQ(os::FileStamp::of(must(os::metadata(file))), *placed.stamp);
            test.after(file);
            EXPECT_NE(os::FileStamp::of(must(os::metadata(file))), *placed.stamp);
        }
    }
    // A stamp is given only on request.
    EXPECT_FALSE(must(project.place("main.tex", "unasked")).stamp);
}

TEST_F(Projects, WritingNeverMakesAgainARootThatWasMovedOrDeleted) {
    must(project.write("main.tex", "one"));
    std::filesystem::rename(root.path(), outside / "moved");
    // A write normally creates missing folders, as in "ch/new/a.tex" above. It must not do so for
    // the root itself, or the text would land in a new, nearly empty project while the real one
    // lies elsewhere.
    EXPECT_EQ(error_of(project.write("main.tex", "two")),
              fmt::format("the project's folder {} is gone: it was moved or deleted", root.path()));
    EXPECT_FALSE(os::exists(root.path()));
    EXPECT_EQ(outside.read("moved/main.tex"), "one");
    // Puts the folder back at the path the fixture's `root` still stands for.
    std::filesystem::rename(outside / "moved", root.path());
}

TEST_F(Projects, RenamingNeverReplacesAndMovesLinksThemselves) {
    root.write("figs/a", "a");
    link("alias", root.write("b", "b"));
    must(project.rename("figs", "images/figs"));
    // Renaming something to its own name succeeds and is not taken for a clash with itself.
    must(project.rename("b", "b"));
    must(project.rename("alias", "other"));
    // The link itself was moved; following it would have renamed "b" instead.
    EXPECT_TRUE(os::is_link(root / "other"));
    EXPECT_EQ(error_of(project.rename("b", "images/figs/a")), "images/figs/a already exists");
    EXPECT_EQ(error_of(project.rename("b", "other")), "other already exists");
    EXPECT_EQ(error_of(project.rename("none", "c")), "none does not exist");
    EXPECT_EQ(error_of(project.rename("", "c")), "cannot rename the project root");
    // Reading both files after the refused renames shows that neither was overwritten or lost.
    EXPECT_EQ(root.read("images/figs/a") + root.read("b"), "ab");
}

TEST_F(Projects, SettingsHaveOneExactForm) {
    EXPECT_TRUE(project.load_settings().error().is_not_found());
    // A file in the folder's place means there are no settings, the same as when nothing is there.
    // It has to go before the save below, which needs the folder.
    root.write(".quorbin", "a file where the folder should be");
    EXPECT_TRUE(project.load_settings().error().is_not_found());
    must(os::remove_file(root / ".quorbin"));
    ProjectSettings settings{
        .main_document = "main.tex", .engine = TeXEngine::PdfLaTeX, .auto_compile = true};
    must(project.save_settings(settings));
    // Options that were not set are written as null and not left out, so the file has the same
    // keys in the same order each time.
    EXPECT_EQ(root.read(settings_file), R"({
  "displayName": null,
  "mainDocument": "main.tex",
  "engine": "pdflatex",
  "autoCompile": true,
  "draft": null,
  "stopOnFirstError": null,
  "shellEscape": null
})");
    EXPECT_EQ(project.load_settings(), settings);
    // An unknown key is ignored, and the options not mentioned stay unset.
    root.write(settings_file, R"({"later": [1]})");
    EXPECT_EQ(project.load_settings(), ProjectSettings());
    // These are refused, not partly read: an engine name in the wrong case, a wrong type, a
    // repeated key, two values, an array and invalid UTF-8.
    for (auto text : {R"({"engine": "LuaLaTeX"})", R"({"draft": "yes"})", R"({"draft": true, "draft": true})",
                      "{} {}", "[]", "\xFF"}) {
        root.write(settings_file, text);
        EXPECT_THAT(error_of(project.load_settings()), StartsWith(fmt::format("{} ", settings_file))) << text;
    }
}

TEST_F(Projects, TheMainDocumentIsChosenOrGuessed) {
    // The settings name a file that does not exist yet, so they can't decide. "0.tex" sorts first
    // but has no `\documentclass`, so it is no candidate either.
    must(project.save_settings({.main_document = "sub/paper.tex"}));
    root.write("0.tex", "a chapter");
    EXPECT_EQ(project.main_document(), std::nullopt);
    // Each file added outranks those before it: any document, then one earlier by name, then
    // "main.tex", and finally the one chosen in the settings, as soon as it exists.
    for (auto better : {"b.tex", "a.tex", "main.tex", "sub/paper.tex"}) {
        root.write(better, "\\documentclass{article}");
        EXPECT_EQ(project.main_document(), better);
    }
}

// A compile reads the main document's text from here, so a guess hands over what it read, as read.
TEST_F(Projects, AGuessedMainDocumentComesWithItsText) {
    root.write("main.tex", "\xEF\xBB\xBF\\documentclass{book} Caf\xC3\xA9");
    auto guessed = project.find_main_document();
    ASSERT_TRUE(guessed && guessed->text);
    EXPECT_EQ(guessed->path, "main.tex");
    // The byte order mark is taken off the text but remembered in the encoding.
    EXPECT_EQ(guessed->text->text, "\\documentclass{book} Caf\xC3\xA9");
    EXPECT_EQ(guessed->text->encoding, text_file::Encoding::Utf8Bom);

    root.write("sub/paper.tex", "\\documentclass{article}");
    must(project.save_settings({.main_document = "sub/paper.tex"}));
    EXPECT_EQ(project.find_main_document()->path, "sub/paper.tex");
    // A document named in the settings is found without being read, so there is no text to hand
    // over.
    EXPECT_FALSE(project.find_main_document()->text);
    // A caller who read the settings already hands them over, and they are not read again.
    EXPECT_EQ(project.find_main_document(ProjectSettings())->path, "main.tex");
}

TEST_F(Projects, DiagnosticsEndUpInProjectFiles) {
    root.write("thesis/ch1.tex", "");
    CompilationResult result{.pdf_path = root / "out/main.pdf"};
    // "./ch1.tex" counts from the main document's folder and becomes "thesis/ch1.tex". The class
    // file lies outside the project, so its error goes to the main document without its line, as
    // 1200 would point at the wrong text there. An entry with no file at all keeps its line.
    result.errors = {{.file = "./ch1.tex", .line = 3},
                     {.file = outside.write("article.cls", ""), .line = 1200}};
    result.warnings = {{.line = 7}};
    result = project.relativize_compilation(root / "thesis/main.tex", result);
    EXPECT_EQ(result.pdf_path, "out/main.pdf");
    EXPECT_THAT(result.errors, ElementsAre(TeXError{.file = "thesis/ch1.tex", .line = 3},
                                           TeXError{.file = "thesis/main.tex"}));
    EXPECT_THAT(result.warnings, ElementsAre(TeXError{.file = "thesis/main.tex", .line = 7}));
}

TEST_F(Projects, TheEarlierLayoutIsMigrated) {
    using enum migrate::MigrateOutcome;
    root.write(".ketterel/settings.json", "{}");
    // The whole-name patterns are rewritten, with their slashes, the "\r\n" and the missing final
    // line end kept. The negated pattern and the longer name ".ketterelx" stay as they are.
    root.write(".gitignore", ".ketterel/\r\n/.ketterel/build\n!.ketterel/\n.ketterelx\n.ketterel");
    EXPECT_EQ(must(migrate::project(root.path())), Moved);
    EXPECT_EQ(root.read(settings_file), "{}");
    EXPECT_EQ(root.read(".gitignore"), ".quorbin/\r\n/.quorbin/build\n!.ketterel/\n.ketterelx\n.quorbin");
    // A second run finds nothing left to move, so it can be repeated without harm.
    EXPECT_EQ(must(migrate::project(root.path())), Unchanged);

    std::filesystem::remove(root / ".gitignore");
    // The ignore file is now a link, and what it points to must not be rewritten.
    std::filesystem::create_symlink(root.write("elsewhere", ".ketterel"), root / ".gitignore");
    must(migrate::project(root.path()));
    EXPECT_EQ(root.read("elsewhere"), ".ketterel");

    // The byte 0xFF is not valid UTF-8, so the file can't be updated as text, and the error names
    // it.
    auto attributes = root.write(".gitattributes", ".ketterel \xFF");
    EXPECT_EQ(migrate::project(root.path()).error().message(), "cannot update " + attributes.string());
    root.write(".ketterel/again", "");
    // With both folders present the answer comes before the still unreadable .gitattributes is
    // reached, so this is an outcome and not an error.
    EXPECT_EQ(must(migrate::project(root.path())), BothExist);
}

}  // namespace
}  // namespace quorbin::core
