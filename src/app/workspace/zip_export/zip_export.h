#pragma once

#include "os/path.h"
#include "platform/task/task.h"
#include "support/result.h"

#include <optional>
#include <string>

/// Writing a project's sources into a ZIP archive, and emptying its build folder, off the main thread.
namespace quorbin::application::zip_export {

enum class Flavour { Sources, Arxiv };

/// The archive's top folder: the project folder's own name.
std::string folder_name(const Path& root);
/// Such as "paper-arxiv.zip".
std::string suggested_name(const Path& root, Flavour flavour);
/// Where the save panel starts: the downloads folder, else the home folder, else nowhere in particular.
Path starting_folder();

/// Writes the archive at `target` and gives the line that sums it up. With `main_document`, the main
/// document's project path, its compiled bibliography goes in too.
Task<Result<std::string>> write(Path root, std::string folder_name, Path target,
                                std::optional<std::string> main_document);

/// Empties the build folder of the project at `root`; false, with nothing deleted, while a compile holds it.
Task<Result<bool>> clear_build_folder(Path root);

}  // namespace quorbin::application::zip_export
