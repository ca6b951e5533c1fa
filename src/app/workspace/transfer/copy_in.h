#pragma once

#include "core/files.h"
#include "os/path.h"
#include "support/result.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

/// Bringing files and folders from outside into a project.
namespace quorbin::application::transfer {

/// The question before an upload replaces `existing`, the project paths it would overwrite.
std::string replace_message(std::span<const std::string> existing);
/// What the user hears once an upload of `targets` has ended well.
std::string uploaded_message(std::span<const std::string> targets);

/// One copy: a path outside the project, and where it goes on disk.
using Copy = std::pair<Path, Path>;

/// Copies each in turn, merging folders and replacing files, and stops at the first error. Blocks.
Result<> copy_all(std::span<const Copy> copies);

/// Whether copying `copies`, which go to `targets`, puts new content into the project file `path`: only a
/// file that the copy itself writes over, not one that merely lies in a folder that is merged into.
bool replaces(std::span<const Copy> copies, std::span<const std::string> targets, std::string_view path);

}  // namespace quorbin::application::transfer
