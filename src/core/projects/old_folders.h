#pragma once

#include "os/path.h"

#include <optional>
#include <string>
#include <vector>

/// Taking over the folders that earlier versions kept under other names.
namespace quorbin::core::old_folders {

/// One of our per-user folders. There is none for a user without a home.
struct Folder {
    static std::optional<Folder> config();
    static std::optional<Folder> cache();
    static std::optional<Folder> logs();

    /// Whether only the earlier folder exists.
    bool stranded() const;
    /// The one to read and write: the earlier folder for as long as it could not be moved.
    const Path& in_use() const { return stranded() ? earlier : current; }

    Path earlier;
    Path current;
};

/// Renames the stranded folders; nothing is merged or replaced. This precedes logging, whose folder is among
/// them, and so gives the failures to be logged later.
std::vector<std::string> move_all();

/// Brings a project that is being opened up to date. What goes wrong is only logged.
void project(const Path& root);

}  // namespace quorbin::core::old_folders
