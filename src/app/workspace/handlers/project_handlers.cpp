/*
 * Carries out the actions that concern the project: automatic compiling, the settings form and the
 * choice of the main document. The form gets copies of the current values and a set of callbacks,
 * through which its changes come back. The callbacks hold weak references to the workspace, so an
 * open form does not keep it alive.
 */
#include "app/preferences/project_settings.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/handlers/handlers.h"
#include "app/workspace/language/spelling.h"
#include "app/workspace/language/workspace_language.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "latex/spelling/system_checker.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::handlers {

// The new value is worked out before the settings are edited, from the mode in effect: if
// compiling is on by default and the settings hold no choice, the first toggle stores false.
void toggle_auto_compile(Workspace& workspace, Context& context) {
    // It flips what the workspace does, whatever the settings file says.
    const bool on = !compile::auto_compile(workspace);
    workspace.update_settings([on](core::ProjectSettings& settings) { settings.auto_compile = on; }, context);
}

namespace {

/// The form's view of the workspace's spelling: its language choice and the words the user taught.
project_settings::SpellingHooks spelling_hooks(Workspace& workspace) {
    // The three hooks share this weak reference, and each does nothing once the workspace is gone.
    const auto weak = weak_from(&workspace);
    return {
        .load =
            [weak] {
                // Stays empty if the workspace is gone, which lets the form tell that case from a
                // workspace with no learned words.
                std::optional<project_settings::Spelling> spelling;
                weak.update([&](Workspace& self) {
                    project_settings::Spelling loaded;
                    for (auto& [code, name] : latex::spelling::languages())
                        loaded.languages.push_back({std::move(code), std::move(name)});
                    loaded.language = self.misspellings->language();
                    loaded.learned = self.misspellings->learned_words();
                    spelling = std::move(loaded);
                });
                return spelling;
            },
        .set_language =
            [weak](std::optional<std::string> code) {
                weak.update([&](Workspace& self) { self.misspellings->set_language(std::move(code)); });
            },
        .unlearn =
            [weak](const std::string& word) {
                weak.update([&](Workspace& self) { self.misspellings->unlearn(word); });
            },
    };
}

}  // namespace

void open_settings(Workspace& workspace, Context& context) {
    // The settings the workspace holds come first, then those loaded from the project. If loading
    // fails too, the form opens with the defaults.
    const auto settings = workspace.settings
                              ? *workspace.settings
                              : workspace.project->load_settings().value_or(core::ProjectSettings());
    const std::optional<SharedString>& main = *workspace.main_document;
    project_settings::ProjectForm form{
        .folder = workspace.project->root(),
        .settings = settings,
        .main_document = main ? std::optional(main->str()) : std::nullopt,
        .tex_files = workspace.tree->tex_files,
        .update_settings =
            [workspace = weak_from(&workspace),
             window = context.handle()](const project_settings::SettingsEdit& edit) {
                // The form can outlive the window as well as the workspace, so both are looked up
                // at each edit. The result is false when the window is gone, and the edit is not
                // made.
                Context* context = window.get();
                return context &&
                       workspace.update([&](Workspace& self) { (void)self.update_settings(edit, *context); });
            },
        .shell_escape = workspace.shell_escape,
        .set_shell_escape = [workspace = weak_from(&workspace)](
                                bool allowed) { workspace.update(&Workspace::set_shell_escape, allowed); },
        // The form stores these in the preferences; the workspace keeps its own copies.
        .preferences_changed =
            [workspace = weak_from(&workspace)] {
                workspace.update([](Workspace& self) {
                    const Prefs prefs = Prefs::current();
                    // exchange stores the new preference and returns the old one, so one line both
                    // updates the copy and tells whether it changed: old true and new false gives
                    // true.
                    const bool spelling_changed =
                        std::exchange(self.spelling, prefs.spellcheck) != prefs.spellcheck;
                    const bool checks_changed =
                        std::exchange(self.code_checks, prefs.code_check) != prefs.code_check;
                    // Both copies are up to date before either follow-up runs, so neither can see
                    // one new value beside a stale one. An unchanged preference starts no work.
                    if (spelling_changed)
                        language::configure_spelling(self);
                    if (checks_changed)
                        language::check_afresh(self);
                    self.notify();
                });
            },
        .spelling = spelling_hooks(workspace),
    };
    project_settings::open(context, std::move(form));
}

void set_as_main(Workspace& workspace, Context& context) {
    // A document without a path ends in the same notification as one with another extension. The
    // comparison is exact, so "main.TEX" is refused.
    const std::optional<SharedString> path = path_of(workspace.document());
    if (!path || !path->view().ends_with(".tex"))
        return tamsi::push_notification(context, "Open a .tex file to set it as the main document.");
    workspace.set_main_document(*path, context);
}

}  // namespace quorbin::application::handlers
