/*
 * Passes the workspace's saves on to its disk sync, each through a host made for the call, and
 * puts unsaved text into the history.
 */
#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/history/history.h"
#include "app/workspace/workspace.h"
#include "core/text_file.h"

namespace quorbin::application {

Result<> Workspace::save_now() {
    DiskHost host(*this);
    return disk_sync->save_now(host);
}

Result<> Workspace::keep_unsaved() {
    DiskHost host(*this);
    const disk_sync::Document* open = host.document();
    // With no document open there is nothing to keep, which counts as success.
    if (!open)
        return {};
    auto text = host.text();
    auto encoded = core::text_file::encode(text, open->encoding);
    // Text that the file's encoding can't hold is kept unencoded.
    return history::keep_unsaved(*this, open->path.str(), encoded ? std::move(*encoded) : std::move(text));
}

Task<Result<>> Workspace::save() {
    DiskHost host(*this);
    return disk_sync->save(host);
}

Task<Result<>> Workspace::save_in_place(std::function<void(const Result<>&)> heard) {
    DiskHost host(*this);
    return disk_sync->save_in_place(host, std::move(heard));
}

}  // namespace quorbin::application
