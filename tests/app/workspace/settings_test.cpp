/*
 * Changes settings through the workspace and checks both the immediate effect and what ends up in
 * the project's settings file. A change is held in the workspace's optional settings until its
 * write is over, so tests wait for that value to clear before they look at the disk or at what the
 * workspace settled on. The engine label, the Auto Compile menu item and the stamped value are
 * checked against the same kind of state.
 */
#include "app/common/app_actions.h"
#include "app/common/workspace_actions.h"
#include "app/shell/engine_menu.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/stamped.h"
#include "app/workspace/status_bar/status_bar.h"
#include "core/project/project.h"
#include "platform/entity/global.h"
#include "platform/window/menu.h"
#include "support/json.h"
#include "workspace_fixture.h"

namespace quorbin::application {
namespace {

using SettingsTest = WorkspaceFixture;

// Needs the workspace already under update, so it is called from within an update callback.
void set_draft(bool draft, Workspace& workspace, Context& window) {
    workspace.update_settings([&](core::ProjectSettings& settings) { settings.draft = draft; }, window);
}

TEST_F(SettingsTest, WritesChangesInTheirOrderWithEveryKey) {
    open_project();
    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) {
            // Both changes are made in one update, before the test waits for a write. The second
            // must win in memory and on disk; writes finishing in the wrong order would leave
            // draft true.
            set_draft(true, workspace, window);
            set_draft(false, workspace, window);
            EXPECT_EQ(workspace.settings->draft, false);
        });
    });
    ASSERT_TRUE(wait_until([&] { return !ws().settings.has_value(); }));
    const auto written = Json::parse(on_disk(".quorbin/settings.json")).value();
    // Keys at their defaults are written too: draft is stored as false and engine as null instead
    // of being left out.
    EXPECT_EQ(written.members().size(), 7u);
    EXPECT_EQ(written["draft"].as_bool(), false);
    EXPECT_TRUE(written["engine"].is_null());
}

TEST_F(SettingsTest, LeavesAnUnreadableFileAsItIs) {
    folder.write("paper/.quorbin/settings.json", "{ not json");
    open_project();
    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) {
            // The false result tells the caller that nothing was changed. Writing here would
            // replace the user's broken but perhaps repairable file with defaults.
            EXPECT_FALSE(workspace.update_settings(
                [](core::ProjectSettings& settings) { settings.main_document = "other.tex"; }, window));
        });
    });
    finish_animations();
    EXPECT_TRUE(shows(".quorbin/settings.json can't be read, so it was left as it is. Fix it by hand."));
    EXPECT_EQ(on_disk(".quorbin/settings.json"), "{ not json");
    EXPECT_EQ(ws().main_document.value(), "main.tex");
}

TEST_F(SettingsTest, AMainDocumentTakesEffectAtOnceAndSettlesOnWhatExists) {
    folder.write("paper/thesis.tex", "\\documentclass{book}\n");
    open_project();
    update([&](Context& window) {
        workspace().update(&Workspace::set_main_document, "thesis.tex", window);
        // Checked inside the same update, before any waiting, so it shows that the choice doesn't
        // depend on the write.
        EXPECT_EQ(ws().main_document.value(), "thesis.tex");
    });
    finish_animations();
    EXPECT_TRUE(shows("thesis.tex is now the main document."));
    ASSERT_TRUE(wait_until([&] { return !ws().settings.has_value(); }));
    EXPECT_EQ(ws().main_document.value(), "thesis.tex");

    update([&](Context& window) {
        workspace().update(&Workspace::set_main_document, "gone.tex", window);
        // A name that doesn't exist is also taken at first. Once the write is over the workspace
        // falls back to main.tex, and not to the earlier choice, thesis.tex.
        EXPECT_EQ(ws().main_document.value(), "gone.tex");
    });
    ASSERT_TRUE(wait_until([&] { return !ws().settings.has_value(); }));
    EXPECT_EQ(ws().main_document.value(), "main.tex");
}

TEST_F(SettingsTest, AFailedWriteIsReported) {
    // A plain file with the folder's name makes it impossible to create the folder, so the write
    // fails on any system.
    folder.write("paper/.quorbin", "a file where the folder should be");
    open_project();
    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) { set_draft(true, workspace, window); });
    });
    // Pending settings have to clear after a failed write as well, or this wait would run out.
    ASSERT_TRUE(wait_until([&] { return !ws().settings.has_value(); }));
    finish_animations();
    EXPECT_TRUE(shows("Couldn't save the setting: "));
}

TEST_F(SettingsTest, TheEngineMenuShowsTheProjectsChoiceAndTheLabelFallsBackOnTheLastCompile) {
    folder.write("paper/.quorbin/settings.json", R"({"engine": "xelatex"})");
    open_project();
    EXPECT_EQ(engine_menu::current(), core::TeXEngine::XeLaTeX);
    // The argument is the engine of the last compile. The project's own choice goes before it, so
    // pdfLaTeX passed in still gives "XeLaTeX"; once the choice is reset below, the argument
    // decides, and no engine at all gives "Auto".
    EXPECT_EQ(engine_label(core::TeXEngine::PdfLaTeX), "XeLaTeX");
    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) {
            workspace.update_settings([](core::ProjectSettings& settings) { settings.engine.reset(); },
                                      window);
        });
    });
    EXPECT_EQ(engine_menu::current(), std::nullopt);
    EXPECT_EQ(engine_label(std::nullopt), "Auto");
    EXPECT_EQ(engine_label(core::TeXEngine::Tectonic), "Tectonic");
}

TEST_F(SettingsTest, AutomaticCompilingFollowsTheSettingAndStopsAtOnce) {
    open_project();
    auto set_auto = [&](bool on) {
        update([&](Context& window) {
            workspace().update([&](Workspace& workspace) {
                workspace.update_settings(
                    [&](core::ProjectSettings& settings) { settings.auto_compile = on; }, window);
            });
        });
    };
    set_auto(true);
    EXPECT_TRUE(ws().compile->auto_compile);
    // An edit schedules a compile, which gives the next step a pending task to cancel.
    type("x");
    EXPECT_TRUE(ws().compile->auto_task.is_pending());
    set_auto(false);
    EXPECT_FALSE(ws().compile->auto_compile);
    // Clearing the flag alone would not be enough: the compile scheduled by the earlier edit would
    // still run.
    EXPECT_FALSE(ws().compile->auto_task.is_pending());
}

TEST_F(SettingsTest, TheAutoCompileItemIsTickedWhileTheProjectCompilesByItself) {
    // Searches the menu bar afresh on each call, as the tick belongs to the item built for the
    // present state. A missing item is reported as a failure, so it can't pass for an unticked
    // one.
    auto ticked = [] {
        for (const Menu& menu : global<MenuBar>().menus) {
            for (const MenuItem& item : menu.items) {
                if (item.label == "Auto Compile")
                    return item.checked;
            }
        }
        ADD_FAILURE() << "no Auto Compile item";
        return false;
    };
    folder.write("paper/.quorbin/settings.json", R"({"autoCompile": true})");
    open_project();
    EXPECT_TRUE(ticked());
    dispatch(ToggleAutoCompile{});
    EXPECT_FALSE(ws().compile->auto_compile);
    EXPECT_FALSE(ticked());
    dispatch(ToggleAutoCompile{});
    EXPECT_TRUE(ticked());
    dispatch(ShowProjects{});
    // With no project open there is nothing that compiles by itself, so the tick has to go
    // although the setting on disk is still true.
    ASSERT_TRUE(wait_until([&] { return !ticked(); }));
}

TEST(Stamped, CountsEverySetAndTellsWhetherTheValueChanged) {
    Stamped<std::optional<SharedString>> main;
    EXPECT_FALSE(main.set(std::nullopt));
    EXPECT_TRUE(main.set(SharedString("a.tex")));
    EXPECT_FALSE(main.set(SharedString("a.tex")));
    // Three calls count as three, though just the second changed the value: the first set an empty
    // value over an empty one, the third repeated "a.tex".
    EXPECT_EQ(main.stamp(), 3u);
}

}  // namespace
}  // namespace quorbin::application
