#pragma once

#include "os/path.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {
struct DocumentFiles;
}

namespace quorbin::application {
class Workspace;
}

/// The equation numbers of the last compile, and when they stop matching the sources.
namespace quorbin::application::compile {

/// Loads the numbers from the aux file beside `pdf` in the background; none clears them. `files` is the
/// document's file set when the compile started, if it is known.
void load_numbers(Workspace& workspace, std::optional<Path> pdf,
                  std::shared_ptr<const latex::DocumentFiles> files);
void mark_numbers_stale(Workspace& workspace);
/// When the project file at `path` may belong to the document.
void mark_numbers_stale_for(Workspace& workspace, std::string_view path);
/// Follows changes by other programs: the numbers are stale when a file of the document now reads otherwise.
void numbers_follow_disk(Workspace& workspace, std::vector<std::string> paths);

}  // namespace quorbin::application::compile
