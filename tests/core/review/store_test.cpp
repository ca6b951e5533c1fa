/*
 * Runs the store of review threads on real folders and real git repositories. A thread is a log
 * with one event on each line, and reading it folds the lines into a state by their times, so logs
 * merged from several clones give the same thread whatever the order of their lines. The tests go
 * from folding to the files: appending, syncing, links, damaged or oversized logs, merges and
 * deletions. The last two cover reading the base texts from git, through which an anchor is
 * carried over, and when git is asked again.
 */
#include "core/git/command.h"
#include "core/review/bases.h"
#include "core/review/store.h"
#include "os/files.h"
#include "support/strings.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <sys/stat.h>

#include <map>

namespace quorbin::core::review {
namespace {

using namespace std::chrono_literals;
using test::error_of;
using test::must;

const Author ada{AuthorKind::Person, "Ada"};
const Author bot{AuthorKind::Agent, "Bot"};
const std::string text = "First line.\n\nWe show that the bound holds.\n\nLast line.\n";
// The 11 letters of the first line and two line ends come to 13; the sentence is 29 long and ends
// at 42.
const Anchor anchor = *Anchor::capture(text, {13, 42});

/// Git as the user runs it, cloning and pulling too.
std::string run_git(const Path& folder, std::vector<std::string> arguments) {
    // The options go in front because git takes -c only before the name of its command. They let
    // it commit on a machine where no user is set up.
    arguments.insert(arguments.begin(), {"-c", "user.name=Ada", "-c", "user.email=ada@example.org"});
    auto output = git::run(arguments, folder, git::local_time_limit, {}, git::Errand::Act);
    EXPECT_TRUE(output) << output.error().message();
    // A failed command is recorded and the test goes on with an empty answer.
    return git::report(output.value_or(""));
}

void commit(const Path& folder) {
    run_git(folder, {"add", "-A"});
    run_git(folder, {"commit", "-m", "Work"});
}

std::string bodies(const Thread& thread) {
    return join(thread.messages, " ", &Message::body);
}

// The store is built from the path of the folder, so the folder has to be declared first.
struct ReviewStore : testing::Test {
    test::TemporaryFolder root;
    Store store{root.path()};

    ThreadId open(std::string file = "main.tex") { return must(store.open(ada, file, anchor, "why?")); }
    // One line is one event, so this shows whether a call wrote anything.
    size_t line_count(const ThreadId& id) { return lines(root.read(store.log(id))).size(); }
};

TEST(ReviewThread, FoldsByTimeAndSkipsWhatItCannotRead) {
    auto id = ThreadId::generate();
    // The lines are out of order on purpose. By time they are a reply at 5, the opening at 10, a
    // second opening at 11, the suggestion applied at 12, then resolved, reopened and resolved
    // again at 30. The conflict marker and the negative time are skipped, and an unknown key does
    // no harm.
    std::string log =
        line({30, Event::Resolve{bot}}) + line({20, Event::Reopen{ada}}) + line({15, Event::Resolve{ada}}) +
        line({11, Event::Open{bot, "b.tex", anchor, "second", {}}}) + line({5, Event::Reply{bot, "early"}}) +
        R"({"at":10,"x":1,"by":{"kind":"person","name":"Ada"},"file":"a.tex","body":"first","suggestion":"s",)"
        R"("anchor":{"exact":"e","prefix":"","suffix":"","offset":0},"op":"open"})"
        "\r\n<<<<<<< HEAD\n"
        R"({"op":"reply","at":-1,"by":{"kind":"person","name":"Ada"},"body":"bad"})"
        "\n" +
        line({12, Event::Applied{bot}});
    auto thread = fold(id, log).value();
    // The opening message comes first even though the reply has the earlier time, and the second
    // opening adds nothing.
    EXPECT_EQ(bodies(thread), "first early");
    EXPECT_EQ(thread.file, "a.tex");
    EXPECT_EQ(thread.resolved, Resolution(bot, 30));
    EXPECT_EQ(thread.suggestion, Suggestion("s", ada, bot));

    // A new suggestion replaces the old one, and with it the note of who applied that.
    thread =
        fold(id, log + line({40, Event::Suggest{bot, "t"}}) + line({40, Event::Anchor{anchor.as_detached()}}))
            .value();
    EXPECT_EQ(thread.suggestion, Suggestion("t", bot, std::nullopt));
    EXPECT_EQ(thread.anchor, anchor.as_detached());
    // The extension counts in any case, but only that of the last part of the path.
    EXPECT_TRUE(is_commentable("a/Intro.TEX"));
    EXPECT_FALSE(is_commentable("a.tex/notes"));
}

TEST_F(ReviewStore, OpensAThreadAsOneLineAndSweepsOldTemporaries) {
    root.write(".git", "");
    auto young = root.write(".quorbin/comments/.young.quorbin-tmp", "");
    auto stale = root.write(".quorbin/comments/.stale.quorbin-tmp", "");
    // Temporaries are swept by age: this one is just over ten minutes old, the other was written a
    // moment ago.
    must(os::set_modified(stale, std::chrono::system_clock::now() - 601s));
    // The name is not valid UTF-8, and the thread still has to read back. The line end in the body
    // must not split the event into two lines.
    auto id = must(store.open({AuthorKind::Person, "Ad\xE1"}, "main.tex", anchor, "two\nlines"));
    open();
    EXPECT_EQ(id.text().size(), 14);
    EXPECT_TRUE(root.read(store.log(id)).starts_with(R"({"op":"open","v":1,"at":)"));
    EXPECT_EQ(line_count(id), 1);
    EXPECT_EQ(bodies(must(store.thread(id))), "two\nlines");
    // The two threads and the young temporary.
    EXPECT_EQ(must(os::list_folder(young.parent_path())).size(), 3);
    EXPECT_TRUE(os::exists(young));
    // Two threads were opened, and the line is there once.
    EXPECT_EQ(root.read(".gitattributes"), ".quorbin/comments/*.jsonl merge=union\n");
}

TEST_F(ReviewStore, AppendsAfterASlowClockAndATornLine) {
    auto id = open();
    auto opened = must(store.thread(id)).messages[0].at;
    // Half an event without a line end, as an interrupted write leaves it. What is appended next
    // must not become part of it.
    must(os::append_file(store.log(id), R"({"op":"rep)"));
    must(store.append(id, {opened - 5000, Event::Resolve{bot}}));
    must(store.append(id, {opened - 5000, Event::Reply{bot, "late"}}));
    must(store.set_resolved(id, ada, true));
    // The resolve came with a time before the opening and counts from just after it. Ada's own
    // resolve changed nothing, since the thread was resolved already. The reply keeps the time it
    // was given.
    EXPECT_EQ(must(store.thread(id)).resolved, Resolution(bot, opened + 1));
    EXPECT_EQ(must(store.thread(id)).messages.at(1).at, opened - 5000);
    must(store.set_resolved(id, ada, false));
    EXPECT_TRUE(must(store.thread(id)).is_open());

    // A deleted thread takes nothing more and is no longer read; one that never was gets no file.
    must(store.remove(id, ada));
    // The three refused calls below must leave the log at this length.
    const size_t kept = line_count(id);
    const std::string gone = "there is no comment thread " + id.text();
    EXPECT_EQ(error_of(store.reply(id, ada, "hello?")), gone);
    EXPECT_EQ(error_of(store.set_resolved(id, ada, false)), gone);
    EXPECT_EQ(error_of(store.remove(id, ada)), "cannot delete comment thread " + id.text() + ": " + gone);
    EXPECT_EQ(line_count(id), kept);
    EXPECT_TRUE(must(store.threads()).threads.empty());
    const auto never = ThreadId::generate();
    EXPECT_EQ(error_of(store.reply(never, ada, "hello?")), "there is no comment thread " + never.text());
    EXPECT_FALSE(os::exists(store.log(never)));
}

TEST_F(ReviewStore, WhatWasWrittenIsWaitedForByAnyCopyUntilItIsStored) {
    open();
    const auto gone = open();
    const auto refused = open();
    must(store.remove(gone, ada));
    // A pipe cannot be synced, as a failing disk cannot.
    must(os::remove_file(store.log(refused)));
    ASSERT_EQ(mkfifo(store.log(refused).c_str(), 0600), 0);

    // The copy is made after the writes and answers for them too: what is still to be synced is
    // shared between copies.
    const Store worker = store;
    // The second round shows that a failure is not forgotten: the write is still waiting after it
    // was reported.
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(
            error_of(worker.sync_written()).starts_with("cannot write comment thread " + refused.text()));
    must(os::remove_file(store.log(refused)));
    // A log that no longer exists has nothing left to sync and holds up nothing.
    EXPECT_TRUE(worker.sync_written());

    // The name of a new thread is in the folder, which is synced after it: here it cannot be opened, as a
    // link.
    open();
    const Path folder = store.log(gone).parent_path();
    must(os::rename(folder, root / "moved"));
    must(os::create_link(root / "moved", folder));
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(error_of(worker.sync_written()).starts_with("cannot write .quorbin/comments")) << round;
    // With the real folder back in place, the sync that failed twice goes through.
    must(os::remove_file(folder));
    must(os::rename(root / "moved", folder));
    EXPECT_TRUE(worker.sync_written());
}

TEST_F(ReviewStore, ABadFileCostsOnlyItsThread) {
    // A project without a comments folder has no threads, which is not an error.
    EXPECT_TRUE(must(store.threads()).threads.empty());
    open();
    root.write(".quorbin/comments/aaaaaaaa.jsonl", line({1, Event::Open{ada, "../x", anchor, "", {}}}));
    // The first has the name of a thread but no opening line, and the second has no thread name.
    // The hidden file and the README are passed over in silence.
    for (std::string name : {"bbbbbbbb.jsonl", "notes.jsonl", ".hidden.jsonl", "README"})
        root.write(".quorbin/comments/" + name, "{}");
    auto all = must(store.threads());
    EXPECT_EQ(all.threads.size(), 1);
    EXPECT_EQ(join(all.unreadable, "; ", &Unreadable::message),
              "its file ../x is not inside the project; no line opens the thread; the file name is not a "
              "thread id");
}

TEST_F(ReviewStore, WritesThroughNoLink) {
    test::TemporaryFolder outside;
    root.write(".git", "");
    // The target does not exist, so writing through the link would create it.
    must(os::create_link(outside / "attributes", root / ".gitattributes"));
    auto id = open();
    EXPECT_FALSE(os::exists(outside / "attributes"));

    must(os::remove_file(store.log(id)));
    must(os::create_link(outside.write("profile", ""), store.log(id)));
    EXPECT_FALSE(store.reply(id, ada, "hello"));
    EXPECT_EQ(outside.read("profile"), "");

    must(os::remove_all(root / ".quorbin"));
    // Now the link stands higher up, in place of the folder that holds the comments folder.
    must(os::create_link(outside.path(), root / ".quorbin"));
    EXPECT_EQ(error_of(store.open(ada, "main.tex", anchor, "")),
              "cannot create .quorbin/comments: .quorbin is a symbolic link");
    EXPECT_FALSE(os::exists(outside / "comments"));
}

TEST_F(ReviewStore, ThreadsMoveWithTheirFolderButNeverOutOfReach) {
    auto inside = open("chapters/a.tex");
    // The name begins with "chapters" but is another folder; its log must keep its single line.
    auto beside = open("chapters2/a.tex");
    must(store.moved("chapters", "parts"));
    EXPECT_FALSE(store.moved("parts", "back\\slash"));
    EXPECT_FALSE(store.open(ada, "back\\slash.tex", anchor, ""));
    // The refused second move left the thread where the first one had put it.
    EXPECT_EQ(must(store.thread(inside)).file, "parts/a.tex");
    EXPECT_EQ(line_count(beside), 1);
}

TEST_F(ReviewStore, FollowsOnlyChangesOfTheAnchoredText) {
    auto id = open();
    auto other = open("other.tex");
    struct Step {
        Range range;
        size_t lines;
        bool detached;
    };
    // The "% " in front moves the sentence from 13..42 to 15..44. The same text there writes
    // nothing; an empty range detaches the anchor; a range past the end changes nothing more. The
    // old range attaches it again, and 15..22, "We show", is a new passage. Each real change adds
    // one line.
    for (auto step : {Step{{15, 44}, 1, false}, Step{{15, 15}, 2, true}, Step{{15, 999}, 2, true},
                      Step{{15, 44}, 3, false}, Step{{15, 22}, 4, false}}) {
        // The other thread is passed along too, but it belongs to another file and is left alone.
        must(store.follow_ranges("main.tex", "% " + text,
                                 std::vector<TrackedRange>{{other, step.range}, {id, step.range}}));
        EXPECT_EQ(line_count(id), step.lines) << step.range;
        EXPECT_EQ(must(store.thread(id)).anchor.detached, step.detached) << step.range;
    }
    EXPECT_EQ(must(store.thread(id)).anchor, Anchor::capture("% " + text, {15, 22}));
    EXPECT_EQ(line_count(other), 1);
}

TEST_F(ReviewStore, TwoClonesMergeAndTheThreadStaysOnItsWords) {
    run_git(root.path(), {"init"});
    root.write("main.tex", text);
    auto id = open();
    commit(root.path());
    // The anchor was made without git, yet names its text by the id that git gives to a file with
    // the same bytes.
    EXPECT_EQ(anchor.base, run_git(root.path(), {"hash-object", "main.tex"}));
    test::TemporaryFolder clone;
    run_git(clone.path(), {"clone", root.path().string(), "."});

    // This reply is written first but has the later time; the one in the clone is written second
    // and comes first when read.
    must(store.append(id, {2, Event::Reply{ada, "later"}}));
    // One side moves the sentence down a line and the other changes a word in it, so after the
    // merge neither the offset nor the exact text fits any more.
    root.write("main.tex", "A title.\n" + text);
    commit(root.path());
    must(Store(clone.path()).append(id, {1, Event::Reply{bot, "sooner"}}));
    clone.write("main.tex", replace_first(text, "bound", "limit"));
    commit(clone.path());
    run_git(root.path(), {"pull", "--no-rebase", "--no-edit", clone.path().string()});

    auto thread = must(store.thread(id));
    EXPECT_EQ(bodies(thread), "why? sooner later");
    // Fetches the base text from git, for the callback below to hand out.
    store.read_bases({&thread.anchor, 1});
    auto merged = root.read("main.tex");
    auto placed = thread.anchor.place_from(merged, [&] { return store.base_text(thread.anchor); }).value();
    EXPECT_EQ(slice(merged, placed.range), "We show that the limit holds.");
    // The place was carried over from the base and not guessed, in spite of the changed word.
    EXPECT_EQ(placed.kind, Placed::Kind::Exact);
}

TEST_F(ReviewStore, ADeletionMergesWithAReplyWrittenElsewhere) {
    test::TemporaryFolder remote;
    test::TemporaryFolder other;
    // A bare repository between the two clones, so that each can push to it.
    run_git(remote.path(), {"init", "--bare", "-b", "main"});
    run_git(root.path(), {"init", "-b", "main"});
    run_git(root.path(), {"remote", "add", "origin", remote.path().string()});
    root.write("main.tex", text);
    const auto id = open();
    commit(root.path());
    run_git(root.path(), {"push", "-u", "origin", "main"});
    run_git(other.path(), {"clone", remote.path().string(), "."});

    must(store.remove(id, ada));
    commit(root.path());
    run_git(root.path(), {"push"});
    const Store there(other.path());
    // This clone has not pulled yet and does not know of the deletion, so the reply is accepted.
    must(there.reply(id, bot, "Still wrong here."));
    commit(other.path());
    EXPECT_FALSE(run_git(other.path(), {"pull", "--no-rebase", "--no-edit"}).contains("CONFLICT"));
    run_git(other.path(), {"push"});
    run_git(root.path(), {"pull", "--no-rebase", "--no-edit"});

    for (const Store& side : {store, there}) {
        EXPECT_TRUE(must(side.threads()).threads.empty());
        EXPECT_EQ(error_of(side.thread(id)), "there is no comment thread " + id.text());
    }
    // Both clones end with the same bytes. The reply stays in the log, though the thread is no
    // longer shown.
    EXPECT_EQ(root.read(store.log(id)), other.read(there.log(id)));
    EXPECT_TRUE(root.read(store.log(id)).contains("Still wrong here."));
    // Reading the threads has left no change for git to see.
    EXPECT_EQ(run_git(root.path(), {"status", "--porcelain"}), "");
}

TEST(ReviewThread, ADeletionReadsAsAResolveWhereDeletingIsNotKnown) {
    // A deletion is written as a resolve with one more key, so a reader that does not know the key
    // still closes the thread.
    EXPECT_EQ(line({5, Event::Delete{ada}}),
              R"({"op":"resolve","at":5,"by":{"kind":"person","name":"Ada"},"deleted":true})"
              "\n");
    const auto id = ThreadId::generate();
    const std::string opened = line({1, Event::Open{ada, "a.tex", anchor, "why?", {}}});
    // Only true deletes; a reopen or a resolve after it brings nothing back.
    for (const std::string_view flag : {"1", "false", R"("yes")"}) {
        // With any other value the line is an ordinary resolve. The doubled braces are single ones
        // in the result.
        const auto thread = fold(
            id, opened + fmt::format(
                             R"({{"op":"resolve","at":2,"by":{{"kind":"agent","name":"Bot"}},"deleted":{}}})",
                             flag));
        ASSERT_TRUE(thread) << flag;
        EXPECT_FALSE(thread->deleted) << flag;
        EXPECT_EQ(thread->resolved, Resolution(bot, 2)) << flag;
    }
    // The first deletion stands, with its author and time: neither the reopening nor a second
    // deletion changes it. The later reply is still folded in.
    const auto thread = fold(id, opened + line({2, Event::Delete{bot}}) + line({3, Event::Reopen{ada}}) +
                                     line({4, Event::Delete{ada}}) + line({5, Event::Reply{ada, "later"}}));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->deleted, Resolution(bot, 2));
    EXPECT_EQ(bodies(*thread), "why? later");
}

TEST_F(ReviewStore, RefusesThreadsPastTheirBounds) {
    const auto big = open();
    const auto talkative = open();
    const std::string reply = line({2, Event::Reply{bot, "yes"}});
    // Empty lines hold no events, so this log is over the limit by its size alone: the limit
    // itself, and the opening line on top.
    must(os::append_file(store.log(big), std::string(Store::thread_file_limit, '\n')));
    std::string replies;
    // As many replies as events are allowed; the opening makes it one too many.
    for (size_t n = 0; n < Store::thread_event_limit; ++n)
        replies += reply;
    must(os::append_file(store.log(talkative), replies));
    const auto fine = open();
    auto all = must(store.threads());
    ASSERT_EQ(all.threads.size(), 1);
    EXPECT_EQ(all.threads[0].id, fine);
    // Thread ids are generated, so the order of the two is not known. The map compares them by
    // path.
    std::map<Path, std::string> refused;
    for (const auto& [path, message] : all.unreadable)
        refused[path] = message;
    EXPECT_EQ(refused,
              (std::map<Path, std::string>{{store.log(big), "the file is larger than 4 MiB"},
                                           {store.log(talkative), "the thread has more than 10000 events"}}));
    // Nothing is added to what cannot be read.
    EXPECT_TRUE(error_of(store.reply(big, ada, "and?")).ends_with("the file is larger than 4 MiB"));

    // The oldest threads of a project are read, up to their number.
    const std::string opening = line({1, Event::Open{ada, "main.tex", anchor, "why?", {}}});
    // The number is padded with zeros to eight digits, the form of a thread id, as in 00000042.
    for (size_t n = 0; n < Store::thread_count_limit; ++n)
        root.write(fmt::format(".quorbin/comments/{:0>8}.jsonl", n), opening);
    all = must(store.threads());
    EXPECT_EQ(all.threads.size(), Store::thread_count_limit);
    // The two oversized threads are no longer listed on their own. A single entry for the folder
    // stands for what was left out.
    ASSERT_EQ(all.unreadable.size(), 1);
    EXPECT_EQ(all.unreadable[0].path, root / ".quorbin/comments");
    EXPECT_TRUE(all.unreadable[0].message.ends_with("the newer ones are not read"));
}

TEST(ReviewBases, ReadsPastAnswersWithoutTextAndGivesUpOnAHungGit) {
    auto shell = [](std::string script) { return os::Command{.program = "sh", .arguments = {"-c", script}}; };
    std::vector<std::string> ids{"a", "b", "c", "d", "e"};
    // The answers as git would give them: an object that is missing, one that is no file, one that
    // is not UTF-8, a good one, and one that announces nine bytes and ends after three.
    auto blobs = read_blobs(
        shell(R"(printf 'a missing\nb tree 2\nx\n\nc blob 1\n\377\nd blob 2\nhi\ne blob 9\ncut')"), ids, 60s);
    EXPECT_TRUE(blobs.complete);
    // The first four have an entry, though only "d" has a text. The one cut short has none.
    EXPECT_EQ(blobs.texts.size(), 4);
    EXPECT_FALSE(blobs.texts["a"] || blobs.texts["b"] || blobs.texts["c"]);
    ASSERT_TRUE(blobs.texts["d"]);
    EXPECT_EQ(*blobs.texts["d"], "hi");
    // The script outlasts its 20 milliseconds by far, and the answer is marked as incomplete.
    EXPECT_FALSE(read_blobs(shell("sleep 600"), ids, 20ms).complete);
}

TEST(ReviewBases, AsksOnceAndRetriesOnlyATimeOutAfterAPause) {
    // A clock that moves only when the test says so; the cache reads it through the reference.
    BaseCache::Instant time;
    BaseCache cache([&] { return time; });
    std::vector anchors(10, anchor);
    // This is not the id of an object and is not asked for. The other nine anchors share one base,
    // so a full round asks for one id.
    anchors[0].base = "HEAD:secret";
    size_t asked = 0;
    auto read_after = [&](std::chrono::seconds pause, bool complete) {
        time += pause;
        cache.read(anchors, [&](auto ids) {
            asked += ids.size();
            return Blobs{{}, complete};
        });
        return asked;
    };
    // The first question times out. 299 seconds later it is not asked again, at 300 it is. That
    // answer is complete, though without the text, and is final: the long pause afterwards brings
    // no new question.
    EXPECT_EQ(read_after(0s, false), 1);
    EXPECT_EQ(read_after(299s, true), 1);
    EXPECT_EQ(read_after(1s, true), 2);
    EXPECT_EQ(read_after(999s, true), 2);
}

}  // namespace
}  // namespace quorbin::core::review
