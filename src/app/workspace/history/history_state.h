#pragma once

#include "app/workspace/history/history.h"
#include "os/path.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorbin::core::history {
class Store;
}

// What the workspace keeps of the project's history, which only the sources of history/ see.
namespace quorbin::application::history {

struct Panel;

/// Changes from outside the editor, to be recorded.
struct OutsideChanges {
    Paths changed;
    /// What the editor wrote last before them, by project path.
    std::map<std::string, WrittenBytes, std::less<>> saved;
    /// Whether restores wrote all of them.
    bool restored = true;
};

/// The history of one open project. Only the main thread touches it; the store is shared with the
/// background work that reads and writes it.
struct History {
    explicit History(const Path& root);
    ~History();

    /// The history view's state, while it shows.
    std::unique_ptr<Panel> panel;
    /// When the last recording started.
    std::optional<Instant> last_recorded;
    /// A recording that a write scheduled; dropping it cancels it.
    Task<> pending;
    std::shared_ptr<const core::history::Store> store;
    /// What the editor wrote since the last recording, by project path: the files as they were just before
    /// a change from outside, which the disk no longer holds. Not copied: a book's text is megabytes.
    std::map<std::string, WrittenBytes, std::less<>> saved;
    /// The paths that restores are writing now.
    Paths restoring;
    /// Whether the last recording failed, so that a run of failures is told once.
    bool failing = false;
    /// Changes from outside that came while those before them were being recorded, to be recorded together
    /// once that ends: a busy folder changes faster than two snapshots of it are taken.
    std::optional<OutsideChanges> outside;
    bool recording_outside = false;
};

}  // namespace quorbin::application::history
