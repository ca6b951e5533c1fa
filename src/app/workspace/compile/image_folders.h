#pragma once

#include "platform/task/task.h"

#include <string>
#include <vector>

namespace quorbin::application {
class Workspace;
}

/// The folders in which the open file's figures are looked for: those of the subfiles and imports around it,
/// and the document's `\graphicspath`. Hover cards, jumps and the figure dialog read them from the
/// workspace's cells.
namespace quorbin::application::compile {

/// What the folders are made of, kept between refreshes.
struct FigureFolders {
    /// The `\graphicspath` of the main document's preamble as last read from disk; empty while the main
    /// document is the open file, whose text is read instead.
    std::vector<std::string> main;
    /// The `\graphicspath` of the open text's own preamble, as of its last reading.
    std::vector<std::string> open;
    /// Finds the folders of the open file again; a newer refresh replaces it.
    Task<> refresh;
};

/// The `\graphicspath` folders: the main document's, else those of the open text's preamble.
std::vector<std::string> graphics_folders(const Workspace& workspace);
/// Makes `chapters` the image folders of the open file, beside the `\graphicspath` folders.
void set_image_folders(Workspace& workspace, std::vector<std::string> chapters);
/// Finds the image folders of the open file in the background, and sets them while that file stays open.
void refresh_image_folders(Workspace& workspace);
/// Follows a new reading of the open text's preamble.
void open_preamble_read(Workspace& workspace, std::vector<std::string> folders);

}  // namespace quorbin::application::compile
