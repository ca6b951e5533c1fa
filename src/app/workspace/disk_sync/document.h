#pragma once

#include "core/disk.h"
#include "core/text_file.h"
#include "support/shared_string.h"

#include <optional>

namespace quorbin::application::disk_sync {

/// Why the last save of the open file failed, for as long as no save has succeeded.
struct SaveFailed {
    /// The error with all its causes, on one line.
    SharedString message;
    /// Whether the autosave has told the user of this run of failures already.
    bool alerted = false;
};

/// The open text file: what is on disk, and what the editor holds that is not.
struct Document {
    core::Disk disk;
    /// The character that the last save could not store in `encoding`.
    std::optional<core::text_file::Unrepresentable> refused;
    std::optional<SaveFailed> save_failed;
    /// The project path, which is also the name the user sees.
    SharedString path;
    /// Whether it is LaTeX code of any kind, a class or a package too.
    bool latex = false;
    /// Whether the editor holds edits that are not on disk.
    bool dirty = false;
    core::text_file::Encoding encoding = core::text_file::Encoding::Utf8;

    /// A file that has just been read as `bytes`, which decoded in `encoding`.
    static Document opened(SharedString path, std::string bytes, core::text_file::Encoding encoding);
};

}  // namespace quorbin::application::disk_sync
