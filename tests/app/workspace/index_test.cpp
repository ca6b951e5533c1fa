/*
 * Checks when the index of labels and bibliography entries is rebuilt, kept or replaced. Tests set
 * the file list by hand, ask for a rebuild at once or after a delay, or report a write, and then
 * move the clock. An index is replaced as a whole, so comparing its address before and after tells
 * whether a new one was put in place. The generation count tells a build whether something changed
 * while it ran.
 */
#include "app/workspace/language/open_scan.h"
#include "latex/index/index.h"
#include "tamsi/base/input/features/completion.h"
#include "workspace_fixture.h"

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;

class IndexTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n\\label{first}\n");
        folder.write("paper/refs.bib", "@book{knuth, title={TeX}}\n");
        open_project();
    }

    // Replaces the list of files outright, without reading the folder, so a test decides what a
    // rebuild looks at. Files named here must already be on disk by the time the rebuild reads
    // them.
    void list_files(std::vector<std::string> files) {
        workspace().update([&](Workspace& workspace) {
            workspace.files = std::make_shared<const std::vector<std::string>>(std::move(files));
        });
    }
    void reindex_soon() { workspace().update(&Workspace::reindex_soon); }
    // Null when there is no index. Tests compare the pointer itself to see whether the index was
    // replaced.
    const latex::Index* index() const { return ws().cells.index->get(); }
};

// Each new request must put the rebuild off again, so that typing or a run of file changes costs
// one rebuild.
TEST_F(IndexTest, ABurstOfRequestsMakesOneRebuildAfterTheLast) {
    // Starts from no files and no index, once the tree's first load has built one.
    ASSERT_TRUE(wait_until([&] { return !ws().files->empty() && index(); }));
    list_files({});
    workspace().update([](Workspace& workspace) { *workspace.cells.index = nullptr; });
    reindex_soon();
    // With no files listed, even a request left to run its full delay builds nothing.
    advance(400ms);
    EXPECT_FALSE(index());

    list_files({"main.tex", "refs.bib"});
    // The last request comes at 200 ms and the loop ends at 300, only 100 ms after it, so there is
    // no index yet. Another 200 ms make 300 since that request, and the rebuild has run.
    for (int request = 0; request < 3; ++request) {
        reindex_soon();
        advance(100ms);
    }
    EXPECT_FALSE(index());
    advance(200ms);
    ASSERT_TRUE(index());
    EXPECT_TRUE(index()->entries.contains("knuth"));
    EXPECT_TRUE(index()->label("first"));
}

TEST_F(IndexTest, ACitationAskedForBeforeTheBibliographyIsReadListsItOnceItIs) {
    using tamsi::base::input::InputBaseState;
    ASSERT_TRUE(wait_until([&] { return !ws().files->empty() && index(); }));
    // Dropping the index puts the workspace back to before the bibliography was read.
    workspace().update([](Workspace& workspace) { *workspace.cells.index = nullptr; });
    focus_source();
    select(Range::at(text().size()));
    type_into_source("\\cite{");
    // Looks the menu up afresh at each call, so checks made after an update see its current state.
    const auto& menu = [&]() -> const auto& {
        return tamsi::base::input::extras_of(*ws().source).menu_content.completions;
    };
    workspace()->source.update([](InputBaseState& editor) { show_completions(editor); });
    settle();
    EXPECT_FALSE(menu().open);

    // Nothing asks for completions again here: the earlier request is answered once the index
    // arrives.
    workspace().update(&Workspace::refresh_index);
    ASSERT_TRUE(wait_until([&] { return menu().open; }));
    EXPECT_EQ(menu().items.front().label, "knuth");

    // A list put away is not brought back by the next reading.
    workspace()->source.update([](InputBaseState& editor) { dismiss_completion_overlay(editor); });
    workspace().update(&Workspace::refresh_index);
    settle();
    EXPECT_FALSE(menu().open);
}

TEST_F(IndexTest, AnIndexChangedDuringTheBuildIsBuiltAgain) {
    list_files({"main.tex", "refs.bib"});
    workspace().update([](Workspace& workspace) {
        workspace.refresh_index();
        // The build above notes the generation it starts from. Raising it within the same update
        // means the build ends out of date, as if a file had changed while it ran.
        ++workspace.index_generation;
    });
    settle();
    const latex::Index* first = index();
    ASSERT_TRUE(first);
    // The second build is delayed like any other request, so it needs the clock to move. Another
    // address shows that it took place.
    advance(300ms);
    EXPECT_NE(index(), first);
}

TEST_F(IndexTest, ASavedFileTeachesTheIndexItsLabels) {
    list_files({"main.tex", "refs.bib"});
    workspace().update(&Workspace::refresh_index);
    settle();
    type("\\label{second}\n");
    // Long enough for the pause before an autosave, whose write hands the new label to the index.
    advance(700ms);
    ASSERT_TRUE(wait_until([&] { return index()->label("second"); }));
    EXPECT_TRUE(index()->label("first"));
    // The scan of the text that the readings after the pause shared went to the index with the write,
    // and is not kept beyond it.
    EXPECT_FALSE(ws().open_scan->take(ws().text_document()->path, text()));
}

TEST_F(IndexTest, AWriteThatLeavesEveryLabelAsItStoodKeepsTheIndex) {
    list_files({"main.tex", "refs.bib"});
    workspace().update(&Workspace::refresh_index);
    settle();
    // Stands for a save by the workspace: the disk gets the text first, then the workspace is told
    // of it, so a later rebuild reads the same text.
    const auto wrote = [&](std::string text) {
        folder.write("paper/main.tex", text);
        workspace().update([&](Workspace& workspace) {
            workspace.wrote("main.tex", std::make_shared<const std::string>(std::move(text)));
        });
        settle();
    };
    const latex::Index* before = index();
    const auto generation = ws().index_generation;
    wrote("\\documentclass{article}\n\\label{first}\nWords typed below the label.\n");
    // The label and its line are as before, so the same object stays in place and the generation
    // doesn't rise. Nothing that depends on the index has to be worked out again.
    EXPECT_EQ(index(), before);
    EXPECT_EQ(ws().index_generation, generation);
    // The label's line changed, and the index with it.
    wrote("\\documentclass{article}\n\\label{first} typed\n");
    EXPECT_NE(index(), before);
    // A label's entry carries the text of its whole line, which is why words typed after the label
    // count as a change.
    EXPECT_EQ(index()->label("first")->text, "\\label{first} typed");
    EXPECT_GT(ws().index_generation, generation);
}

TEST_F(IndexTest, LabelsOfAWriteThatMeetAnotherChangeAreReadAgainFromTheFiles) {
    list_files({"main.tex", "other.tex", "refs.bib"});
    folder.write("paper/other.tex", "\\label{third}\n");
    workspace().update(&Workspace::refresh_index);
    settle();
    ASSERT_TRUE(index()->label("third"));
    // Unlike the helper in the test before, this one doesn't settle, so two writes in a row can
    // overlap.
    const auto wrote = [&](std::string path, std::string text) {
        folder.write("paper/" + path, text);
        workspace().update([&](Workspace& workspace) {
            workspace.wrote(path, std::make_shared<const std::string>(std::move(text)));
        });
    };

    // The second write comes while the first one's labels are still being found.
    wrote("main.tex", "\\label{second}\n");
    wrote("other.tex", "\\label{fourth}\n");
    // The delayed rebuild reads all the listed files, so it finds the labels of both writes and
    // drops the two that were overwritten.
    advance(300ms);
    ASSERT_TRUE(wait_until([&] { return index()->label("fourth"); }));
    EXPECT_TRUE(index()->label("second"));
    EXPECT_FALSE(index()->label("first"));
    EXPECT_FALSE(index()->label("third"));

    // An index put in place while a write's labels are found is not overwritten by labels found over the
    // one before it.
    wrote("main.tex", "\\label{fifth}\n");
    // The copy holds the same labels at a new address, which is enough to make the index that the
    // write started from out of date.
    workspace().update([](Workspace& workspace) {
        *workspace.cells.index = std::make_shared<const latex::Index>(**workspace.cells.index);
    });
    const latex::Index* replaced = index();
    settle();
    EXPECT_EQ(index(), replaced);
    // The label that was held back isn't lost: the rebuild after the delay finds it in the file.
    advance(300ms);
    ASSERT_TRUE(wait_until([&] { return index()->label("fifth"); }));
    EXPECT_TRUE(index()->label("fourth"));
}

}  // namespace
}  // namespace quorbin::application
