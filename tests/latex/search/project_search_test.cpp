/*
 * Runs the project-wide search and replace over real files in a temporary folder. The fixture
 * writes files that should be searched beside others that should be left out, and opens the
 * project on them. The tests then check the order, counts and limits of the search, and what a
 * rewrite leaves on disk.
 */
#include "core/project/project.h"
#include "latex/search/project_replace.h"
#include "latex/search/project_search.h"
#include "support/strings.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::latex::search {
namespace {

using test::must;

// Two steps to unwrap: the first value() throws if the query was refused, the second if it was
// empty and gave no matcher.
Matcher compiled(std::string text) {
    return Matcher::create({.text = std::move(text)}).value().value();
}

class ProjectWalk : public testing::Test {
protected:
    // Out of order on purpose, so that a sorted result shows the search's own doing. The hidden,
    // the log, the oversized and the binary file each contain "word" and would add a hit if they
    // were read.
    std::vector<std::string> files() const {
        return {"main.tex",  "chapters/b.tex", "Notes.txt", ".hidden/x.tex",
                "build.log", "big.tex",        "bin.tex"};
    }

    // Must stay above project, whose initializer writes the files into this folder before opening
    // it.
    test::TemporaryFolder root;
    core::Project project = [this] {
        root.write("main.tex", "word\nsaved word\n");
        root.write("chapters/b.tex", "a word, a Word\n");
        root.write("Notes.txt", "word\n");
        root.write(".hidden/x.tex", "word\n");
        root.write("build.log", "word\n");
        root.write("big.tex", "word " + repeat("x", 5 << 20));
        // The length is given because the string would otherwise end before the null byte, leaving
        // plain text.
        root.write("bin.tex", std::string("word\0", 5));
        return must(core::Project::open(root.path()));
    }();
};

// Byte order puts the capital of "Notes.txt" before "chapters". The open text stands in for
// main.tex, whose saved copy has two hits, so the total is 1 + 2 + 1 = 4.
TEST_F(ProjectWalk, WalksTheSearchableFilesInByteOrderWithTheOpenOneAsEdited) {
    const OpenText open{"main.tex", "edited word"};
    const Found found = search_project(project, files(), compiled("word"), open, {});
    std::vector<std::string> seen;
    seen.reserve(found.files.size());
    for (const FileHits& file : found.files)
        seen.push_back(file.path + ":" + std::to_string(file.hits.size()));
    EXPECT_EQ(seen, (std::vector<std::string>{"Notes.txt:1", "chapters/b.tex:2", "main.tex:1"}));
    EXPECT_EQ(found.files.back().hits.front().range, (Range{7, 11}));
    EXPECT_EQ(found.hits, 4u);
    EXPECT_FALSE(found.truncated);
}

// Notes.txt uses one hit of the budget of two, which leaves one for chapters/b.tex although it has
// two.
TEST_F(ProjectWalk, StopsAtTheBudgetOrWhenAsked) {
    const Found capped = search_project(project, files(), compiled("word"), std::nullopt, {}, 2);
    EXPECT_EQ(capped.hits, 2u);
    EXPECT_TRUE(capped.truncated);
    ASSERT_EQ(capped.files.size(), 2u);
    EXPECT_EQ(capped.files[1].hits.size(), 1u);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(
        search_project(project, files(), compiled("word"), std::nullopt, stop.get_token()).files.empty());
}

// The byte \xe9 followed by a blank is not valid UTF-8, so latin.tex has to be read and written in
// another encoding, line ends included. The second rewrite searches for the "mot" that the first
// one wrote.
TEST_F(ProjectWalk, RewritesEachFileInItsEncodingAndNamesThoseThatCannotHoldTheText) {
    root.write("latin.tex", "caf\xe9 word\r\n");
    root.write("other.tex", "word\r\n");
    const std::vector<std::string> all{"latin.tex", "other.tex", "main.tex"};

    const auto rewritten =
        rewrite_files(project, compiled("word"), all, {.replacement = "mot", .excluded = "main.tex"});
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->files, 2u);
    EXPECT_EQ(rewritten->matches, 2u);
    EXPECT_EQ(root.read("latin.tex"), "caf\xe9 mot\r\n");
    EXPECT_EQ(root.read("other.tex"), "mot\r\n");
    EXPECT_EQ(root.read("main.tex"), "word\nsaved word\n");

    // The arrow does not fit the encoding of latin.tex, so that file stays as it was and is named,
    // while other.tex is still rewritten. Nothing excludes main.tex now, but it holds no "mot".
    const auto refused = rewrite_files(project, compiled("mot"), all, {.replacement = "→"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(root.read("latin.tex"), "caf\xe9 mot\r\n");
    ASSERT_EQ(refused->unrepresentable.size(), 1u);
    EXPECT_EQ(refused->unrepresentable.front().first, "latin.tex");
    EXPECT_EQ(root.read("other.tex"), "→\r\n");
}

}  // namespace
}  // namespace quorbin::latex::search
