/*
 * Drives the project settings form by clicks and checks where each choice ends up. open_form
 * starts the application with two installed engines and opens the form over a project whose edits
 * are applied to the stored member, which the cases then read. Choices that belong to the user
 * rather than the project are looked up in Prefs::current(), and spelling changes arrive through
 * hooks that a case supplies.
 */
#include "../shell/application_fixture.h"
#include "app/preferences/project_settings.h"
#include "testing/processes.h"

namespace quorbin::application::project_settings {
namespace {

using core::ProjectSettings;
using core::TeXEngine;

/// The form over a project whose settings hold what the form sends.
class ProjectSettingsTest : public ApplicationFixture {
protected:
    void open_form(ProjectSettings settings, SpellingHooks spelling = {}) {
        // Copied before the settings are moved into the form, so both start out equal.
        stored = settings;
        // Empty scripts are enough for an engine to be offered, but they must exist before the
        // form looks for them.
        test::write_script(folder / "bin/pdflatex", "");
        test::write_script(folder / "bin/lualatex", "");
        launch();
        ProjectForm project{
            .folder = folder / "paper",
            .settings = std::move(settings),
            .main_document = "main.tex",
            .tex_files = {"chapter.tex", "main.tex"},
            .update_settings =
                [this](const SettingsEdit& edit) {
                    edit(stored);
                    return true;
                },
            .shell_escape = true,
            .spelling = std::move(spelling),
        };
        update([&](Context& context) { project_settings::open(context, std::move(project)); });
        finish_animations();
    }
    void choose(std::string_view shown, std::string_view item) {
        click_text(shown);
        click_text(item);
    }

    // The search path holds nothing but the test's own folder, so engines installed on the machine
    // cannot appear in the list.
    const test::ScopedVariable path{"PATH", (folder / "bin").string()};
    ProjectSettings stored;
};

TEST_F(ProjectSettingsTest, OffersTheInstalledEnginesAndStoresWhatIsPicked) {
    // There is no script for XeLaTeX, so the form shows "Automatic" in its place, and the name is
    // not offered.
    open_form({.engine = TeXEngine::XeLaTeX});
    EXPECT_TRUE(shows("Project settings"));
    EXPECT_FALSE(shows("Spell-check language"));
    EXPECT_FALSE(shows("Dictionary"));
    choose("Automatic", "LuaLaTeX");
    EXPECT_EQ(stored.engine, TeXEngine::LuaLaTeX);
    EXPECT_FALSE(shows("XeLaTeX"));
    choose("LuaLaTeX", "Automatic");
    // "Automatic" is stored as no engine at all, not as a value of its own.
    EXPECT_EQ(stored.engine, std::nullopt);

    choose("main.tex", "chapter.tex");
    EXPECT_EQ(stored.main_document, "chapter.tex");
}

TEST_F(ProjectSettingsTest, SwitchesStoreTrueOrFalseAndShellEscapeOnlyHere) {
    open_form({});
    resize({1000, 1200});
    click(center_of("auto-compile"));
    // The second click turns the switch off again, which is stored as an explicit false. The
    // untouched draft setting stays without a value.
    click(center_of("auto-compile"));
    EXPECT_EQ(stored.auto_compile, false);
    EXPECT_EQ(stored.draft, std::nullopt);

    click(center_of("shell-escape"));
    // The form was opened with shell escape on, so the first click withdraws the permission and
    // the second grants it. It is kept in the preferences by folder, and the project's own
    // settings never receive it.
    EXPECT_FALSE(Prefs::current().allows_shell_escape(folder / "paper"));
    click(center_of("shell-escape"));
    EXPECT_TRUE(Prefs::current().allows_shell_escape(folder / "paper"));
    EXPECT_EQ(stored.shell_escape, std::nullopt);
    click(center_of("code-check"));
    EXPECT_FALSE(Prefs::current().code_check);

    click(center_of("open-tex-manager"));
    finish_animations();
    EXPECT_TRUE(shows("TeX Engines & Packages"));
    EXPECT_FALSE(shows("Project settings"));
}

TEST_F(ProjectSettingsTest, ShowsTheProjectsSpellingAndUnlearnsWords) {
    std::vector<std::optional<std::string>> languages;
    std::vector<std::string> unlearned;
    open_form({}, {
                      .load = [] -> std::optional<Spelling> {
                          return Spelling{{{"en", "English"}, {"de", "German"}}, "fr", {"Quorbin"}};
                      },
                      .set_language = [&](std::optional<std::string> code) { languages.push_back(code); },
                      .unlearn = [&](const std::string& word) { unlearned.push_back(word); },
                  });
    // The stored language "fr" is not among the two on offer, so the form shows the system
    // default.
    choose("System default", "German");
    choose("German", "System default");
    EXPECT_EQ(languages, (std::vector<std::optional<std::string>>{"de", std::nullopt}));

    click(center_of({"unlearn", std::size_t{0}}));
    EXPECT_EQ(unlearned, std::vector<std::string>{"Quorbin"});
    // The load hook would still return the word, so the form itself must have taken it off the
    // list before it shows this hint.
    EXPECT_TRUE(shows("Words you add with Learn Spelling appear here"));
}

}  // namespace
}  // namespace quorbin::application::project_settings
