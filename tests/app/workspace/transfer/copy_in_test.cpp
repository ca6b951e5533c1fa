/*
 * Checks the wording of the replace question and the upload report, then merges a folder and a
 * file into a project on real temporary folders. The same list of copies is first asked which
 * project paths it would overwrite and then carried out, so the prediction can be held against the
 * disk.
 */
#include "app/workspace/transfer/copy_in.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

namespace quorbin::application::transfer {
namespace {

TEST(CopyInTest, TheQuestionAndTheReportCountWhatTheyName) {
    const std::vector<std::string> one{"chapters/figures.pdf"};
    const std::vector<std::string> two{"a.png", "b.png"};
    EXPECT_EQ(replace_message(one), "chapters/figures.pdf already exists. Its contents are replaced.");
    EXPECT_EQ(replace_message(two), "2 already exist (a.png, b.png). Their contents are replaced.");
    EXPECT_EQ(uploaded_message(one), "Uploaded chapters/figures.pdf.");
    EXPECT_EQ(uploaded_message(std::vector<std::string>{"a", "b", "c"}), "Uploaded 3 items.");
}

TEST(CopyInTest, AMergedFolderReplacesOnlyTheFilesItHolds) {
    quorbin::test::TemporaryFolder outside;
    quorbin::test::TemporaryFolder project;
    outside.write("chapters/intro.tex", "new intro");
    outside.write("notes.txt", "notes");
    project.write("chapters/intro.tex", "old intro");
    project.write("chapters/outro.tex", "kept");
    const std::vector<Copy> copies{{outside / "chapters", project / "chapters"},
                                   {outside / "notes.txt", project / "notes.txt"}};
    // One target for each copy, in the same order, written relative to the project.
    const std::vector<std::string> targets{"chapters", "notes.txt"};
    EXPECT_TRUE(replaces(copies, targets, "chapters/intro.tex"));
    // The folder itself is a target, yet outro.tex has no counterpart in the outside folder. An
    // answer drawn from the target's name alone would wrongly count it as replaced.
    EXPECT_FALSE(replaces(copies, targets, "chapters/outro.tex"));
    EXPECT_TRUE(replaces(copies, targets, "notes.txt"));
    EXPECT_FALSE(replaces(copies, targets, "main.tex"));

    ASSERT_TRUE(copy_all(copies));
    EXPECT_EQ(project.read("chapters/intro.tex"), "new intro");
    EXPECT_EQ(project.read("chapters/outro.tex"), "kept");
    EXPECT_EQ(project.read("notes.txt"), "notes");
    // A file chosen where it already is stays whole.
    const std::vector<Copy> onto_itself{{project / "notes.txt", project / "notes.txt"}};
    ASSERT_TRUE(copy_all(onto_itself));
    EXPECT_EQ(project.read("notes.txt"), "notes");
}

}  // namespace
}  // namespace quorbin::application::transfer
