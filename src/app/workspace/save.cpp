#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/workspace.h"

namespace quorbin::application {

Result<> Workspace::save_now() {
    DiskHost host(*this);
    return disk_sync->save_now(host);
}

Task<Result<>> Workspace::save() {
    DiskHost host(*this);
    return disk_sync->save(host);
}

}  // namespace quorbin::application
