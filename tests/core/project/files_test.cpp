/*
 * Checks the rules for paths in a project and the file operations built on them. The first tests
 * work on path text alone: converting to and from what LaTeX writes, checking names, planning
 * moves and uploads. The next ones use temporary folders to see what cleaning up and copying do
 * when links are in the way. The last two cover the watcher, first the pure sorting of events by
 * path and then a real watch that feeds the same `classify`.
 */
#include "core/files.h"
#include "core/watch.h"
#include "os/files.h"
#include "testing/eventually.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

namespace quorbin::core::files {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;

TEST(ProjectPaths, ConvertToAndFromWhatLaTeXWrites) {
    EXPECT_EQ(normalize("/a/./b//../c"), "a/c");
    // What is written is taken from the folder of the file that contains it. A path that climbs
    // out of the project or is absolute gives nothing.
    EXPECT_EQ(as_project("chapters", "../figures/x.png"), "figures/x.png");
    EXPECT_FALSE(as_project("", "../x") || as_project("a", "/abs"));
    EXPECT_EQ(as_written("chapters/one", "chapters/figures/a.png"), "../figures/a.png");
    EXPECT_EQ(as_written("", "a/b"), "a/b");
    // The name with ".tex" added comes before the name as written, even where that already ends in
    // ".TEX".
    EXPECT_THAT(tex_candidates("a.TEX"), ElementsAre("a.TEX.tex", "a.TEX"));
    EXPECT_EQ(renamed("ch/a.tex", "ch", "parts/ch"), "parts/ch/a.tex");
    // Only whole path components match, so renaming "ch" leaves "chx" alone.
    EXPECT_EQ(renamed("chx/a", "ch", "parts"), std::nullopt);
    EXPECT_TRUE(is_graphic("x.PDF") && is_tex("a/style.STY") && is_image("x.gif"));
    // A name that is nothing but ".tex" has no extension, and an extension on a folder says
    // nothing about the files in it.
    EXPECT_FALSE(is_graphic("x.gif") || is_tex("a/.tex") || is_tex("a.tex/b"));
}

TEST(ProjectPaths, NamesAndMovesAreChecked) {
    // The no-break space at the end is trimmed like an ordinary one.
    EXPECT_EQ(must(check_name(" figs/plot.pdf\u00A0")), "figs/plot.pdf");
    EXPECT_EQ(error_of(check_name("  ")), "Type a name.");
    EXPECT_FALSE(check_name("a/") || check_name("../x") || check_name("/a"));

    // A move has three outcomes: an error, a new path, or an empty optional for something that is
    // already in that folder, shown here as "stays". The callback answers which paths exist, so no
    // files are needed.
    auto move = [](auto source, auto folder) {
        auto result = move_destination(source, folder, [](auto path) { return path == "taken/a.tex"; });
        return result ? result->value_or("stays") : error_of(result);
    };
    EXPECT_EQ(move("ch/a.tex", ""), "a.tex");
    EXPECT_EQ(move("ch/a.tex", "ch"), "stays");
    EXPECT_EQ(move("ch/a.tex", "taken"), "taken/a.tex already exists.");
    EXPECT_EQ(move("ch", "ch/old"), "Can't move ch into itself.");
    EXPECT_EQ(move("ch", ".."), "That path is outside the project.");

    // Sources that yield no usable name are left out without an error: "..", a name that is not
    // UTF-8 and a blank one. The trailing slash of "/x/data/" does not hide its name.
    EXPECT_THAT(upload_plan("figures", std::vector<Path>{"/x/..", "/x/data/", "/x/\xFF", "/x/ "}),
                ElementsAre(Upload{"/x/data/", "figures/data"}));
}

TEST(StaleTemporaries, OnlyThoseOfAnEndedProcessAreRemoved) {
    const test::TemporaryFolder folder;
    // This name carries the running test's own process, so it stands for a write still under way
    // and must survive.
    const auto own = temporary_beside(folder / "main.tex").filename().string();
    // No process has a number this high.
    constexpr std::string_view ended = ".main.tex.99999999-3.quorbin-tmp";
    // "notes.quorbin-tmp" has the ending but no process number, so it can't be tied to an ended
    // process and stays.
    const std::string kept[] = {own, "notes.quorbin-tmp", "main.tex"};
    for (const auto& name :
         {std::string(ended), "chapters/" + std::string(ended), ".quorbin/" + std::string(ended)})
        folder.write(name, "x");
    for (const auto& name : kept)
        folder.write(name, "x");
    // A link is left alone even when its name fits the pattern of an ended process.
    must(os::create_link(folder / "main.tex", folder / ".b.tex.99999999-0.quorbin-tmp"));

    remove_stale_temporaries(folder.path());
    EXPECT_FALSE(os::exists(folder / ended) || os::exists(folder / "chapters" / ended) ||
                 os::exists(folder / ".quorbin" / ended));
    for (const auto& name : kept)
        EXPECT_TRUE(os::exists(folder / name)) << name;
    EXPECT_TRUE(os::is_link(folder / ".b.tex.99999999-0.quorbin-tmp"));
}

TEST(CopyRecursive, SkipsLinksAndNeverCopiesOntoItself) {
    test::TemporaryFolder folder;
    auto file = folder.write("from/deep/a", "text");
    must(os::create_link(file, folder / "from/link"));
    must(os::create_link(folder / "from", folder / "alias"));
    must(copy_recursive(folder / "from", folder / "to"));
    EXPECT_EQ(folder.read("to/deep/a"), "text");
    EXPECT_FALSE(os::exists(folder / "to/link"));

    // Opening the target for writing before reading the source would empty the file here.
    must(copy_recursive(file, file));
    EXPECT_EQ(folder.read("from/deep/a"), "text");
    // "alias" leads back to "from", so this destination lies inside the source although its path
    // doesn't show it. Links must be followed to notice that, even for a folder that does not
    // exist yet.
    EXPECT_THAT(error_of(copy_recursive(folder / "from", folder / "alias/deep/new")),
                testing::EndsWith("into itself"));
}

// A link to a file is replaced by the copy, while a link where a folder should go makes the copy
// fail. Both lead to the same outside/a, so its text shows that neither was written through.
TEST(CopyRecursive, NeverWritesThroughALinkInTheDestination) {
    test::TemporaryFolder folder;
    folder.write("from/a", "new");
    folder.write("from/deep/a", "new");
    auto outside = folder.write("outside/a", "precious");
    must(os::create_folders(folder / "to"));
    must(os::create_link(outside, folder / "to/a"));
    must(os::create_link(folder / "outside", folder / "to/deep"));

    EXPECT_THAT(error_of(copy_recursive(folder / "from", folder / "to")),
                testing::HasSubstr("over the link"));
    EXPECT_EQ(folder.read("to/a"), "new");
    EXPECT_EQ(folder.read("outside/a"), "precious");
}

TEST(Watch, SortsEventsByWhatTheyMean) {
    // "main.lock" is an ordinary file in the project, but a lock inside .git is noise. "/px/a.tex"
    // is absolute and replaces "/p" when joined: it shares the root's leading characters without
    // lying in it. The empty path is the root itself.
    for (const auto& [path, changes] : std::vector<std::pair<Path, watch::Changes>>{
             {"ch/a.tex", {.paths = {"ch/a.tex"}}},
             {"main.lock", {.paths = {"main.lock"}}},
             {".quorbin/build/main.pdf", {.pdf = true}},
             {".git/index", {.git = true}},
             {".git/refs/heads/main", {.git = true}},
             {".quorbin/comments/t1.jsonl", {.review = true}},
             {".quorbin/build/main.log", {}},
             {".git/refs/heads/main.lock", {}},
             {".quorbin/settings.json", {}},
             {"sub/node_modules/x.js", {}},
             {".main.tex.1-0.quorbin-tmp", {}},
             {"/px/a.tex", {}},
             {"", {}},
         }) {
        os::WatchEvent event{os::WatchEvent::Kind::Modify, "/p" / path};
        // The same event twice must give the same changes as one.
        EXPECT_EQ(watch::classify("/p", std::array{event, event}), changes) << path;
    }
}

TEST(Watch, LooksIntoEveryFolderThatMatters) {
    test::TemporaryFolder root;
    // Atomic because the callback may run on another thread, and declared before the watcher so
    // that they outlive it. Each flag keeps what it has seen, as the events may arrive in several
    // batches.
    std::atomic<bool> source = false, pdf = false, git = false, review = false;
    auto watcher = must(watch::start(root.path(), [&](auto events) {
        auto changes = watch::classify(root.path(), events);
        source = source || changes.paths.contains("ch/a.tex");
        pdf = pdf || changes.pdf;
        git = git || changes.git;
        review = review || changes.review;
    }));
    // The root is empty when the watch starts, so these folders appear during it and files can be
    // written before a new folder is being watched.
    for (auto path : {"ch/a.tex", ".quorbin/build/a.pdf", ".git/refs/heads/a", ".quorbin/comments/a.jsonl"})
        root.write(path, "");
    EXPECT_TRUE(test::eventually([&] { return source && pdf && git && review; }));
}

}  // namespace
}  // namespace quorbin::core::files
