/*
 * Derives the archive's names and the save panel's first folder from the project root and the
 * user's folders, and wraps two core calls as tasks that run elsewhere.
 */
#include "app/workspace/zip_export/zip_export.h"

#include "core/export/export.h"
#include "os/user.h"

#include <fmt/format.h>

namespace quorbin::application::zip_export {

std::string folder_name(const Path& root) {
    auto name = root.filename();
    // A root written with a trailing slash, such as `/home/paper/`, has an empty filename, so the
    // name comes from its parent path `/home/paper` and is "paper". For `/` both are empty, which
    // gives "project".
    if (name.empty())
        name = root.parent_path().filename();
    return name.empty() ? std::string("project") : os::display(name);
}

std::string suggested_name(const Path& root, Flavour flavour) {
    return fmt::format("{}{}.zip", folder_name(root), flavour == Flavour::Arxiv ? "-arxiv" : "");
}

Path starting_folder() {
    return os::downloads_folder().or_else(os::home_folder).value_or(Path());
}

Task<Result<std::string>> write(Path root, std::string folder_name, Path target,
                                std::optional<std::string> main_document) {
    co_return co_await in_blocking_pool(
        [=] { return core::export_project(root, folder_name, main_document, target); });
}

Task<Result<bool>> clear_build_folder(Path root) {
    co_return co_await in_background([root] { return core::clear_build_folder(root); });
}

}  // namespace quorbin::application::zip_export
