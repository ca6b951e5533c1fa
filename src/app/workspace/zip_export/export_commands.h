#pragma once

#include "app/workspace/zip_export/zip_export.h"

namespace quorbin {
class Context;
}

namespace quorbin::application {
class Workspace;
}

// The workspace's commands that export its sources or empty its build folder.
namespace quorbin::application::zip_export {

/// Asks where to write the archive, saves the open file meanwhile, and writes the archive from what is saved.
void export_zip(Workspace& workspace, Flavour flavour, Context& window);

/// Asks before emptying the build folder.
void ask_clear_cache(Workspace& workspace, Context& window);
void clear_cache(Workspace& workspace, Context& window);

}  // namespace quorbin::application::zip_export
