#pragma once

#include "core/project/project.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>

// New files and folders, new names and the trash for the entries of a project's tree. The jobs block on the
// disk and may run on any thread.

namespace quorbin::application::sidebar {

enum class NamePurpose { NewFile, NewFolder, Rename };

/// What the name prompt shows.
struct NameQuestion {
    std::string title;
    std::string placeholder;
    std::string initial_text;
    std::string ok_label;
};

/// For a new entry in the folder `path`, or a new name for the entry at `path`.
NameQuestion name_question(NamePurpose purpose, std::string_view path);

/// Where the entry goes, given the checked `name`; none for a rename that changes nothing.
std::optional<std::string> name_target(NamePurpose purpose, std::string_view path, std::string_view name);

/// An empty file, and the folders above it. Nothing that is there already is touched.
Result<> create_file(const core::Project& project, std::string_view path);
/// The folder and the missing ones above it.
Result<> create_folder(const core::Project& project, std::string_view path);

/// Moves the entry at `path` to the trash: a link itself, never what it points to.
Result<> trash_entry(const core::Project& project, std::string_view path);

/// Whether the settings name a main document that is `path` or lies in it. Unreadable settings name none.
bool settings_main_under(const core::Project& project, std::string_view path);

/// `settings` with its main document moved along with the entry at `from`, or cleared when `to` is none.
/// Returns whether that changed anything.
bool move_main_document(core::ProjectSettings& settings, std::string_view from,
                        std::optional<std::string_view> to);

}  // namespace quorbin::application::sidebar
