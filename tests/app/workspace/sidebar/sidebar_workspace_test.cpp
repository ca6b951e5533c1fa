/*
 * Drives the sidebar inside a whole workspace, over a small LaTeX project in a temporary folder.
 * Actions start on the main thread, while loads, scans and settings writes land later, so the
 * tests wait for a visible result or for a task to end before they check. The checks compare the
 * tree, the file list, the index, the editor text and the files on disk, which must agree after
 * renames, reloads, creation and deletion. Several tests put a second change between the start of
 * a task and its landing.
 */
#include "../workspace_fixture.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/reference_scan.h"
#include "app/workspace/sidebar/sidebar.h"
#include "latex/index/index.h"
#include "tamsi/base/controls/tree/tree_state.h"
#include "tamsi/base/input/folding.h"
#include "testing/processes.h"

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;

class SidebarWorkspace : public WorkspaceFixture {
protected:
    SidebarWorkspace() {
        folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\n\\input{ch/intro}\n"
                                       "\\includegraphics{fig}\n\\end{document}\n");
        folder.write("paper/ch/intro.tex", "Intro.\n");
        folder.write("paper/fig.png", "");
        folder.write("paper/.latexmkrc", "");
        open_project();
        // The tree is loaded in the background, so a test must not start before it has entries.
        // ASSERT_TRUE cannot be used in a constructor.
        EXPECT_TRUE(wait_until([&] { return !tree().entries().empty(); }));
    }

    const tamsi::base::TreeState& tree() const { return *ws().tree->state; }
    std::optional<std::string> selected() const {
        const auto* entry = tree().selected_entry();
        // Nothing selected gives no value, which differs from an entry with an empty id.
        return entry ? std::optional(entry->item.id().str()) : std::nullopt;
    }

    void rename(std::string path, std::string name) {
        run([&](Workspace& open, Context& window) {
            sidebar::apply_name(open, sidebar::NamePurpose::Rename, path, name, window);
        });
    }

    // Points HOME at the temporary folder, so that deleted entries land in a trash the tests can
    // read. As a member it is set before the constructor's body opens the project.
    test::ScopedVariable home{"HOME", folder.path().string()};
};

TEST_F(SidebarWorkspace, LoadsTheTreeAndSelectsTheOpenFile) {
    EXPECT_EQ(ws().tree->tex_files, (std::vector<std::string>{"ch/intro.tex", "main.tex"}));
    EXPECT_TRUE(ws().tree->folders->contains("ch"));
    // The four are main.tex, ch/intro.tex, fig.png and .latexmkrc: the list takes in dot files and
    // files that are not LaTeX.
    EXPECT_EQ(ws().files->size(), 4u);
    EXPECT_EQ(selected(), "main.tex");
    open_file("ch/intro.tex");
    EXPECT_EQ(selected(), "ch/intro.tex");
}

TEST_F(SidebarWorkspace, AReloadLeavesAMainDocumentChosenWhileItRanAlone) {
    folder.write("paper/other.tex", "\\documentclass{article}\n");
    auto reloaded = [&] { return !ws().tree->task.is_pending(); };
    run([](Workspace& open, Context&) {
        // Both calls share one update, so the load cannot land between them. When it lands, the
        // main document it found must not replace the one adopted meanwhile.
        sidebar::reload_tree(open);
        open.adopt_main_document(SharedString("other.tex"));
    });
    ASSERT_TRUE(wait_until(reloaded));
    EXPECT_EQ(ws().main_document.value(), "other.tex");

    // With nothing adopted during the load, its own finding counts again: adopting other.tex did
    // not make it a lasting choice.
    run([](Workspace& open, Context&) { sidebar::reload_tree(open); });
    ASSERT_TRUE(wait_until(reloaded));
    EXPECT_EQ(ws().main_document.value(), "main.tex");
}

TEST_F(SidebarWorkspace, RenamingAFolderOffersToUpdateItsReferences) {
    update([&](Context&) {
        workspace().update([](Workspace& open) {
            open.source.update([](auto& source) {
                source.change_text(TextReplacement::whole("% unsaved\n" + source.value()),
                                   ChangeOptions::program());
            });
        });
    });
    rename("ch", "chapters");
    ASSERT_TRUE(wait_until([&] { return shows("Update 1 reference in 1 file?"); }));
    EXPECT_TRUE(shows("main.tex:4  ch/intro \u2192 chapters/intro"));
    click_text("Update");
    ASSERT_TRUE(wait_until([&] { return shows("Updated 1 reference."); }));
    // The update edits the open text in place, so the unsaved line must survive beside the new
    // path.
    EXPECT_TRUE(text().starts_with("% unsaved\n"));
    EXPECT_TRUE(text().contains("\\input{chapters/intro}"));
    EXPECT_TRUE(wait_until([&] { return tree().index_of("chapters/intro.tex").has_value(); }));
}

TEST_F(SidebarWorkspace, AnUpdateMendsOnDiskTheFileThatWasLeftWhileItRan) {
    type("% unsaved\n");
    run([](Workspace& open, Context& window) {
        // The scan is told of a move that was not made on disk, which is enough to plan the edit.
        // Closing in the same update means that no open document is left to take the edit when the
        // scan lands, so it must go into the saved file.
        sidebar::update_references(open, sidebar::reference_scan(open, "ch", "chapters", "main.tex"), window);
        open.save_and_close(window);
    });
    ASSERT_TRUE(wait_until([&] { return on_disk("main.tex").contains("\\input{chapters/intro}"); }));
    // The notice follows the write, and shows once it has come in.
    EXPECT_TRUE(wait_until([&] {
        finish_animations();
        return shows("Updated 1 reference.");
    }));
    // The edit is made on top of what was saved at closing, not on the older text from disk.
    EXPECT_TRUE(on_disk("main.tex").starts_with("% unsaved\n"));
}

TEST_F(SidebarWorkspace, RenamingTheMainDocumentsFolderMovesItAndOffersNothing) {
    folder.write("paper/thesis/main.tex", "\\documentclass{book}\n\\input{../ch/intro}\n");
    run([](Workspace& open, Context& window) { open.set_main_document("thesis/main.tex", window); });
    // Waits for the settings to be written, so that the rename starts from a stored choice.
    ASSERT_TRUE(wait_until([&] { return !ws().settings; }));
    rename("thesis", "book");
    ASSERT_TRUE(wait_until([&] { return ws().main_document.value() == "book/main.tex" && !ws().settings; }));
    EXPECT_TRUE(on_disk(".quorbin/settings.json").contains("\"book/main.tex\""));
    // A question still fading in would be missed, so animations are finished first. The one
    // `\input` points to ch, outside the renamed folder, and needs no update.
    finish_animations();
    EXPECT_FALSE(shows("Update"));
}

// The project's settings name no main document: main.tex is the one found, and other.tex would be found
// without it.
TEST_F(SidebarWorkspace, AMainDocumentFoundRatherThanChosenStaysTheMainDocumentWhenRenamed) {
    folder.write("paper/other.tex", "\\documentclass{article}\n");
    struct Case {
        std::string renamed, name, main;
    };
    // The cases run in order on one workspace and build on each other: the third starts with
    // paper.tex as the main document, as the second left it.
    for (const auto& [renamed, name, main] : {
             Case{"other.tex", "notes.tex", "main.tex"},
             Case{"main.tex", "paper.tex", "paper.tex"},
             Case{"ch", "chapters", "paper.tex"},
         }) {
        SCOPED_TRACE(renamed);
        rename(renamed, name);
        ASSERT_TRUE(wait_until([&] { return tree().index_of(name) && !ws().settings; }));
        // Checks the workspace's own value, which must follow the rename at once and not wait for
        // another search.
        EXPECT_EQ(ws().main_document.value(), std::optional(SharedString(main)));
        // The compile asks the project, afresh, which document to build.
        EXPECT_EQ(ws().project->main_document(), main);
        // Nothing is written for a rename that leaves the main document where it was.
        EXPECT_EQ(os::exists(folder.path() / "paper" / core::settings_file), main != "main.tex");
    }
}

TEST_F(SidebarWorkspace, ABatchOfChangesReadsAgainOnlyTheirFoldersAndTheIndexOnlyForWhatItReads) {
    // Waits for both the tree and the index, then returns the index handle so that two reloads can
    // be compared by identity.
    auto reload = [&](sidebar::Paths changed) {
        run([&](Workspace& open, Context&) { sidebar::reload_changed_folders(open, changed); });
        EXPECT_TRUE(
            wait_until([&] { return !ws().tree->task.is_pending() && !ws().index_task.is_pending(); }));
        return *ws().cells.index;
    };
    ASSERT_TRUE(wait_until([&] { return *ws().cells.index && !ws().index_task.is_pending(); }));
    folder.write("paper/notes/log.txt", "1");
    // Written but left out of the reported paths, so it must stay unseen until the whole tree is
    // read at the end.
    folder.write("paper/ch/unreported.txt", "");
    const auto listed = reload({"notes", "notes/log.txt"});
    EXPECT_TRUE(tree().index_of("notes/log.txt"));
    EXPECT_FALSE(tree().index_of("ch/unreported.txt"));
    EXPECT_TRUE(listed->files.contains("notes/log.txt"));

    folder.write("paper/notes/log.txt", "2");
    // New contents in a .txt file change nothing the index holds, so the very same index must
    // remain. The .tex file below does bring a new one.
    EXPECT_EQ(reload({"notes/log.txt"}), listed);
    folder.write("paper/ch/intro.tex", "\\label{sec:intro}\n");
    EXPECT_TRUE(reload({"ch/intro.tex"})->label("sec:intro"));

    run([](Workspace& open, Context&) { sidebar::reload_tree(open); });
    EXPECT_TRUE(wait_until([&] { return tree().index_of("ch/unreported.txt").has_value(); }));
}

TEST_F(SidebarWorkspace, ChangesDuringALoadLetItLandAndMakeOneMore) {
    // The load from opening the project must be over, or it would be counted too.
    ASSERT_TRUE(wait_until([&] { return !ws().tree->task.is_pending(); }));
    size_t loads_shown = 0;
    auto counting = observe(ws().tree->state, [&] { ++loads_shown; });
    // A writer faster than a load: each batch of its changes comes while the load of the one before runs,
    // since nothing lands on the main thread until the test lets it.
    for (int i = 0; i < 5; ++i) {
        const auto name = fmt::format("notes/{}.log", i);
        folder.write("paper/" + name, "");
        // The first batch starts a load. The other four arrive while it runs and are gathered into
        // one more, hence two loads shown, not five.
        workspace().update([&](Workspace& open) { sidebar::reload_changed_folders(open, {"notes", name}); });
    }
    ASSERT_TRUE(wait_until([&] { return !ws().tree->task.is_pending(); }));
    EXPECT_EQ(loads_shown, 2u);
    // The last batch must be in both the tree and the file list: gathering changes must not lose
    // any.
    EXPECT_TRUE(tree().index_of("notes/4.log"));
    EXPECT_NE(std::ranges::find(*ws().files, "notes/4.log"), ws().files->end());
}

TEST_F(SidebarWorkspace, CreatesOpensRefusesAndTrashes) {
    run([](Workspace& open, Context& window) {
        sidebar::ask_name(open, sidebar::NamePurpose::NewFile, "ch", window);
    });
    finish_animations();
    EXPECT_TRUE(shows("New file in ch"));
    type("../a.tex");
    press("enter");
    finish_animations();
    EXPECT_TRUE(shows("Names can't be empty, `.` or `..` between slashes."));
    // A refused name leaves the question open for another try.
    EXPECT_TRUE(shows("New file in ch"));
    // Selects the refused name, so that the next one replaces it and is not added to it.
    press("ctrl-a");
    type("two.tex");
    press("enter");
    ASSERT_TRUE(wait_until([&] { return open_path() == "ch/two.tex"; }));
    EXPECT_EQ(on_disk("ch/two.tex"), "");

    // The folder holds the open ch/two.tex, so deleting it must also close the document.
    run([](Workspace& open, Context& window) { sidebar::delete_entry(open, "ch", window); });
    ASSERT_TRUE(wait_until([&] { return !open_path(); }));
    EXPECT_EQ(folder.read(".local/share/Trash/files/ch/intro.tex"), "Intro.\n");
    EXPECT_TRUE(wait_until([&] { return !tree().index_of("ch").has_value(); }));
}

TEST_F(SidebarWorkspace, GoesToAHeadingsLineAndAsksForNewFilesBesideTheOpenOne) {
    using namespace tamsi::base::input;
    run([](Workspace& open, Context&) {
        open.source.update([](InputBaseState& source) {
            source.change_text(TextReplacement::whole("\\begin{a}\nb\n\\section{C}\nd\n\\end{a}\n"),
                               ChangeOptions::program());
            set_fold_candidates(source, {{0, 4}});
            set_folded(source, 0, true);
        });
    });
    ASSERT_TRUE(fold_hiding(*ws().source, 2));
    // Starts from the history, so going to the line has to bring back the editor, open the fold
    // and take the keys.
    run(&Workspace::set_main_view, MainView::History);
    run([](Workspace& open, Context& window) { sidebar::go_to_line(open, 2, window); });
    EXPECT_EQ(ws().source->cursor(), 12u);
    EXPECT_FALSE(fold_hiding(*ws().source, 2));
    EXPECT_EQ(ws().main_view(), MainView::Editor);
    EXPECT_TRUE(ws().source->is_focused());
    // Beside the PDF alone the editor is hidden, and must not take the keys.
    ViewPrefs pdf_only = ws().view();
    pdf_only.layout = ViewLayout::Pdf;
    run(&Workspace::set_view, pdf_only);
    run([](Workspace& open, Context& window) { sidebar::go_to_line(open, 0, window); });
    EXPECT_EQ(ws().source->cursor(), 0u);
    // The caret still moves, but the keys stay with the workspace.
    EXPECT_TRUE(ws().focus.is_focused(context()));

    open_file("ch/intro.tex");
    run([](Workspace& open, Context& window) { sidebar::ask_new_file(open, window); });
    finish_animations();
    EXPECT_TRUE(shows("New file in ch"));
}

}  // namespace
}  // namespace quorbin::application
