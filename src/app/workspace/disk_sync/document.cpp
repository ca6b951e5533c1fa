/*
 * Turns a file just read into a document with no unsaved edits, its disk record holding those
 * bytes.
 */
#include "app/workspace/disk_sync/document.h"

#include "core/files.h"

namespace quorbin::application::disk_sync {

Document Document::opened(SharedString path, std::string bytes, core::text_file::Encoding encoding) {
    // Worked out first, because `path` is already moved from when `.latex` is initialized.
    const bool latex = core::files::is_tex(path);
    return Document{
        .disk = core::Disk(std::make_shared<const std::string>(std::move(bytes))),
        .path = std::move(path),
        .latex = latex,
        .encoding = encoding,
    };
}

}  // namespace quorbin::application::disk_sync
