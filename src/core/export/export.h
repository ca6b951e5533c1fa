#pragma once

#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <string>

namespace quorbin::core {

/// Writes a project's files into a ZIP archive, below the folder `top`, and gives a line that sums it up for
/// the user. Links and what cannot be read are skipped, and named there.
///
/// With `arxiv_main`, the main document's project path, the archive is the one arXiv wants: without build
/// outputs, but with the last compile's .bbl.
Result<std::string> export_project(const Path& root, const std::string& top,
                                   const std::optional<std::string>& arxiv_main, const Path& archive);

/// Empties the build folder of the project at `root`. False, with nothing touched, while a compile uses it.
Result<bool> clear_build_folder(const Path& root);

}  // namespace quorbin::core
