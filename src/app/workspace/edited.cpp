#include "app/common/debounce.h"
#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/language/open_scan.h"
#include "app/workspace/workspace.h"

namespace quorbin::application {

using namespace std::chrono_literals;

namespace {

/// Follow-ups wait for a pause in typing, each for its own time after the last edit.
constexpr Duration text_reread_delay = 200ms;

}  // namespace

void Workspace::edited() {
    disk_sync::Document* open = text_document();
    if (!open)
        return;
    const bool was_dirty = std::exchange(open->dirty, true);
    const bool first_edit = edited_files.insert(open->path.str()).second;
    DiskHost host(*this);
    // The first edit of a file changes what the workspace shows of it; the first since a save only the
    // header's edited mark.
    if (first_edit)
        notify();
    else if (!was_dirty)
        host.redraw();
    open_scan->drop();
    text_task = debounce::after(text_reread_delay, *this, &Workspace::read_open_text);
    emit(Edited{open->path, first_edit});
    disk_sync->edited(host);
}

}  // namespace quorbin::application
