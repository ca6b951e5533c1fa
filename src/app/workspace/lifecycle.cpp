/*
 * Keeps the open document attached to its file when the file's path changes. Both ways in end in
 * follow_rename, which rewrites the path, puts the document back and then tells subscribers; a
 * rename from outside also has the open text read again.
 */
#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/workspace.h"
#include "core/files.h"

namespace quorbin::application {

void Workspace::follow_rename(std::string from, std::string to, std::optional<std::string> main) {
    OpenDocument moved = std::move(document_);
    auto follow = [&](SharedString& path) {
        // A path for which renamed() gives nothing stays as it is.
        if (auto renamed = core::files::renamed(path, from, to))
            path = SharedString(std::move(*renamed));
    };
    if (auto* text = application::text_document(moved))
        follow(text->path);
    else if (auto* image = std::get_if<ImageDocument>(&moved))
        follow(image->path);
    // The same file under another name: a switch that waits for its projection still comes.
    const bool waiting = switch_waiting;
    set_doc(std::move(moved));
    switch_waiting = waiting;
    emit(EntryMoved{std::move(from), std::move(to), std::move(main)});
    notify();
}

void Workspace::follow_outside_rename(std::string from, std::string to) {
    const auto& main = main_document.value();
    // The main document's present path goes along, or none if no main document is set.
    follow_rename(std::move(from), std::move(to), main ? std::optional(main->str()) : std::nullopt);
    // Comes after the rename, so that the file is read under its new path.
    if (text_document()) {
        DiskHost host(*this);
        disk_sync->read_open_file_again(host);
    }
}

}  // namespace quorbin::application
