/*
 * Covers what happens before a project is on screen: naming, dating and searching projects,
 * finding the project folder for a file that is opened, and taking over folders and texts that
 * carry older names. The folder tests build a real tree step by step and ask the same question
 * after each addition, so the order of the writes decides each expected answer. Environment
 * variables point HOME and the XDG folders into temporary ones.
 */
#include "core/projects/listing.h"
#include "core/projects/old_folders.h"
#include "core/projects/open_request.h"
#include "core/text_file.h"
#include "os/files.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

namespace quorbin::core {
namespace {

TEST(ProjectList, NamesDatesAndFindsProjects) {
    // Blank names, the parent folder and names with a slash or a colon are refused. Three dots are
    // an ordinary name once the spaces around them are trimmed.
    for (auto name : {" ", "..", "a/b", "a:b"})
        EXPECT_FALSE(projects::check_folder_name(name)) << name;
    EXPECT_EQ(test::must(projects::check_folder_name(" ... ")), "...");

    test::ScopedVariable zone("TZ", "UTC");
    // The C library takes up a changed TZ here. The cases that show a date depend on the zone.
    tzset();
    constexpr int64_t now = 1'700'000'000;
    // Each pair sits on an edge. 172'799 seconds is one short of two days and still reads as
    // yesterday, though by the calendar it falls on 12 November, two dates back: the elapsed time
    // counts. From 604'800, seven days, a date is shown, with its year at 365 days.
    const std::pair<int64_t, const char*> cases[] = {
        {-5, "Just now"},    {60, "1m ago"},     {86'399, "23h ago"},          {172'799, "Yesterday"},
        {172'800, "2d ago"}, {604'800, "Nov 7"}, {31'536'000, "Nov 14, 2022"},
    };
    for (auto [elapsed, text] : cases)
        EXPECT_EQ(projects::format_relative_time(now, now - elapsed), text);

    // The words of the query may come in any order and case, accented letters included, but each
    // has to be found.
    EXPECT_TRUE(projects::matches("/2024/THÈSE", " thèse 2024"));
    EXPECT_FALSE(projects::matches("/2023/thèse", "thèse 2024"));
}

TEST(OpenRequest, FindsTheProjectAroundAFile) {
    test::TemporaryFolder home;
    test::ScopedVariable variable("HOME", home.path());
    home.write(".quorbin/x", "");
    auto file = home.write("a/b/c/figure.tex", "\\documentclass [tikz] { standalone }");
    // A standalone figure is no whole document and nothing around it is, so its own folder is
    // taken. The .quorbin in the home folder does not make that the project.
    EXPECT_EQ(OpenRequest::for_path(file), (OpenRequest{home / "a/b/c", "figure.tex"}));
    home.write("a/b/main.tex", "\\documentclass{book}");
    EXPECT_EQ(OpenRequest::for_path(file), (OpenRequest{home / "a/b", "c/figure.tex"}));
    home.write("a/.ketterel/x", "");
    // A marker folder further up beats a nearer main.tex. The .git added next is nearer than that
    // marker and wins in turn.
    EXPECT_EQ(OpenRequest::for_path(file), (OpenRequest{home / "a", "b/c/figure.tex"}));
    home.write("a/b/.git", "");
    EXPECT_EQ(OpenRequest::for_path(file).folder, home / "a/b");
    EXPECT_EQ(OpenRequest::for_path(home / "a/./b"), (OpenRequest{.folder = home / "a/./b"}));

    test::must(os::create_link(home.path(), home / "link"));
    EXPECT_TRUE(open_request::too_broad(home / "link") && open_request::too_broad("/"));
    // Plain text and a file on another host are passed over, and %20 is decoded to a space.
    EXPECT_EQ(open_request::first_file({{"text", "file://far/a", "file:///a%20b"}}), "/a b");
}

TEST(OpenRequest, AWholeDocumentTooLargeToGuessKeepsItsOwnFolder) {
    test::TemporaryFolder home;
    test::ScopedVariable variable("HOME", home.path());
    home.write("work/notes.tex", "\\documentclass{article}");
    std::string book = "\\documentclass[11pt]{book}\n";
    // One line more than fits, so that the file is over the size limit for reading.
    while (book.size() <= text_file::size_limit)
        book += "A long paragraph of the book, line after line.\n";
    auto file = home.write("work/runs/old/proj/main.tex", book);
    EXPECT_EQ(OpenRequest::for_path(file), (OpenRequest{home / "work/runs/old/proj", "main.tex"}));
    home.write("work/runs/old/proj/main.tex", "\\documentclass{subfiles}\n" + book);
    // Its class now says that it is part of a larger document, so the search goes up to the folder
    // of notes.tex, even though the file is as large as before.
    EXPECT_EQ(OpenRequest::for_path(file), (OpenRequest{home / "work", "runs/old/proj/main.tex"}));
}

TEST(OldFolders, AreTakenOverButNeverMerged) {
    test::TemporaryFolder base;
    test::ScopedVariable config("XDG_CONFIG_HOME", base / "config");
    test::ScopedVariable cache("XDG_CACHE_HOME", base / "cache");
    test::ScopedVariable logs("XDG_STATE_HOME", base / "logs");
    for (auto path :
         {"config/ossiford-tamsi/a", "cache/ossiford-tamsi/a", "cache/Quorbin/b", "logs/Ossiford/a"})
        base.write(path, "kept");
    // A link to nowhere still occupies the new name, so the old logs folder stays in use. In the
    // cache both names exist, and the old folder keeps its file.
    test::must(os::create_link("nowhere", base / "logs/Quorbin"));
    EXPECT_EQ(old_folders::move_all().size(), 1u);
    EXPECT_EQ(base.read("config/Quorbin/a"), "kept");
    EXPECT_EQ(base.read("cache/ossiford-tamsi/a"), "kept");
    EXPECT_EQ(old_folders::Folder::logs()->in_use(), base / "logs/Ossiford");

    base.write(".gitattributes",
               "# Ossiford review comments: keep both sides when two branches add comments.\r\n");
    old_folders::project(base.path());
    EXPECT_EQ(base.read(".gitattributes"),
              "# Quorbin review comments: keep both sides when two branches add comments.\r\n");
}

}  // namespace
}  // namespace quorbin::core
