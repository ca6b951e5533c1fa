#pragma once

#include "app/languages/languages.h"
#include "app/preferences/prefs.h"
#include "app/shell/start.h"
#include "os/files.h"
#include "testing/temporary_folder.h"
#include "ui_testing/ui_test.h"

#include <mutex>

namespace quorbin::application {

/// The whole application, on the headless host.
class ApplicationFixture : public test::UiTest {
protected:
    /// The preferences outlive a case, so that each starts from the defaults whatever one before it chose.
    ApplicationFixture() {
        Prefs::edit([](Prefs& prefs) { prefs = Prefs(); });
    }
    ~ApplicationFixture() override { Prefs::flush(); }

    void launch(std::optional<Path> path = {}) {
        // As the program does before it starts; only once, since registering again drops the compiled
        // queries.
        static std::once_flag languages;
        std::call_once(languages, register_languages);
        use_window(start(path).value());
        settle();
    }

    /// With these projects as the recent ones, the first on top.
    void launch_with(std::vector<std::string> projects) {
        Prefs::edit([&](Prefs& prefs) {
            for (const std::string& name : projects) {
                folder.write(name + "/main.tex", "\\documentclass{article}");
                prefs.recent.push_back({folder / name});
            }
        });
        launch();
    }

    std::vector<std::string> recent() const {
        std::vector<std::string> names;
        for (const RecentProject& project : Prefs::current().recent)
            names.push_back(project.path.lexically_relative(folder.path()));
        return names;
    }

    bool shows(std::string_view part) const {
        return std::ranges::any_of(texts(), [&](const std::string& text) { return text.contains(part); });
    }

    void click_text(std::string_view text) {
        click(find_text(text).value().center());
        finish_animations();
    }
    /// Dispatches `action` from the focus, or from `from`, as a menu item or a key does.
    void dispatch(AnyAction action, const FocusHandle& from = {}) {
        update([&](Context& window) { window.dispatch_action(std::move(action), from); });
    }
    void finish_animations() { advance(std::chrono::milliseconds(400)); }
    /// Whether a notification says `words`, once it has faded in.
    [[nodiscard]] bool told(std::string_view words) {
        return wait_until([&] {
            finish_animations();
            return shows(words);
        });
    }

    void answer_folder_panel(const Path& chosen) {
        ASSERT_EQ(desktop().open_panels.size(), 1u);
        desktop().open_panels.front().done(std::vector{chosen});
        desktop().open_panels.pop_front();
        settle();
    }

    test::TemporaryFolder folder;
};

}  // namespace quorbin::application
