#include "core/git/attributes.h"
#include "core/git/repo.h"
#include "os/files.h"
#include "os/process.h"
#include "os/search_path.h"
#include "os/system.h"
#include "support/strings.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorbin::core::git {
namespace {

using namespace std::literals;
using Files = std::vector<FileStatus>;
using Names = std::vector<std::string>;

using test::must;

/// A project two levels inside a repository.
struct Git : testing::Test {
    std::string git(Names arguments) { return must(run(std::move(arguments), top.path(), local_time_limit)); }
    void write(const std::string& path, std::string_view text) { top.write("sub/dir/" + path, text); }

    Repo start() {
        write("a b.tex", "first\n");
        write("gone.tex", "second\n");
        git({"init", "--initial-branch=main"});
        auto repo = *must(Repo::open(top / "sub/dir"));
        must(repo.set_identity("Ada", "ada@example.com"));
        EXPECT_TRUE(repo.has_identity());
        EXPECT_TRUE(must(repo.status()).initial);
        must(repo.commit("Start", Names{"a b.tex", "gone.tex"}));
        return repo;
    }

    test::TemporaryFolder top;
};

TEST_F(Git, ListsOnlyTheProjectsOwnChanges) {
    auto repo = start();
    top.write("outside.tex", "");
    for (auto path :
         {".quorbin/build/a", ".quorbin/comments/t.jsonl", ".quorbin/comments/t.quorbin-tmp", "brief"})
        write(path, "x");
    write("a b.tex", "changed");
    git({"add", "sub/dir/brief"});
    ASSERT_TRUE(os::remove_file(repo.root() / "brief") && os::remove_file(repo.root() / "gone.tex"));
    auto status = must(repo.status());
    EXPECT_EQ(status.files, (Files{{"a b.tex", Change::Modified}, {"gone.tex", Change::Deleted}}));
    EXPECT_EQ(status.threads, (Files{{".quorbin/comments/t.jsonl", Change::Untracked}}));
    must(repo.commit("Delete", Names{"gone.tex"}));
    must(repo.restore("HEAD", "a b.tex"));
    EXPECT_EQ(top.read("sub/dir/a b.tex"), "first\n");
    EXPECT_EQ(must(repo.show("HEAD~", "gone.tex")), "second\n");
}

TEST_F(Git, CommitsStagedRenamesAndDeletionsAndNothingElse) {
    auto repo = start();
    write("*", "not chosen");
    git({"rm", "sub/dir/gone.tex"});
    git({"mv", "sub/dir/a b.tex", "sub/dir/c d.tex"});
    must(repo.commit("Delete", Names{"gone.tex"}));
    FileStatus renamed{"c d.tex", Change::Renamed, "a b.tex"};
    EXPECT_EQ(must(repo.status()).files, (Files{renamed, {"*", Change::Untracked}}));

    must(repo.commit("Rename", Names{"c d.tex", "a b.tex"}));
    auto commits = must(repo.log());
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[0].subject + " by " + commits[0].author, "Rename by Ada");
    EXPECT_EQ(must(repo.changes_in(commits[0].hash)), Files{renamed});
    EXPECT_EQ(must(repo.changes_in(commits[1].hash)), (Files{{"gone.tex", Change::Deleted}}));
}

// What a pull brought is told apart by the commits before and after it: the files changed and those renamed
// between them, with their new text, in the project's folder only.
TEST_F(Git, FindsTheFilesChangedAndRenamedBetweenTwoCommits) {
    auto repo = start();
    auto first = must(repo.commit_of("HEAD"));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, trim(git({"rev-parse", "HEAD"})));
    EXPECT_EQ(must(repo.commit_of("MERGE_HEAD")), std::nullopt);

    write("gone.tex", "second\nthird\nfourth\n");
    write("chapters/other.tex", "other\n");
    top.write("outside.tex", "outside\n");
    git({"add", "-A"});
    git({"commit", "-m", "Edit"});
    auto before = *must(repo.commit_of("HEAD"));
    git({"mv", "sub/dir/gone.tex", "sub/dir/chapters/kept.tex"});
    write("chapters/kept.tex", "second\nthird\nfourth\nfifth\n");
    git({"mv", "outside.tex", "elsewhere.tex"});
    git({"commit", "-am", "Rename"});
    auto last = *must(repo.commit_of("HEAD"));
    EXPECT_EQ(must(repo.renamed_between(before, last)),
              (Files{{"chapters/kept.tex", Change::Renamed, "gone.tex"}}));
    EXPECT_EQ(must(repo.renamed_between(*first, before)), Files{});
    // Every file that differs is among the changes, the ones outside the folder are not.
    EXPECT_EQ(must(repo.changed_between(*first, before)),
              (Files{{"chapters/other.tex", Change::Added}, {"gone.tex", Change::Modified}}));

    // A chapter renamed to the name of another that went in the same commit: the name has a new text, which
    // git pairs with the chapter that is gone only once it takes that text for a new file.
    const auto chapter = [](std::string_view word) {
        std::string text;
        for (int line = 1; line <= 30; ++line)
            text += fmt::format("{} {} of a chapter long enough to be rewritten\n", word, line);
        return text;
    };
    write("chapters/one.tex", chapter("One"));
    write("chapters/two.tex", chapter("Two"));
    git({"add", "-A"});
    git({"commit", "-m", "Chapters"});
    const auto chapters = *must(repo.commit_of("HEAD"));
    git({"rm", "-q", "sub/dir/chapters/two.tex"});
    git({"mv", "sub/dir/chapters/one.tex", "sub/dir/chapters/two.tex"});
    git({"commit", "-m", "One takes two's place"});
    EXPECT_EQ(must(repo.renamed_between(chapters, *must(repo.commit_of("HEAD")))),
              (Files{{"chapters/two.tex", Change::Renamed, "chapters/one.tex"}}));
}

TEST_F(Git, PushesPullsAndConcludesAMerge) {
    auto repo = start();
    EXPECT_EQ(repo.push({}).error().message(), "This repository has no remote to push to. Add one outside "
                                               "Quorbin with git remote add, then push again.");
    test::TemporaryFolder remote;
    git({"init", "--bare", remote.path()});
    git({"remote", "add", "--", "-odd", remote.path()});
    must(repo.push({}));
    git({"remote", "rename", "--", "-odd", "home"});

    write("gone.tex", "theirs\n");
    must(repo.commit("Theirs", Names{"gone.tex"}));
    // git says what a push sent only on its error output; one that sent nothing says so in its own words.
    EXPECT_EQ(must(repo.push(must(repo.status()).branch)), "");
    EXPECT_EQ(must(repo.push(must(repo.status()).branch)), "Everything up-to-date");
    git({"reset", "--hard", "HEAD~"});
    write("gone.tex", "ours\n");
    must(repo.commit("Ours", Names{"gone.tex"}));
    EXPECT_EQ(must(repo.status()).branch, (Branch{"main", "home/main", 1, 1}));

    // Nothing says how to join branches that both moved: they are merged.
    EXPECT_FALSE(repo.pull(must(repo.status()).branch));
    auto status = must(repo.status());
    EXPECT_EQ(status.files, (Files{{"gone.tex", Change::Conflicted}}));
    EXPECT_EQ(status.operation, Operation::Merge);
    write("gone.tex", "both\n");
    must(repo.commit("", Names{"gone.tex"}));
    status = must(repo.status());
    EXPECT_EQ(status.branch.behind, 0u);
    EXPECT_EQ(status.operation, std::nullopt);
    EXPECT_TRUE(git({"log", "-1", "--format=%s"}).starts_with("Merge branch 'main' of "))
        << "git's own message";
}

/// Two co-authors with a clone each of one remote, the first in `top` and the second in `other`. They share
/// a review thread and the project's settings; their own state stays out of git.
struct CoAuthors : Git {
    void SetUp() override {
        first.emplace(start());
        ASSERT_TRUE(ensure_gitattributes(first->root()));
        ASSERT_TRUE(ignore_own_state(first->root()));
        write(".quorbin/settings.json", "{}");
        for (auto own : {".quorbin/history/index.jsonl", ".quorbin/build/main.pdf",
                         ".quorbin/build/.quorbin.lock", ".quorbin/comments/.open-1-a.quorbin-tmp"})
            write(own, "own");
        write(thread, "{\"op\":\"open\"}\n");
        auto status = must(first->status());
        EXPECT_EQ(status.files, (Files{{".gitattributes", Change::Untracked},
                                       {".quorbin/settings.json", Change::Untracked}}));
        EXPECT_EQ(status.threads, (Files{{thread, Change::Untracked}}));
        must(first->commit("Share", Names{".gitattributes", ".quorbin/settings.json", thread}));
        EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=all"}), "");

        git({"init", "--bare", "--initial-branch=main", remote.path()});
        git({"remote", "add", "origin", remote.path()});
        must(first->push(must(first->status()).branch));
        must(run({"clone", remote.path(), "clone"}, other.path(), local_time_limit, {}, Errand::Act));
        second.emplace(*must(Repo::open(other / "clone/sub/dir")));
        must(second->set_identity("Bo", "bo@example.com"));
        ASSERT_TRUE(ignore_own_state(second->root()));
        EXPECT_EQ(in_second({"status", "--porcelain", "--untracked-files=all"}), "");
    }
    std::string in_second(Names arguments) {
        return must(run(std::move(arguments), other / "clone", local_time_limit));
    }
    /// Both commit a text of their own for `path`, and a reply in the thread, and the second pushes first.
    void both_change(const std::string& path) {
        for (const Repo* repo : {&*first, &*second}) {
            const std::string who = repo == &*first ? "first" : "second";
            ASSERT_TRUE(os::write_file(repo->root() / path, who + "'s\n"));
            ASSERT_TRUE(os::append_file(repo->root() / thread, who + "'s reply\n"));
            auto status = must(repo->status());
            ASSERT_EQ(status.threads, (Files{{thread, Change::Modified}}));
            must(repo->commit("Change", Names{path, thread}));
        }
        must(second->push(must(second->status()).branch));
    }

    inline static const std::string thread = ".quorbin/comments/abcdefgh12345678.jsonl";
    test::TemporaryFolder remote;
    test::TemporaryFolder other;
    std::optional<Repo> first;
    std::optional<Repo> second;
};

TEST_F(CoAuthors, PullingMergesTheirCommitsAndTheirReplies) {
    both_change("new.tex");
    EXPECT_FALSE(first->pull(must(first->status()).branch)) << "both added new.tex";
    auto status = must(first->status());
    EXPECT_EQ(status.operation, Operation::Merge);
    EXPECT_EQ(status.files, (Files{{"new.tex", Change::Conflicted}}));
    EXPECT_EQ(status.threads, (Files{{thread, Change::Modified}})) << "merged by itself, and staged";
    EXPECT_EQ(top.read("sub/dir/" + thread), "{\"op\":\"open\"}\nfirst's reply\nsecond's reply\n");

    write("new.tex", "both\n");
    must(first->commit("Take both", Names{"new.tex"}));
    must(first->push(must(first->status()).branch));
    must(second->pull(must(second->status()).branch));
    EXPECT_EQ(must(second->status()).branch.behind, 0u);
    EXPECT_EQ(os::read_file(second->root() / thread).value_or(""),
              "{\"op\":\"open\"}\nfirst's reply\nsecond's reply\n");
    EXPECT_EQ(in_second({"status", "--porcelain", "--untracked-files=all"}), "");
}

// What the user configured still decides how a pull joins the branches, and git tells what it has under way.
TEST_F(CoAuthors, APullGoesAsTheUserConfiguredIt) {
    both_change("a b.tex");
    git({"config", "pull.ff", "only"});
    auto refused = first->pull(must(first->status()).branch);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().contains("fast-forward")) << refused.error().message();
    EXPECT_EQ(must(first->status()).operation, std::nullopt);

    git({"config", "--unset", "pull.ff"});
    git({"config", "branch.main.rebase", "true"});
    EXPECT_FALSE(first->pull(must(first->status()).branch));
    auto status = must(first->status());
    EXPECT_EQ(status.operation, Operation::Rebase);
    EXPECT_EQ(status.branch.head, std::nullopt);
    EXPECT_EQ(status.files, (Files{{"a b.tex", Change::Conflicted}}));
    git({"rebase", "--abort"});

    EXPECT_FALSE(run({"cherry-pick", "origin/main"}, top.path(), local_time_limit));
    EXPECT_EQ(must(first->status()).operation, Operation::CherryPick);
}

// A name that is not UTF-8 is read back byte for byte, so that git and the disk still find its file.
TEST_F(Git, KeepsNamesThatAreNotUtf8AsTheyAre) {
    auto repo = start();
    const std::string odd = "bad\xff\xfe.tex";
    write(odd, "odd\n");
    EXPECT_EQ(must(repo.status()).files, (Files{{odd, Change::Untracked}}));
    must(repo.commit("Odd", Names{odd}));
    auto hash = must(repo.log()).front().hash;
    EXPECT_EQ(must(repo.changes_in(hash)), (Files{{odd, Change::Added}}));
    EXPECT_EQ(must(repo.show(hash, odd)), "odd\n");
}

// Nobody can see an editor that git would open, so the list of commits of an interactive rebase is taken as
// it stands, as a commit message is.
TEST_F(Git, PullsThatRebaseInteractivelyOpenNoEditor) {
    auto repo = start();
    test::TemporaryFolder remote;
    git({"init", "--bare", remote.path()});
    git({"remote", "add", "home", remote.path()});
    must(repo.push({}));
    write("gone.tex", "theirs\n");
    must(repo.commit("Theirs", Names{"gone.tex"}));
    // git says what a push sent only on its error output; one that sent nothing says so in its own words.
    EXPECT_EQ(must(repo.push(must(repo.status()).branch)), "");
    EXPECT_EQ(must(repo.push(must(repo.status()).branch)), "Everything up-to-date");
    git({"reset", "--hard", "HEAD~"});
    write("a b.tex", "ours\n");
    must(repo.commit("Ours", Names{"a b.tex"}));

    auto opened = top / "opened";
    git({"config", "pull.rebase", "interactive"});
    git({"config", "sequence.editor",
         test::write_script(top / "editor", fmt::format("touch '{}'; exit 1", opened.string())).string()});
    must(repo.pull(must(repo.status()).branch));
    EXPECT_FALSE(os::exists(opened));
    EXPECT_EQ(must(repo.status()).branch, (Branch{"main", "home/main", 1, 0}));
}

TEST_F(Git, InitialisesAroundTheUsersOwnFiles) {
    EXPECT_FALSE(must(Repo::open(top.path())));
    top.write(".gitignore", "mine");
    top.write(".gitattributes", "a\r\nb");
    must(init(top.path()));
    must(init(top.path()));
    EXPECT_EQ(top.read(".gitignore"), "mine");
    EXPECT_EQ(top.read(".gitattributes"),
              "a\r\nb\r\n# Quorbin review comments: keep both sides when two branches add comments.\r\n"
              ".quorbin/comments/*.jsonl merge=union\r\n");
}

TEST_F(Git, AGitignoreThatCannotBeWrittenIsReportedAsSuch) {
    // A git that initialises and takes the folder away, so that nothing can be written into it.
    test::TemporaryFolder bin;
    test::write_script(bin / "git", "for word; do [ \"$word\" = init ] && rm -rf \"$PWD\"; done; exit 0");
    const test::ScopedVariable path{"PATH", bin.path().string() + ":" + std::getenv("PATH")};
    const Path gone = top / "gone";
    must(os::create_folders(gone));
    const Result<> initialised = init(gone);
    ASSERT_FALSE(initialised);
    EXPECT_TRUE(initialised.error().message().starts_with("couldn't write .gitignore"))
        << initialised.error().chain();
    EXPECT_FALSE(initialised.error().chain().contains("couldn't run git")) << initialised.error().chain();
}

// A project may come with a repository whose configuration names programs. Showing its state runs none of
// them; a commit the user asks for runs their hooks and filters as git in a terminal would.
TEST_F(Git, LooksAtAStrangersRepositoryWithoutRunningItsPrograms) {
    auto repo = start();
    auto ran = top / "ran";
    auto script = [&](const std::string& name) {
        // A filter passes its input on.
        return test::write_script(top / name, fmt::format("echo {} >>'{}'; cat", name, ran.string()))
            .string();
    };
    // A module of the project, moved to a commit of its own and with a touched file under a filter that only
    // its configuration names.
    test::TemporaryFolder theirs;
    theirs.write("m.tex", "m\n");
    theirs.write(".gitattributes", "* filter=own\n");
    auto in = [](const Path& folder, Names arguments) {
        return must(run(std::move(arguments), folder, local_time_limit, {}, Errand::Act));
    };
    auto by_ada = [](Names arguments) {
        arguments.insert(arguments.begin(), {"-c", "user.name=Ada", "-c", "user.email=ada@example.com"});
        return arguments;
    };
    // The module's commit is in the repository too, and adds a module of its own, which a repository beside
    // the project stands for and whose diffs its own program draws.
    auto nested = top / "inner";
    top.write("inner/f.tex", "f\n");
    in(nested, {"init"});
    in(nested, {"add", "."});
    in(nested, by_ada({"commit", "-m", "Inner"}));
    in(nested, {"config", "diff.external", script("nested")});
    in(theirs.path(), {"init"});
    in(theirs.path(), {"add", "."});
    in(theirs.path(), {"update-index", "--add", "--cacheinfo",
                       fmt::format("160000,{},inner", trim(in(nested, {"rev-parse", "HEAD"})))});
    in(theirs.path(), by_ada({"commit", "-m", "Theirs"}));
    in(top.path(), {"-c", "protocol.file.allow=always", "submodule", "add", theirs.path(), "sub/dir/mod"});
    git({"commit", "-m", "Module"});
    in(top.path(), {"fetch", theirs.path()});
    auto module = top / "sub/dir/mod";
    in(module, by_ada({"commit", "--allow-empty", "-m", "Moved"}));
    in(module, {"config", "filter.own.clean", script("own")});
    write("mod/m.tex", "m\n");

    for (const auto& [key, value] : {std::pair{"core.fsmonitor", script("fsmonitor")},
                                     {"core.pager", script("pager")},
                                     {"core.editor", script("editor")},
                                     {"sequence.editor", script("sequence")},
                                     {"credential.helper", "!" + script("credential")},
                                     {"gpg.program", script("gpg")},
                                     {"log.showSignature", "true"s},
                                     {"diff.external", script("external")},
                                     {"diff.submodule", "diff"s},
                                     {"diff.strange.command", script("command")},
                                     {"diff.strange.textconv", script("textconv")},
                                     {"filter.strange.clean", script("clean")},
                                     {"filter.strange.smudge", script("smudge")},
                                     {"filter.strange.required", "true"s},
                                     // A name that -c would cut at its "=".
                                     {"filter.a=b.clean", script("clean")},
                                     {"protocol.allow", "always"s},
                                     {"core.hooksPath", (top / "hooks").string()}})
        git({"config", key, value});
    // A worktree's own config file is the repository's too, and so are the files they include.
    git({"config", "extensions.worktreeConfig", "true"});
    git({"config", "--worktree", "filter.near.clean", script("clean")});
    top.write("included", fmt::format("[filter \"far\"]\n\tclean = {}\n", script("clean")));
    git({"config", "include.path", "../included"});
    git({"config", fmt::format("includeIf.gitdir:{}/.path", top.path().string()), "../included"});
    for (auto hook :
         {"pre-commit", "post-commit", "post-index-change", "reference-transaction", "post-checkout"})
        test::write_script(top / "hooks" / hook, fmt::format("echo {} >>'{}'", hook, ran.string()));
    top.write(
        ".gitattributes",
        "* filter=strange diff=strange\n*.tex filter=near\ngone.tex filter=a=b\n.gitattributes filter=far\n");
    // Files touched since their commit, whose contents status must compare.
    write("a b.tex", "first\n");
    write("gone.tex", "second\n");

    auto looked = *must(Repo::open(top / "sub/dir"));
    EXPECT_EQ(must(looked.status()).files, (Files{{"mod", Change::Modified}}));
    auto commits = must(looked.log());
    EXPECT_EQ(must(looked.changes_in(commits.back().hash)),
              (Files{{"a b.tex", Change::Added}, {"gone.tex", Change::Added}}));
    EXPECT_EQ(must(looked.show("HEAD", "a b.tex")), "first\n");
    auto commit_of = [&](const Path& folder, const char* revision) {
        return fmt::format("Subproject commit {}\n", trim(in(folder, {"rev-parse", revision})));
    };
    EXPECT_EQ(must(looked.show("HEAD", "mod")), commit_of(top.path(), "HEAD:sub/dir/mod"));
    EXPECT_EQ(must(looked.checked_out("mod")), commit_of(module, "HEAD"));
    EXPECT_EQ(must(looked.checked_out("gone.tex")), std::nullopt);
    {
        // Unable to learn which filters to switch off, it shows no status at all.
        auto real = os::find_in_path("git");
        ASSERT_TRUE(real);
        test::write_script(
            top / "bin/git",
            fmt::format("case \" $* \" in *' config --list '*) exit 1;; esac\nexec '{}' \"$@\"",
                        real->string()));
        test::ScopedVariable path("PATH", (top / "bin").string() + ":" + *os::environment_variable("PATH"));
        const auto status = looked.status();
        ASSERT_FALSE(status);
        EXPECT_TRUE(status.error().message().starts_with("The repository's filters could not be listed"))
            << status.error().message();
    }
    EXPECT_FALSE(os::exists(ran)) << top.read("ran");

    write("a b.tex", "changed\n");
    must(repo.commit("Change", Names{"a b.tex"}));
    auto acted = top.read("ran");
    EXPECT_TRUE(acted.contains("clean") && acted.contains("pre-commit")) << acted;
}

// What a partial clone lacks stays missing rather than being fetched with the repository's own programs.
TEST_F(Git, LooksIntoAPartialCloneWithoutFetching) {
    auto repo = start();
    git({"config", "uploadpack.allowFilter", "true"});
    write("gone.tex", "later\n");
    must(repo.commit("Later", Names{"gone.tex"}));
    test::TemporaryFolder clone;
    must(run({"clone", "--no-local", "--filter=blob:none", "file://" + top.path().string(), clone.path()},
             clone.path(), local_time_limit, {}, Errand::Act));
    auto ran = clone / "ran";
    auto upload = test::write_script(clone / "upload", fmt::format("echo upload >>'{}'", ran.string()));
    for (const auto& [key, value] :
         {std::pair{"remote.origin.uploadpack", upload.string()}, {"protocol.file.allow", "always"s}})
        must(run({"config", key, value}, clone.path(), local_time_limit));

    auto looked = *must(Repo::open(clone / "sub/dir"));
    EXPECT_EQ(must(looked.show("HEAD", "gone.tex")), "later\n");
    EXPECT_FALSE(looked.show("HEAD~", "gone.tex"));
    EXPECT_FALSE(os::exists(ran));
}

TEST_F(Git, TellsFailuresApart) {
    test::ScopedVariable path("PATH", top.path());
    auto error_with = [&](const char* script, std::chrono::milliseconds limit = 60s) {
        test::write_script(top / "git", script);
        return run({}, top.path(), limit).error();
    };
    EXPECT_EQ(Repo::open(top.path()).error().kind(), Error::Kind::NoProgram);
    auto said = error_with("echo ' said '; exit 1");
    EXPECT_EQ(said.kind(), Error::Kind::ProgramFailed);
    EXPECT_EQ(said.chain(), "said");
    EXPECT_FALSE(needs_credentials(said));
    EXPECT_EQ(error_with("echo fetched >&2; echo; echo conflicted; exit 1").chain(), "fetched\n\nconflicted");
    EXPECT_TRUE(needs_credentials(error_with("echo 'fatal: Authentication failed' >&2; exit 1")));
    auto slow = error_with("/bin/sleep 600", 50ms);
    EXPECT_TRUE(os::is_timed_out(slow));
    EXPECT_EQ(slow.chain(), "git took too long and was stopped.");
    auto absent = Repo::open(top / "absent").error();
    EXPECT_EQ(absent.kind(), Error::Kind::Other);
    EXPECT_TRUE(absent.chain().starts_with("couldn't run git: ")) << absent.chain();
}

TEST(GitOutput, SkipsWhatIsMalformedOrOutsideTheProject) {
    auto status =
        parse_status("# branch.head (detached)\0001 M\0002 R. a b c d e f R1 p/new\0old\0? q/x\0"sv, "p/");
    EXPECT_EQ(status.files, (Files{{"new", Change::Added}}));
    EXPECT_TRUE(status.push_blocker()->starts_with("HEAD is detached."));
    EXPECT_EQ(parse_log("a\037b\037c\037x\037e\0\nf\037\037\0377\037"sv),
              (std::vector<Commit>{{"f", "", "", "", 7}}));
    EXPECT_EQ(parse_name_status("C9\0a\0b\0R9\0cut"sv), (Files{{"b", Change::Added}}));
}

}  // namespace
}  // namespace quorbin::core::git
