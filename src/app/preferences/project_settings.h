#pragma once

#include "core/project/settings.h"
#include "os/path.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorbin {
class Context;
}

/// The dialog of an open project's settings: those saved with the project, and those kept on this computer.
namespace quorbin::application::project_settings {

/// One change of the settings, such as the engine; the project applies the same to its own copy.
using SettingsEdit = std::function<void(core::ProjectSettings&)>;

struct Spelling {
    struct Language {
        std::string code;
        std::string name;
    };

    std::vector<Language> languages;      ///< Sorted by name.
    std::optional<std::string> language;  ///< The project's own; none follows the system.
    std::vector<std::string> learned;     ///< Sorted, each once.
};

/// The project's spelling, as far as the form shows and changes it. Without `load`, or if it gives none or
/// no languages, the form has no spelling rows.
struct SpellingHooks {
    std::function<std::optional<Spelling>()> load;
    std::function<void(std::optional<std::string> code)> set_language;
    std::function<void(const std::string& word)> unlearn;
};

/// What the form is opened with: a snapshot of the project, and the way to change it.
struct ProjectForm {
    Path folder;
    core::ProjectSettings settings;
    std::optional<std::string> main_document;  ///< Relative to the folder.
    std::vector<std::string> tex_files;        ///< The choices of main document, in the project's order.
    /// Applies an edit and stores the settings. False once the project has closed: the form then goes on
    /// showing the edit, which is lost.
    std::function<bool(const SettingsEdit&)> update_settings;
    /// Whether this computer lets the project run commands while it compiles.
    bool shell_escape = false;
    /// Records a new shell-escape choice for the project. Without it, the form stores it in the preferences.
    std::function<void(bool allowed)> set_shell_escape;
    /// Called after each change that the form stores in this computer's preferences itself (spelling and code
    /// checks, citations). May be empty.
    std::function<void()> preferences_changed;
    SpellingHooks spelling;
};

/// Opens the "Project settings" dialog. Every control acts at once; there is no OK or Cancel.
void open(Context& context, ProjectForm project);

}  // namespace quorbin::application::project_settings
