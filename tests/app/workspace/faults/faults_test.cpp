#include "../workspace_fixture.h"
#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/disk_sync/document.h"
#include "core/compiler/output_folder.h"
#include "os/files.h"
#include "private_mounts.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

// What the disk refuses: a full disk, a file or folder that may not be written, a project that moved away
// while it was open. Each is told, and no text is lost.

namespace quorbin::application {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr std::string_view old_text = "\\documentclass{article}\nOld.\n";

class Faults : public WorkspaceFixture {
protected:
    void open_at(const Path& project) {
        fs::create_directories(project);
        os::write_file(project / "main.tex", old_text).value();
        launch(project);
        ASSERT_TRUE(loaded());
    }

    Result<> save_now() {
        return workspace().update([](Workspace& self) { return self.save_now(); });
    }
};

class DiskFaults : public Faults {
protected:
    void SetUp() override {
        // Without a namespace of its own the program can neither fill a disk nor, as root, be refused a
        // write.
        if (test::small_disk().empty())
            GTEST_SKIP() << "the system gives this program no user and mount namespace of its own";
    }
};

/// Fills the rest of the disk that `folder` is on, and empties it again when it goes.
class Filler {
public:
    explicit Filler(const Path& folder) : path_(folder / "filler") {
        std::ofstream file(path_, std::ios::binary);
        const std::string block(4096, 'x');
        while (file.write(block.data(), block.size()))
            ;
    }
    ~Filler() { fs::remove(path_); }

private:
    Path path_;
};

TEST_F(DiskFaults, AFullDiskIsToldKeepsTheTextAndTheFileAndTheSaveGoesThroughOnceThereIsRoom) {
    const Path& disk = test::small_disk();
    open_at(disk / "paper");
    type("New. ");
    {
        Filler filler(disk);
        auto saved = save_now();
        ASSERT_FALSE(saved);
        EXPECT_THAT(saved.error().chain(), HasSubstr("No space left on device"));
        EXPECT_EQ(os::read_file(disk / "paper/main.tex").value(), old_text);
        EXPECT_TRUE(text().starts_with("New. "));
        EXPECT_TRUE(open_text().dirty);
        // The autosave tells of it once.
        advance(std::chrono::seconds(5));
        finish_animations();
        EXPECT_TRUE(shows("No space left on device"));
    }
    ASSERT_TRUE(save_now());
    EXPECT_EQ(os::read_file(disk / "paper/main.tex").value(), "New. " + std::string(old_text));
}

TEST_F(DiskFaults, AFileOrFolderThatMayNotBeWrittenIsToldAndKeepsTheText) {
    struct Case {
        const char* name;
        const char* made_read_only;
        const char* reason;
    };
    for (const auto& [name, made_read_only, reason] :
         {Case{"file", "main.tex", "main.tex is read-only"}, Case{"folder", "", "Permission denied"}}) {
        SCOPED_TRACE(name);
        const Path project = folder / name;
        open_at(project);
        type("New. ");
        ASSERT_EQ(chmod((project / made_read_only).c_str(), made_read_only[0] ? 0444 : 0555), 0);
        auto saved = save_now();
        ASSERT_FALSE(saved);
        EXPECT_THAT(saved.error().chain(), HasSubstr(reason));
        EXPECT_EQ(os::read_file(project / "main.tex").value(), old_text);
        EXPECT_TRUE(text().starts_with("New. "));
        advance(std::chrono::seconds(5));
        finish_animations();
        EXPECT_TRUE(shows(reason));

        ASSERT_EQ(chmod((project / made_read_only).c_str(), made_read_only[0] ? 0644 : 0755), 0);
        ASSERT_TRUE(save_now());
        EXPECT_EQ(os::read_file(project / "main.tex").value(), "New. " + std::string(old_text));
    }
}

TEST_F(Faults, WhatASaveCutShortLeftIsClearedWhenTheProjectOpens) {
    // No process has a number this high.
    folder.write("paper/.main.tex.99999999-0.quorbin-tmp", "half a save");
    open_at(folder / "paper");
    settle();
    EXPECT_FALSE(os::exists(folder / "paper/.main.tex.99999999-0.quorbin-tmp"));
    EXPECT_EQ(os::read_file(folder / "paper/main.tex").value(), old_text);
}

TEST_F(Faults, AProjectRemovedOrRenamedFromOutsideKeepsTheTextAndSaysWhy) {
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed" : "removed");
        const Path project = folder / (renamed ? "renamed" : "removed");
        open_at(project);
        type("New. ");
        if (renamed)
            fs::rename(project, folder / "elsewhere");
        else
            fs::remove_all(project);
        settle();
        advance(std::chrono::seconds(5));
        finish_animations();
        ASSERT_TRUE(workspace());
        EXPECT_TRUE(text().starts_with("New. "));
        // Nothing is written into a new folder at the old place behind the user's back. The autosave hears
        // so from its writer, on a thread of its own, which a loaded machine may keep waiting.
        EXPECT_TRUE(appears("is gone: it was moved or deleted"));
        EXPECT_FALSE(os::exists(project));
        if (renamed)
            EXPECT_EQ(os::read_file(folder / "elsewhere/main.tex").value(), old_text);
        auto saved = save_now();
        ASSERT_FALSE(saved);
        EXPECT_THAT(saved.error().chain(), HasSubstr("is gone"));
        fs::remove_all(folder / "elsewhere");
    }
}

TEST_F(Faults, ASaveThatGoesThroughAtLastTakesBackACompilesWordThatTheFileIsNotSaved) {
    const Path project = folder / "paper";
    open_at(project);
    type("New. ");
    fs::rename(project, folder / "elsewhere");
    run([](Workspace& self, Context& window) { compile::recompile(self, window); });
    ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
    ASSERT_TRUE(appears("Could not save before compiling"));
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Failed);

    // The folder comes back, and the autosave that failed with the compile's save tries again by itself.
    fs::rename(folder / "elsewhere", project);
    ASSERT_TRUE(wait_until([&] {
        advance(disk_sync::DiskSync::autosave_retry_delay);
        return !open_text().dirty && !open_text().save_failed;
    }));
    EXPECT_EQ(os::read_file(project / "main.tex").value(), "New. " + std::string(old_text));
    finish_animations();
    EXPECT_FALSE(shows("Could not save before compiling"));
    EXPECT_FALSE(ws().compile->outcome);
    EXPECT_EQ(ws().pdf->compile_mark(), pdf_view::CompileMark::Idle);
}

TEST_F(Faults, ASaveBeforeCompilingThatFailsIsToldWhileAnotherCompileHoldsTheBuildFolder) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\usepackage[latin1]{inputenc}\ncaf\xe9\n");
    fs::create_directories(folder / "paper/.quorbin/build");
    std::optional held = core::lock_output_folder(folder / "paper/.quorbin/build", {}).value();
    open_project();
    type("α");
    run([](Workspace& self, Context& window) { compile::recompile(self, window); });
    ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
    EXPECT_TRUE(appears("Could not save before compiling: main.tex is not saved"));

    // Once the other compile is over, the text that can be saved is compiled.
    held.reset();
    press("backspace");
    run([](Workspace& self, Context& window) { compile::recompile(self, window); });
    ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
    ASSERT_TRUE(ws().compile->outcome);
    EXPECT_TRUE(ws().compile->outcome->report());
    EXPECT_FALSE(open_text().dirty);
}

}  // namespace
}  // namespace quorbin::application
