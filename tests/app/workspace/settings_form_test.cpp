/*
 * Changes project settings by action and by clicks in the settings form, then checks that the
 * stored file, the workspace and the Compiler menu agree. Engine changes are written in the
 * background, so those checks wait, while several switches are expected to act at once.
 */
#include "app/common/workspace_actions.h"
#include "app/shell/engine_menu.h"
#include "app/workspace/language/spelling.h"
#include "latex/spelling/system_checker.h"
#include "support/json.h"
#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/display/input_display.h"
#include "testing/processes.h"
#include "workspace_fixture.h"

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;

/// The project settings form and the Compiler menu of an open project.
class ProjectSettingsFormTest : public WorkspaceFixture {
protected:
    // Gives no value both for a file that can't be parsed and for a null engine. An engine that is
    // not a string comes back as "", so it can't pass for Automatic.
    std::optional<std::string> stored_engine() {
        const auto written = Json::parse(on_disk(".quorbin/settings.json"));
        if (!written || (*written)["engine"].is_null())
            return std::nullopt;
        return std::string((*written)["engine"].as_string().value_or(""));
    }
    bool stores(std::optional<std::string> engine) {
        // Settings that are still set mean a change is on its way to disk. Waiting for them to
        // clear first avoids judging the file before its write is over.
        return wait_until([&] { return !ws().settings && stored_engine() == engine; });
    }

    size_t diagnostics() const { return ws().source->display().diagnostics.entries().size(); }

    // Replaces the whole search path, so programs are looked up in the test's own folder and not
    // among those installed on the machine.
    const test::ScopedVariable path{"PATH", (folder / "bin").string()};
};

TEST_F(ProjectSettingsFormTest, ChangesGoThroughTheWorkspace) {
    test::write_script(folder / "bin/lualatex", "");
    folder.write("paper/chapter.tex", "");
    open_project();
    update([](Context& context) { context.dispatch_action(SetEngine{core::TeXEngine::LuaLaTeX}); });
    EXPECT_TRUE(stores("lualatex"));
    EXPECT_EQ(engine_menu::current(), core::TeXEngine::LuaLaTeX);

    update([](Context& context) { context.dispatch_action(OpenProjectSettings{}); });
    finish_animations();
    ASSERT_TRUE(shows("Project settings"));
    // The chosen engine's name is what the form shows, so clicking it opens the choices; Automatic
    // is then stored as null.
    click_text("LuaLaTeX");
    click_text("Automatic");
    EXPECT_TRUE(stores(std::nullopt));

    resize({1000, 1200});
    click(center_of("shell-escape"));
    EXPECT_TRUE(ws().shell_escape);
    // The permission is also found in the user's preferences, under the project's root.
    EXPECT_TRUE(Prefs::current().allows_shell_escape(ws().project->root()));
    click(center_of("code-check"));
    EXPECT_FALSE(ws().code_checks);
}

TEST_F(ProjectSettingsFormTest, SpellingAndCodeChecksFollowTheirSwitchesAtOnce) {
    if (!latex::spelling::is_installed("en_US"))
        GTEST_SKIP() << "No English dictionary is installed";
    // One misspelt word, "hoose", gives the single underline, and the environment that is begun
    // but not ended gives the diagnostics.
    folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\nA hoose.\n\\begin{a}\n");
    open_project();
    advance(150ms);
    ASSERT_TRUE(wait_until([&] { return underlines() == 1 && diagnostics() > 0; }));

    update([](Context& context) { context.dispatch_action(OpenProjectSettings{}); });
    finish_animations();
    EXPECT_TRUE(shows("Spell-check language"));
    EXPECT_TRUE(shows("Words you add with Learn Spelling appear here"));
    resize({1000, 1200});
    click(center_of("code-check"));
    EXPECT_TRUE(wait_until([&] { return diagnostics() == 0; }));
    click(center_of("spellcheck"));
    // Underlines are checked without a wait, unlike the diagnostics: switching spelling off has to
    // clear them at once.
    EXPECT_EQ(underlines(), 0u);
    EXPECT_FALSE(ws().misspellings->is_on());
}

}  // namespace
}  // namespace quorbin::application
