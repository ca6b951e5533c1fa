#include "app/shell/engine_menu.h"
#include "app/workspace/actions/actions.h"
#include "support/json.h"
#include "testing/processes.h"
#include "workspace_fixture.h"

namespace quorbin::application {
namespace {

/// The project settings form and the Compiler menu of an open project.
class ProjectSettingsFormTest : public WorkspaceFixture {
protected:
    std::optional<std::string> stored_engine() {
        const auto written = Json::parse(on_disk(".quorbin/settings.json"));
        if (!written || (*written)["engine"].is_null())
            return std::nullopt;
        return std::string((*written)["engine"].as_string().value_or(""));
    }
    bool stores(std::optional<std::string> engine) {
        return wait_until([&] { return !ws().settings && stored_engine() == engine; });
    }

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
    click_text("LuaLaTeX");
    click_text("Automatic");
    EXPECT_TRUE(stores(std::nullopt));

    resize({1000, 1200});
    click(center_of("shell-escape"));
    EXPECT_TRUE(ws().shell_escape);
    EXPECT_TRUE(Prefs::current().allows_shell_escape(ws().project->root()));
    click(center_of("code-check"));
    EXPECT_FALSE(ws().code_checks);
}

}  // namespace
}  // namespace quorbin::application
