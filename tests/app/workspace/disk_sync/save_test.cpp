/*
 * Checks how edited text reaches the disk: the order of writes, encodings, conflicts with other
 * programs, failures, autosave and durability. SyncHost plays the editor, holding one open
 * document whose text the tests replace and a log of what was written or alerted. A save hands the
 * text to a writer thread, which puts the file in place and then syncs the folder that holds its
 * name; fixtures replace that last step to watch it, hold it or make it fail. Results come back as
 * tasks, so a test waits before it reads them.
 */
#include "sync_host.h"
#include "testing/temporary_folder.h"
#include "ui_testing/ui_test.h"

#include <sched.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace quorbin::application::disk_sync::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class SaveTest : public quorbin::test::UiTest {
protected:
    void SetUp() override {
        show([](Context&) { return div(); });
        project = core::Project::open(folder.path()).value();
        // The host takes the open project, so the project must be filled first. Calling
        // sync_names() here and not in a constructor lets a derived fixture's override take
        // effect.
        host = make_entity<SyncHost>(*project, context().handle(), sync_names());
    }
    /// How the written names reach the disk; a test may hold that step back, or make it fail.
    virtual SyncNames sync_names() { return os::sync_folder; }

    // The bytes go to the disk as given; the encoding tells the host how to read them and how to
    // write the text back.
    void open(std::string path, std::string bytes, text_file::Encoding encoding = text_file::Encoding::Utf8) {
        folder.write(path, bytes);
        host.update([&](SyncHost& self) { self.open(path, encoding); });
    }
    // Replaces the whole text instead of adding to it: type("first") and then type("second")
    // leaves "second".
    void type(std::string text) {
        host.update([&](SyncHost& self) { self.type(std::move(text)); });
    }
    // Returns at once with a task that ends when the written name has been synced, or when the
    // save fails.
    Task<Result<>> start_save() {
        return host.update([](SyncHost& self) { return self.sync.save(self); });
    }
    /// Waits for the writer, which needs no main thread.
    Result<> finish(Task<Result<>> saving) {
        EXPECT_TRUE(wait_until([&] { return !saving.is_pending(); }));
        return saving.take();
    }
    Result<> save() { return finish(start_save()); }
    // Its task ends earlier than that of start_save(): the new file is in place, but its name may
    // still be on the way to the disk.
    Task<Result<>> start_save_in_place() {
        return host.update([](SyncHost& self) { return self.sync.save_in_place(self); });
    }
    const Document& document() const { return *host->open_document; }
    std::vector<std::string> log() {
        return host.update([](SyncHost& self) { return self.take_log(); });
    }

    // Members are destroyed in reverse order, so the host goes before the project it uses, and the
    // folder goes last.
    quorbin::test::TemporaryFolder folder;
    std::optional<core::Project> project;
    Entity<SyncHost> host;
};

TEST_F(SaveTest, WritesQueuedTogetherLandInOrder) {
    // Uses the write queue directly, without a document or a host.
    Writes writes(*project);
    std::vector<Task<Result<>>> landed;
    for (int count = 1; count <= 30; ++count)
        landed.push_back(
            writes.write("a.txt", std::make_shared<const std::string>(fmt::format("version {}", count)))
                .wait());
    // Waits for the last write alone. If the queue keeps its order, the 29 before it must be ready
    // by then, which the loop checks.
    ASSERT_TRUE(wait_until([&] { return !landed.back().is_pending(); }));
    for (auto& one : landed)
        EXPECT_TRUE(one.is_ready() && one.take().has_value());
    EXPECT_EQ(folder.read("a.txt"), "version 30");

    // A path that leads out of the project is refused with an error, not written.
    auto outside = writes.write("../b.txt", std::make_shared<const std::string>("b")).wait_blocking();
    ASSERT_FALSE(outside);
    EXPECT_THAT(outside.error().chain(), testing::HasSubstr("outside the project"));
}

TEST_F(SaveTest, SavesOnlyWhatChangedAndInTheOrderAsked) {
    open("main.tex", "old");
    // With nothing to write, the task is ready as soon as it is returned, without a wait.
    auto nothing = start_save();
    EXPECT_TRUE(nothing.is_ready());
    EXPECT_TRUE(nothing.take());
    EXPECT_THAT(log(), IsEmpty());

    type("first");
    auto first = start_save();
    // The flag clears once the save has taken the text, which can be before the write lands.
    // Typing "second" earlier could let the first save pick it up, and one of the two log entries
    // would be missing.
    ASSERT_TRUE(wait_until([&] { return !document().dirty; }));
    type("second");
    auto second = start_save();
    EXPECT_TRUE(finish(std::move(second)));
    // No separate wait for the first save: the second one landing means the first has landed too.
    EXPECT_TRUE(first.is_ready() && first.take());
    EXPECT_EQ(folder.read("main.tex"), "second");
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: first", "wrote main.tex: second"));
    EXPECT_FALSE(document().dirty);
    EXPECT_THAT(document().disk.pending(), IsEmpty());
    EXPECT_EQ(*document().disk.confirmed(), "second");
}

TEST_F(SaveTest, WhatIsTypedWhileASaveEncodesTheTextIsWrittenToo) {
    open("main.tex", "old");
    type("first");
    // Types at the moment the save takes its copy of the text. The copy is then out of date, and
    // the log below shows a single write, with the newer text.
    host.update([](SyncHost& self) { self.on_snapshot = [](SyncHost& typing) { typing.type("second"); }; });
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "second");
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: second"));
    EXPECT_FALSE(document().dirty);
    EXPECT_EQ(*document().disk.confirmed(), "second");
}

TEST_F(SaveTest, OurOwnPendingWriteOnDiskIsNoConflictButAnotherProgramsIs) {
    open("main.tex", "old");
    // Records a write without making it, as if it were on its way; the next line then puts its
    // bytes on the disk. They differ from the confirmed "old" but match a pending write, so the
    // save goes on.
    host.update(
        [](SyncHost& self) { self.open_document->disk.record_write(std::make_shared<std::string>("ours")); });
    folder.write("main.tex", "ours");
    type("newer");
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "newer");

    // These bytes match neither the confirmed text nor a pending write, so they count as another
    // program's and the save is refused.
    folder.write("main.tex", "theirs");
    type("mine");
    auto refused = save();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().chain(),
              "main.tex changed on disk after it was opened. Choose which version to keep first");
    EXPECT_EQ(folder.read("main.tex"), "theirs");
    EXPECT_TRUE(document().dirty);
    // The document keeps the same message that the task returned.
    EXPECT_EQ(document().save_failed->message, refused.error().chain());
}

TEST_F(SaveTest, AFileDeletedMeanwhileIsWrittenAgain) {
    open("main.tex", "old");
    // A missing file is no conflict, as there is no other version to lose.
    std::filesystem::remove(folder / "main.tex");
    type("kept");
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "kept");

    // Also when the text was typed back to what the file held: it is the disk as it is now that tells
    // whether there is nothing to write.
    std::filesystem::remove(folder / "main.tex");
    type("other");
    type("kept");
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "kept");

    // And another program's version is never taken for a save that had nothing to write.
    folder.write("main.tex", "theirs");
    type("other");
    type("kept");
    EXPECT_FALSE(save());
    EXPECT_EQ(folder.read("main.tex"), "theirs");
    EXPECT_TRUE(document().dirty);
}

TEST_F(SaveTest, ACharacterTheEncodingLacksIsRefusedUntilItIsGone) {
    // In Latin-1 the é is the single byte e9, while the euro sign has no place in that encoding.
    open("main.tex", "caf\xe9", text_file::Encoding::Latin1);
    type("café 5 €");
    auto refused = save();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().chain(),
              "main.tex is not saved: Latin-1 can't store “€”. Remove it or convert the file to UTF-8");
    // The document remembers the character that stopped the save, and the file is left untouched.
    EXPECT_EQ(document().refused->ch, U'€');
    EXPECT_TRUE(document().dirty);
    EXPECT_EQ(folder.read("main.tex"), "caf\xe9");

    type("café 5 EUR");
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "caf\xe9 5 EUR");
    // A save that succeeds clears both the refused character and the failure message.
    EXPECT_FALSE(document().refused);
    EXPECT_FALSE(document().save_failed);
}

TEST_F(SaveTest, AFailedWriteLeavesTheTextUnsavedAndTheRecordAsItWas) {
    open("main.tex", "old");
    // The path is changed after opening, so the document has a confirmed text but points below
    // "blocked". As "blocked" is a plain file, no file can be created under it and the write
    // fails.
    host.update([](SyncHost& self) { self.open_document->path = "blocked/main.tex"; });
    folder.write("blocked", "a file where the folder should be");
    const auto version = document().disk.version();
    type("new");
    auto failed = save();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(document().dirty);
    // The failed write is taken out of the pending list, and the confirmed text stays "old".
    EXPECT_THAT(document().disk.pending(), IsEmpty());
    EXPECT_EQ(*document().disk.confirmed(), "old");
    // Although the record holds the same as before, its version has moved on. Whoever compares
    // versions sees a change after a failed write too.
    EXPECT_NE(document().disk.version(), version);
    EXPECT_THAT(log(), IsEmpty());
}

TEST_F(SaveTest, ASaveStartedForAFileThatWasClosedMeanwhileWritesNothing) {
    open("main.tex", "old");
    type("new");
    auto saving = start_save();
    // The document goes away before the test waits for the save. The save then ends as a success
    // with nothing written, since there is no text left to fail for.
    host.update([](SyncHost& self) { self.open_document.reset(); });
    EXPECT_TRUE(finish(std::move(saving)));
    EXPECT_EQ(folder.read("main.tex"), "old");
}

TEST_F(SaveTest, AutosaveWaitsForTypingToPauseAndTellsOfARunOfFailuresOnce) {
    open("main.tex", "old");
    type("a");
    // Each change starts the delay afresh. With typing at 0 and 400 ms, nothing is written at 999
    // ms, and the autosave starts at 1000 ms, 600 ms after the last change.
    advance(400ms);
    type("ab");
    advance(599ms);
    EXPECT_EQ(folder.read("main.tex"), "old");
    advance(1ms);
    // The test moves the clock by hand, but the write runs on a real thread and still has to be
    // waited for.
    ASSERT_TRUE(wait_until([&] { return folder.read("main.tex") == "ab"; }));

    // The foreign text stays on the disk through all three attempts, so each autosave meets the
    // same conflict.
    folder.write("main.tex", "theirs");
    for (int attempt = 0; attempt < 3; ++attempt) {
        type(fmt::format("mine {}", attempt));
        advance(600ms);
        ASSERT_TRUE(wait_until([&] { return document().save_failed.has_value(); }));
    }
    settle();
    auto alerts = log();
    EXPECT_THAT(alerts,
                testing::Contains(testing::StartsWith("alert: Autosave failed: main.tex changed on disk")));
    // Three failures in a row give one alert, so the user is not told again at every pause in
    // typing.
    EXPECT_EQ(
        std::ranges::count_if(alerts, [](const std::string& line) { return line.starts_with("alert"); }), 1);
}

TEST_F(SaveTest, AFailedAutosaveTriesAgainByItselfUntilTheDiskTakesIt) {
    open("main.tex", "old");
    host.update([](SyncHost& self) { self.open_document->path = "blocked/main.tex"; });
    const Path obstacle = folder.write("blocked", "a file where the folder should be");
    type("new");
    advance(DiskSync::autosave_delay);
    ASSERT_TRUE(wait_until([&] { return document().save_failed.has_value(); }));
    // Nothing is typed here: the retry comes from the delay alone, and it fails as well while the
    // obstacle stands.
    advance(DiskSync::autosave_retry_delay);
    ASSERT_TRUE(wait_until([&] { return document().save_failed.has_value(); }));

    // Once the plain file is gone, a retry can create the folder "blocked" and the file in it.
    std::filesystem::remove(obstacle);
    advance(DiskSync::autosave_retry_delay);
    // The try before may still be writing, on a slow build, when the clock moved; the one after it comes
    // only once its own delay has passed.
    ASSERT_TRUE(wait_in_real_time([&] { return !document().dirty && !document().save_failed; }));
    EXPECT_EQ(folder.read("blocked/main.tex"), "new");
    auto said = log();
    // The alert came with the first failure; neither the failed retry nor the success added
    // another.
    EXPECT_EQ(std::ranges::count_if(said, [](const std::string& line) { return line.starts_with("alert"); }),
              1);

    // A conflict waits for the user.
    folder.write("blocked/main.tex", "theirs");
    type("mine");
    advance(DiskSync::autosave_delay);
    ASSERT_TRUE(wait_until([&] { return document().save_failed.has_value(); }));
    settle();
    // Retrying can't settle a conflict, so no further autosave is planned after it, unlike after
    // the write error above.
    EXPECT_FALSE(host->sync.is_autosave_due());
}

TEST_F(SaveTest, SavingOnTheMainThreadWaitsForWritesStillOnTheirWay) {
    open("main.tex", "old");
    type("queued");
    auto saving = start_save();
    ASSERT_TRUE(wait_until([&] { return !document().dirty; }));
    // The write may not have landed: closing now must not be told the file is saved before it has.
    EXPECT_TRUE(host.update([](SyncHost& self) { return self.sync.save_now(self); }));
    EXPECT_EQ(folder.read("main.tex"), "queued");

    host.update([](SyncHost& self) { self.open_document->path = "blocked/main.tex"; });
    folder.write("blocked", "a file where the folder should be");
    type("doomed");
    EXPECT_FALSE(host.update([](SyncHost& self) { return self.sync.save_now(self); }));
    // The first save's result stays a success; the later failure belongs to the later text.
    EXPECT_TRUE(finish(std::move(saving)));
}

/// A save whose last step, bringing the new name to the disk, waits for the test to let it go, and may fail.
/// Notes how the writer's thread is scheduled as it syncs each written name.
class WriterSchedulingTest : public SaveTest {
protected:
    // Filled on the writer's thread and read on the test's thread, hence the mutex.
    struct Seen {
        std::mutex mutex;
        std::vector<int> policies;
    };

    SyncNames sync_names() override {
        // The closure holds its own share of the record, so it does not depend on the fixture
        // being alive.
        return [seen = seen](const Path& synced) -> Result<> {
            {
                // The lock ends before the folder is synced, so that a slow disk does not hold up
                // policies().
                std::lock_guard lock(seen->mutex);
                // On Linux the argument 0 means the calling thread, which here is the writer.
                seen->policies.push_back(sched_getscheduler(0));
            }
            return os::sync_folder(synced);
        };
    }
    std::vector<int> policies() {
        std::lock_guard lock(seen->mutex);
        return seen->policies;
    }

    // Set up with the object itself, before SetUp() asks for sync_names() and the closure copies
    // the pointer.
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

// A compile waits for the save before it, and closing for the save it makes; nobody waits for an autosave,
// which stays background work.
TEST_F(WriterSchedulingTest, WritesWhatTheUserWaitsForAsTheMainThreadRuns) {
    open("main.tex", "old");
    type("a");
    ASSERT_TRUE(save());
    type("b");
    ASSERT_TRUE(finish(start_save_in_place()));
    // A save in place may finish before its name is synced, so the second entry has to be waited
    // for; otherwise the third save could start first.
    ASSERT_TRUE(wait_until([&] { return policies().size() == 2; }));
    type("c");
    ASSERT_TRUE(host.update([](SyncHost& self) { return self.sync.save_now(self); }));
    // In order: the plain save runs as batch work, while the save in place and save_now() run with
    // the normal policy.
    EXPECT_THAT(policies(), ElementsAre(SCHED_BATCH, SCHED_OTHER, SCHED_OTHER));
    EXPECT_EQ(folder.read("main.tex"), "c");
}

// The writes queued behind one that is still on its way land in its job, each scheduled as it asks.
TEST_F(WriterSchedulingTest, WritesEachQueuedWriteAsItAsksInTheJobOfTheOneBefore) {
    // Holds the first write in its sync step until the test lets go. The future is shared because
    // the closure may be copied and waits on it for every write; once the promise is set, later
    // waits return at once.
    std::promise<void> opened;
    Writes writes(*project,
                  [seen = seen, gate = opened.get_future().share()](const Path& synced) -> Result<> {
                      {
                          std::lock_guard lock(seen->mutex);
                          seen->policies.push_back(sched_getscheduler(0));
                      }
                      gate.wait();
                      return os::sync_folder(synced);
                  });
    auto version = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
    auto autosave = writes.write("main.tex", version("autosave"));
    // The first write must have reached the gate before the other two are asked for, or they would
    // not be queued behind it.
    EXPECT_TRUE(wait_until([&] { return policies().size() == 1; }));
    auto awaited = writes.write("main.tex", version("before a compile"), {}, os::Priority::Awaited);
    auto later = writes.write("main.tex", version("later autosave"));
    opened.set_value();
    for (const Landing* landing : {&autosave, &awaited, &later})
        EXPECT_TRUE(landing->wait_blocking());
    // The policy goes to normal for the awaited write and back to batch for the one after it, so
    // an awaited write does not raise those that follow.
    EXPECT_THAT(policies(), ElementsAre(SCHED_BATCH, SCHED_OTHER, SCHED_BATCH));
    EXPECT_EQ(folder.read("main.tex"), "later autosave");
}

// Holds the writer between two moments: the new file is in place, and its name is on the disk. The
// destructor opens the gate before the members of SaveTest, the host among them, are destroyed.
class DurabilityTest : public SaveTest {
protected:
    /// A failed test must not leave the writer waiting.
    ~DurabilityTest() override { let_go(); }

    // The mutex guards all the fields. Once open, the gate stays open, and a failure that is set
    // applies to every later sync until it is cleared.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::optional<Error> failure;
        /// What the file held each time its name was synced, in order.
        std::vector<std::string> seen;
    };

    SyncNames sync_names() override {
        return [gate = gate, file = folder / "main.tex"](const Path& synced) -> Result<> {
            std::unique_lock lock(gate->mutex);
            // Noted before the wait, so a non-empty list tells a test that the writer has reached
            // this step. The file is read at this moment, which shows whether its new text came
            // before the sync.
            gate->seen.push_back(fmt::format("{}: {}", os::file_name(synced).value_or(""),
                                             os::read_file(file).value_or("(none)")));
            // The wait gives up the mutex, so the test can still call seen() and let_go(). The
            // condition also covers a gate that was opened before the writer came.
            gate->opened.wait(lock, [&] { return gate->open; });
            if (gate->failure)
                return fail(*gate->failure);
            return os::sync_folder(synced);
        };
    }
    // Sets both fields under one lock, so the writer can't wake to an open gate and miss the
    // failure. Without an argument it clears an earlier failure.
    void let_go(std::optional<Error> failure = std::nullopt) {
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
            gate->failure = std::move(failure);
        }
        gate->opened.notify_all();
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(gate->mutex);
        return gate->seen;
    }
    // Lists what stands in the project folder, to show that a save leaves no second file behind.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& entry : os::list_folder(folder.path()).value())
            names.push_back(entry.name);
        return names;
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(DurabilityTest, AReaderGoesOnOnceTheFileIsInPlaceAndAWaiterForTheDiskOnceItsNameIsDurable) {
    open("main.tex", "old");
    type("new");
    // Two requests for the same text: one needs the file in place, the other its name on the disk.
    // With the gate shut, just the first can end.
    auto placed = start_save_in_place();
    auto durable = start_save();
    ASSERT_TRUE(wait_until([&] { return !placed.is_pending(); }));
    EXPECT_TRUE(placed.take());
    // The new name is synced after the rename, with the whole file behind it: a power cut before that step
    // ends brings back the old file, whole, or leaves the new one.
    EXPECT_EQ(folder.read("main.tex"), "new");
    EXPECT_THAT(files(), ElementsAre("main.tex"));
    ASSERT_TRUE(wait_until([&] { return !seen().empty(); }));
    // What is synced is the project folder, which holds the file's name, and the file already had
    // its new text by then.
    EXPECT_THAT(seen(), ElementsAre(fmt::format("{}: new", os::file_name(folder.path()).value())));
    EXPECT_TRUE(durable.is_pending());
    EXPECT_THAT(log(), IsEmpty());
    // The write stays pending until its name is durable, so the log is still empty too.
    EXPECT_THAT(document().disk.pending(), testing::SizeIs(1));

    // A file already in place needs no wait, though its name is on its way still.
    auto again = start_save_in_place();
    ASSERT_TRUE(wait_until([&] { return !again.is_pending(); }));
    EXPECT_TRUE(again.take());
    EXPECT_TRUE(durable.is_pending());

    let_go();
    EXPECT_TRUE(finish(std::move(durable)));
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: new"));
    EXPECT_THAT(document().disk.pending(), IsEmpty());
    EXPECT_FALSE(document().dirty);
}

TEST_F(DurabilityTest, ANameThatFailsToReachTheDiskIsAFailedSaveThatKeepsTheFileWhole) {
    open("main.tex", "old");
    type("new");
    auto placed = start_save_in_place();
    auto durable = start_save();
    ASSERT_TRUE(wait_until([&] { return !placed.is_pending(); }));
    EXPECT_TRUE(placed.take());
    let_go(Error("input/output error"));
    auto failed = finish(std::move(durable));
    ASSERT_FALSE(failed);
    // The error names the file first and then the cause given to the gate.
    EXPECT_EQ(failed.error().chain(), "cannot write main.tex: input/output error");
    // The save had taken the text, but the failure makes the document dirty again, so it will be
    // saved another time.
    EXPECT_TRUE(document().dirty);
    EXPECT_EQ(document().save_failed->message, failed.error().chain());
    // The file was in place before the sync failed, so it holds the new text, complete.
    EXPECT_EQ(folder.read("main.tex"), "new");
    EXPECT_THAT(files(), ElementsAre("main.tex"));

    // Closing waits for the name as well, and hears of its failure.
    type("newer");
    // The gate is open and still holds the failure, so this call returns an error instead of
    // blocking.
    auto closed = host.update([](SyncHost& self) { return self.sync.save_now(self); });
    ASSERT_FALSE(closed);
    EXPECT_EQ(folder.read("main.tex"), "newer");
    EXPECT_THAT(seen(), testing::SizeIs(2));
    EXPECT_THAT(log(), IsEmpty());

    {
        // Clears the failure alone and leaves the gate open.
        std::lock_guard lock(gate->mutex);
        gate->failure.reset();
    }
    // The text equals what the file holds, yet it is written again, because the last write of it
    // was not confirmed.
    EXPECT_TRUE(host.update([](SyncHost& self) { return self.sync.save_now(self); }));
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: newer"));
    EXPECT_FALSE(document().dirty);
}

TEST_F(DurabilityTest, AWorkerWaitingForTheFileInPlaceHearsOfItFromTheWriter) {
    struct Heard {
        std::mutex mutex;
        std::vector<std::pair<std::thread::id, bool>> calls;
    };
    auto heard = std::make_shared<Heard>();
    // Runs on whichever thread brings the news, so it takes the lock and notes that thread's id.
    auto listen = [heard](const Result<>& placed) {
        std::lock_guard lock(heard->mutex);
        heard->calls.emplace_back(std::this_thread::get_id(), placed.has_value());
    };
    // Returns a copy, so the checks run without holding the lock.
    auto calls = [&] {
        std::lock_guard lock(heard->mutex);
        return heard->calls;
    };
    open("main.tex", "old");
    type("new");
    auto placed = host.update([&](SyncHost& self) { return self.sync.save_in_place(self, listen); });
    // A second compile joins the same save.
    auto joined = host.update([&](SyncHost& self) { return self.sync.save_in_place(self, listen); });
    // The sync step comes after the file is in place, so by now both listeners must have been
    // called, although the gate is shut and neither name is durable.
    ASSERT_TRUE(wait_until([&] { return !seen().empty(); }));
    ASSERT_THAT(calls(), testing::SizeIs(2));
    for (const auto& [thread, in_place] : calls()) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "heard through the main thread";
        EXPECT_TRUE(in_place);
    }
    let_go();
    EXPECT_TRUE(finish(std::move(placed)));
    EXPECT_TRUE(finish(std::move(joined)));

    // With nothing to write it hears at once; and so it does of a file that cannot be written.
    auto nothing = host.update([&](SyncHost& self) { return self.sync.save_in_place(self, listen); });
    // No wait comes before this count: with nothing to write, the listener is called before
    // save_in_place() returns.
    EXPECT_THAT(calls(), testing::SizeIs(3));
    EXPECT_TRUE(calls().back().second);
    host.update([](SyncHost& self) { self.open_document->path = "blocked/main.tex"; });
    folder.write("blocked", "a file where the folder should be");
    type("newer");
    EXPECT_FALSE(finish(host.update([&](SyncHost& self) { return self.sync.save_in_place(self, listen); })));
    ASSERT_THAT(calls(), testing::SizeIs(4));
    // The listener is told of a failure as well, so a worker that waits for the file is not left
    // hanging.
    EXPECT_FALSE(calls().back().second);
}

TEST_F(DurabilityTest, TextEditedBackToADurableFileWritesNothingButAfterAFailedSaveItIsWrittenAgain) {
    open("main.tex", "old");
    // Opened before any save, so the syncs in this test are noted but not held.
    let_go();
    type("new");
    type("old");
    auto placed = start_save_in_place();
    EXPECT_TRUE(finish(std::move(placed)));
    EXPECT_TRUE(save());
    // No sync at all shows that the write was skipped, not merely repeated with the same text.
    EXPECT_THAT(seen(), IsEmpty());
    EXPECT_THAT(log(), IsEmpty());
    EXPECT_FALSE(document().dirty);
    EXPECT_EQ(folder.read("main.tex"), "old");

    // The bytes stand in the file, but their name never reached the disk: the same text is written again.
    {
        std::lock_guard lock(gate->mutex);
        // The gate is already open, so the next sync fails at once.
        gate->failure = Error("input/output error");
    }
    type("new");
    EXPECT_FALSE(save());
    EXPECT_TRUE(document().dirty);
    {
        std::lock_guard lock(gate->mutex);
        gate->failure.reset();
    }
    EXPECT_TRUE(save());
    const auto synced = fmt::format("{}: new", os::file_name(folder.path()).value());
    // Two syncs with the same text: the failed one and the one that made up for it. The log has a
    // single entry, as the failed save is not logged.
    EXPECT_THAT(seen(), ElementsAre(synced, synced));
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: new"));
    EXPECT_FALSE(document().dirty);

    // Once durable, the text typed away and back is saved by leaving the file alone.
    type("newer");
    type("new");
    EXPECT_TRUE(save());
    EXPECT_THAT(seen(), testing::SizeIs(2));
    EXPECT_FALSE(document().dirty);
}

TEST_F(DurabilityTest, AFileThatCannotBeWrittenIsNeverInPlace) {
    open("main.tex", "old");
    host.update([](SyncHost& self) { self.open_document->path = "blocked/main.tex"; });
    folder.write("blocked", "a file where the folder should be");
    type("new");
    auto placed = start_save_in_place();
    ASSERT_TRUE(wait_until([&] { return !placed.is_pending(); }));
    // The waiting task ends with an error, and the sync step is not reached because no file was
    // put in place.
    EXPECT_FALSE(placed.take());
    EXPECT_THAT(seen(), IsEmpty());
    EXPECT_TRUE(document().dirty);
}

TEST_F(SaveTest, SavingOnTheMainThreadRefusesToOverwriteAnotherProgramsVersion) {
    open("main.tex", "old");
    folder.write("main.tex", "theirs");
    type("mine");
    // The blocking save checks the disk for a foreign version just as the queued one does.
    auto refused = host.update([](SyncHost& self) { return self.sync.save_now(self); });
    ASSERT_FALSE(refused);
    EXPECT_EQ(folder.read("main.tex"), "theirs");
}

TEST_F(SaveTest, TryingAgainAfterAConflictAsksWhichVersionToKeep) {
    open("main.tex", "old");
    type("mine");
    folder.write("main.tex", "theirs");
    // Saving again after a conflict asks the user instead of failing a second time.
    host.update([](SyncHost& self) { self.sync.save_again(self); });
    ASSERT_TRUE(wait_until([&] { return !window().prompts.empty(); }));
    EXPECT_EQ(window().prompts.front().prompt.message, "main.tex changed on disk");
    // Answer 1 keeps the version on the disk: the editor takes over "theirs", and the document is
    // neither dirty nor marked as failed.
    window().prompts.front().done(1);
    settle();
    EXPECT_EQ(host->editor_text, "theirs");
    EXPECT_FALSE(document().save_failed);
    EXPECT_FALSE(document().dirty);
}

}  // namespace
}  // namespace quorbin::application::disk_sync::test
