#include "sync_host.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "ui_testing/ui_test.h"

namespace quorbin::application::disk_sync::test {
namespace {

using namespace std::chrono_literals;
using quorbin::test::must;
using testing::ElementsAre;

class WatchTest : public quorbin::test::UiTest {
protected:
    void SetUp() override {
        folder.write("main.tex", "old");
        folder.write(".git/HEAD", "ref: refs/heads/main");
        show([](Context&) { return div(); });
        project = core::Project::open(folder.path()).value();
        host = make_entity<SyncHost>(*project, context().handle(), [this](const Path& folder) {
            if (just_placed)
                std::exchange(just_placed, {})();
            return os::sync_folder(folder);
        });
        host.update([](SyncHost& self) {
            self.open("main.tex");
            self.sync.start_watching(self);
        });
        ASSERT_TRUE(wait_until([&] { return host->sync.is_watching(); }));
    }

    void type(std::string text) {
        host.update([&](SyncHost& self) { self.type(std::move(text)); });
    }
    Result<> save() {
        auto saving = host.update([](SyncHost& self) { return self.sync.save(self); });
        EXPECT_TRUE(wait_until([&] { return !saving.is_pending(); }));
        return saving.take();
    }
    /// Waits until the watcher has settled a batch of the changes made since the last one: those that the
    /// system reports apart make one batch, as in the program.
    void pass_burst() {
        const auto settled = host->sync.batches_settled();
        ASSERT_TRUE(wait_in_real_time([&] { return host->sync.batches_settled() > settled; }))
            << "the watcher settled no changes";
    }
    std::vector<std::string> log() {
        return host.update([](SyncHost& self) { return self.take_log(); });
    }
    const Document& document() const { return *host->open_document; }
    void answer(std::optional<size_t> chosen) {
        ASSERT_EQ(window().prompts.size(), 1u);
        auto prompt = std::move(window().prompts.front());
        window().prompts.pop_front();
        prompt.done(chosen);
        settle();
    }

    quorbin::test::TemporaryFolder folder;
    std::optional<core::Project> project;
    Entity<SyncHost> host;
    /// Runs on the writer's thread once, as soon as our next save stands in the file.
    std::function<void()> just_placed;
};

TEST_F(WatchTest, OurOwnSaveSetsNothingOff) {
    type("new");
    ASSERT_TRUE(save());
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: new"));
    EXPECT_EQ(host->editor_text, "new");
}

// Our save is told from the stamp that it left in the file, or else from the bytes that the watcher reads.
// Another program's write that comes just after ours is no save of ours, even where it comes at once, within
// the same tick of the file system's clock, or leaves as many bytes, or, later, the ones from before our
// save.
TEST_F(WatchTest, AnotherProgramsWriteJustAfterOurSaveIsStillSeen) {
    using testing::Contains;
    struct Case {
        const char* name;
        const char* theirs;
        bool at_once;
        /// Through a new file put in place of ours.
        bool replaced = false;
    };
    const Case cases[] = {
        {"at once, in place, as many bytes", "NEW", true},
        {"at once, a new file of as many bytes", "NEW", true, true},
        {"at once, longer", "new, and theirs", true},
        {"later, as many bytes", "NEW", false},
        {"later, the bytes from before", "old", false},
        {"later, longer", "new, and theirs", false},
    };
    const Path file = folder / "main.tex";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto write = [&] {
            if (test.replaced)
                must(os::write_atomic(file, test.theirs));
            else
                must(os::write_file(file, test.theirs));
        };
        if (test.at_once)
            just_placed = write;
        type("new");
        ASSERT_TRUE(save());
        if (!test.at_once)
            write();
        ASSERT_TRUE(wait_in_real_time([&] { return host->editor_text == test.theirs; }))
            << "the change was lost";
        EXPECT_THAT(log(), Contains("main.tex changed outside Quorbin"));
        EXPECT_FALSE(document().dirty);
        EXPECT_EQ(*document().disk.confirmed(), test.theirs);
        EXPECT_TRUE(window().prompts.empty());
        // The file holds what it did before the case.
        must(os::write_file(file, "old"));
        ASSERT_TRUE(wait_in_real_time([&] { return host->editor_text == "old"; }));
        log();
    }
}

// Our own save comes back without the file being read: a change that hides behind the stamp our save left,
// with its time set back, is not seen, where reading the file would have loaded it.
TEST_F(WatchTest, OurOwnSaveIsToldByItsStampWithoutReadingTheFile) {
    type("new");
    ASSERT_TRUE(save());
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: new"));
    const Path file = folder / "main.tex";
    const os::Metadata ours = must(os::metadata(file));
    must(os::write_file(file, "NEW"));
    must(os::set_modified(file, ours.modified));
    pass_burst();
    EXPECT_THAT(log(), ElementsAre());
    EXPECT_EQ(host->editor_text, "new");
    EXPECT_EQ(*document().disk.confirmed(), "new");

    // Once the file holds other bytes than it was stamped with, as the user's next save finds it, it is
    // read again.
    must(os::write_file(file, "theirs"));
    ASSERT_TRUE(wait_in_real_time([&] { return host->editor_text == "theirs"; }));
    EXPECT_THAT(log(), testing::Contains("main.tex changed outside Quorbin"));
}

TEST_F(WatchTest, ABurstOfChangesIsOneBatchAlsoInFoldersMadeSinceOpening) {
    folder.write("a.tex", "a");
    folder.write("b.tex", "b");
    folder.write("node_modules/x.js", "x");
    folder.write(".quorbin/build/main.pdf", "%PDF");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("changed a.tex b.tex", "pdf"));

    folder.write("chapters/one.tex", "1");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre(testing::HasSubstr("chapters/one.tex")));
    folder.write("chapters/one.tex", "2");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("changed chapters/one.tex"));

    folder.write(".git/index", "index");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("repository changed"));
}

TEST_F(WatchTest, AnOutsideChangeToACleanFileIsLoaded) {
    folder.write("main.tex", "theirs");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("main.tex changed outside Quorbin", "changed main.tex"));
    EXPECT_EQ(host->editor_text, "theirs");
    EXPECT_FALSE(document().dirty);
    EXPECT_EQ(*document().disk.confirmed(), "theirs");
}

// What the program's own git command writes, as a pull does, is loaded without the card that tells of another
// program's change: in a batch that settles while it runs, and in the read made at its end, which comes
// before the batch that its last writes began. Whether it wrote the open file is known only at its end: a
// change to the open file while it wrote others was another program's, and is told of then. What is written
// after it is another program's again.
TEST_F(WatchTest, TheProgramsOwnChangeIsLoadedWithoutTheOutsideCard) {
    using testing::Contains;
    using testing::HasSubstr;
    struct Case {
        std::vector<std::string> written;
        bool told;
    };
    for (const auto& [written, told] : {Case{{"main.tex"}, false}, Case{{"notes.tex"}, true}}) {
        SCOPED_TRACE(written.front());
        host.update([](SyncHost& self) { self.sync.own_change_began(); });
        folder.write("main.tex", "pulled " + written.front());
        pass_burst();
        EXPECT_THAT(log(), ElementsAre("changed main.tex"));
        EXPECT_EQ(host->editor_text, "pulled " + written.front());

        const auto begun = host->sync.batches_begun();
        folder.write("main.tex", "merged " + written.front());
        ASSERT_TRUE(wait_until([&] { return host->sync.batches_begun() > begun; }));
        host.update([&](SyncHost& self) { self.sync.own_change_ended(self, written); });
        ASSERT_TRUE(wait_until([&] { return host->editor_text == "merged " + written.front(); }));
        pass_burst();
        if (told)
            EXPECT_THAT(log(), Contains("main.tex changed outside Quorbin"));
        else
            EXPECT_THAT(log(), testing::Not(Contains(HasSubstr("outside"))));
        EXPECT_FALSE(document().dirty);
        EXPECT_EQ(*document().disk.confirmed(), "merged " + written.front());

        folder.write("main.tex", "theirs " + written.front());
        pass_burst();
        EXPECT_THAT(log(), Contains("main.tex changed outside Quorbin"));
    }
}

TEST_F(WatchTest, AnOutsideChangeToAnEditedFileAsksWhichToKeep) {
    struct Case {
        std::optional<size_t> answer;
        std::string text_after;
        std::string disk_after;
    };
    for (const auto& [chosen, text_after, disk_after] :
         {Case{0, "mine", "mine"}, Case{std::nullopt, "mine", "mine"}, Case{1, "theirs", "theirs"}}) {
        SCOPED_TRACE(chosen.value_or(99));
        folder.write("main.tex", "old");
        host.update([](SyncHost& self) { self.open("main.tex"); });
        pass_burst();
        log();

        type("mine");
        folder.write("main.tex", "theirs");
        pass_burst();
        ASSERT_EQ(window().prompts.size(), 1u);
        EXPECT_EQ(window().prompts.front().prompt.message, "main.tex changed on disk");
        EXPECT_EQ(window().prompts.front().prompt.detail, "You have unsaved edits to this file.");
        EXPECT_THAT(window().prompts.front().prompt.answers,
                    ElementsAre("Keep my version", "Load the version on disk"));
        EXPECT_EQ(window().prompts.front().prompt.escape_answer, 0u);
        // Nothing overwrites the other version while the question is open.
        advance(2s);
        settle();
        EXPECT_EQ(folder.read("main.tex"), "theirs");

        answer(chosen);
        EXPECT_EQ(host->editor_text, text_after);
        EXPECT_TRUE(save());
        EXPECT_EQ(folder.read("main.tex"), disk_after);
        // What the save wrote comes back from the watcher, and asks nothing. The version on disk, once
        // loaded, leaves nothing to write.
        if (text_after == "mine")
            pass_burst();
        EXPECT_TRUE(window().prompts.empty());
    }
}

// Our save may land while the watcher reads another program's change: the read is out of date then, and must
// not lose the change, since no later event brings it back.
TEST_F(WatchTest, AnOutsideChangeReadAsOurSaveLandedIsReadAgain) {
    type("mine");
    const core::Disk::ReadStart before_the_save = document().disk.start_read();
    ASSERT_TRUE(save());
    type("mine more");
    folder.write("main.tex", "theirs");
    // The clock stands still, so the watcher's own batch waits out its delay meanwhile.
    host.update([&](SyncHost& self) {
        self.sync.reload_open_file(self,
                                   OpenRead{.bytes = "theirs", .path = "main.tex", .start = before_the_save});
    });
    ASSERT_TRUE(wait_until([&] { return !window().prompts.empty(); })) << "the change was lost";
    EXPECT_EQ(window().prompts.front().prompt.message, "main.tex changed on disk");
    answer(0);
    EXPECT_EQ(host->editor_text, "mine more");
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "mine more");
}

// One change is often read twice, by the watcher's batch and by a read of our own: a second question stacked
// over the first left the program with a window that took no key. The open question answers for the newest
// read.
TEST_F(WatchTest, AChangeReadAgainWhileTheQuestionIsOpenAsksOnce) {
    type("mine");
    const auto read = [&](std::string bytes) {
        host.update([&](SyncHost& self) {
            self.sync.reload_open_file(self, OpenRead{.bytes = std::move(bytes),
                                                      .path = "main.tex",
                                                      .start = document().disk.start_read()});
        });
        settle();
    };
    read("theirs");
    read("theirs");
    read("theirs, later");
    ASSERT_EQ(window().prompts.size(), 1u);
    answer(1);
    EXPECT_EQ(host->editor_text, "theirs, later");
    // Answered, the next change asks again.
    type("mine again");
    read("theirs once more");
    ASSERT_EQ(window().prompts.size(), 1u);
    answer(0);
    EXPECT_EQ(host->editor_text, "mine again");
}

TEST_F(WatchTest, AFileThatVanishesOrStopsBeingTextKeepsTheEditorsText) {
    folder.write("main.tex", std::string("bin\0ary", 7));
    pass_burst();
    EXPECT_THAT(log(),
                ElementsAre("main.tex changed on disk and is no longer a text file.", "changed main.tex"));
    std::filesystem::remove(folder / "main.tex");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("main.tex was deleted or can't be read.", "changed main.tex"));
    EXPECT_EQ(host->editor_text, "old");

    type("again");
    EXPECT_TRUE(save());
    EXPECT_EQ(folder.read("main.tex"), "again");
    // The notice of the missing file goes once the file is back, whoever wrote it, and the file is back
    // among the project's.
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("wrote main.tex: again", "readable", "changed main.tex"));
    std::filesystem::remove(folder / "main.tex");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("main.tex was deleted or can't be read.", "changed main.tex"));
    folder.write("main.tex", "theirs");
    pass_burst();
    EXPECT_THAT(log(), ElementsAre("readable", "main.tex changed outside Quorbin", "changed main.tex"));
}

}  // namespace
}  // namespace quorbin::application::disk_sync::test
