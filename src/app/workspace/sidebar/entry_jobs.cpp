/*
 * Words the prompts for a new or renamed entry, turns the answers into project paths and does the
 * disk work. The disk jobs first pass their path through resolve_entry, and TRY returns its error
 * before anything is changed. Creating an entry also needs its place to be free. The last two
 * functions concern only the main document's setting: one looks it up, the other changes settings
 * in memory without saving them.
 */
#include "app/workspace/sidebar/entry_jobs.h"

#include "core/files.h"
#include "core/projects/relocate.h"
#include "os/files.h"
#include "support/strings.h"

#include <fmt/format.h>

namespace quorbin::application::sidebar {

namespace files = core::files;

namespace {

// An empty folder is the project root and is left out: "New file" there, "New file in chapters" in
// "chapters".
std::string in_folder(std::string_view what, std::string_view folder) {
    return folder.empty() ? std::string(what) : fmt::format("{} in {}", what, one_line(folder));
}

Result<Path> free_place(const core::Project& project, std::string_view path) {
    auto resolved = TRY(project.resolve_entry(path));
    if (os::link_metadata(resolved))
        return fail("{} already exists", path);
    return resolved;
}

}  // namespace

NameQuestion name_question(NamePurpose purpose, std::string_view path) {
    switch (purpose) {
    case NamePurpose::NewFile: return {in_folder("New file", path), "name.tex", "", "Create"};
    case NamePurpose::NewFolder: return {in_folder("New folder", path), "folder-name", "", "Create"};
    case NamePurpose::Rename:
        return {fmt::format("Rename {}", one_line(path)), "name.tex", std::string(files::name(path)),
                "Rename"};
    }
    return {};
}

std::optional<std::string> name_target(NamePurpose purpose, std::string_view path, std::string_view name) {
    if (purpose != NamePurpose::Rename)
        return files::join(path, name);
    auto target = files::join(files::parent(path), name);
    if (target == path)
        return std::nullopt;
    return target;
}

Result<> create_file(const core::Project& project, std::string_view path) {
    const auto file = TRY(free_place(project, path));
    TRY(os::create_folders(file.parent_path()));
    // Never replaces a file that appeared meanwhile.
    auto created = os::write_new_file(file, "");
    // The name was free when free_place looked, so this is a file made since then; it gets the
    // same message.
    if (!created && created.error().code() == std::errc::file_exists)
        return fail("{} already exists", path);
    return with_context(std::move(created), "cannot write {}", path);
}

Result<> create_folder(const core::Project& project, std::string_view path) {
    const auto folder = TRY(free_place(project, path));
    return with_context(os::create_folders(folder), "cannot create folder {}", path);
}

Result<> trash_entry(const core::Project& project, std::string_view path) {
    const auto entry = TRY(project.resolve_entry(path));
    // A path that resolves to the root would otherwise take the whole project with it.
    if (entry == project.root())
        return fail("cannot move the project root to the Trash");
    return core::projects::move_to_trash(entry);
}

bool settings_main_under(const core::Project& project, std::string_view path) {
    const auto settings = project.load_settings();
    return settings && settings->main_document && files::is_under(*settings->main_document, path);
}

bool move_main_document(core::ProjectSettings& settings, std::string_view from,
                        std::optional<std::string_view> to) {
    if (!settings.main_document || !files::is_under(*settings.main_document, from))
        return false;
    // With `from` "a" and `to` "b", the main document "a/x.tex" becomes "b/x.tex".
    if (to)
        settings.main_document = files::renamed(*settings.main_document, from, *to);
    else
        settings.main_document.reset();
    return true;
}

}  // namespace quorbin::application::sidebar
