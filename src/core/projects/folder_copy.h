#pragma once

#include "os/files.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace quorbin::core::projects {

/// Shared between the thread that moves a project and the one that shows it.
struct MoveProgress {
    std::atomic<uint64_t> copied = 0;  ///< In bytes.
    std::atomic<uint64_t> total = 0;   ///< At least 1 once copying has begun; 0 for a plain rename.
    std::atomic<bool> cancelled = false;
};

/// An exact copy of a folder: its links as links, with all permissions and times.
class FolderCopy {
public:
    /// Notes what `source` holds. Fails if that is anything but files, folders and links.
    static Result<FolderCopy> plan(const Path& source, Path destination);

    /// Fills the destination, an empty folder.
    Result<> write(MoveProgress& progress) const;
    /// Succeeds only if the copy is on disk and equal to the source as that is now, byte for byte.
    Result<> verify(const MoveProgress& progress) const;
    /// Removes the destination, as far as that goes.
    void discard() const;

private:
    struct Node {
        os::Metadata about;
        Path target;  // Of a link.

        /// Leaves aside what reading changes, and the times of folders.
        bool operator==(const Node& other) const;
    };
    /// By relative path, so that a folder precedes what it holds. The root is the empty path.
    using Snapshot = std::map<Path, Node>;

    FolderCopy() = default;

    static Result<Snapshot> snapshot(const Path& root);
    static Result<> walk(const Path& path, const Path& relative, Snapshot& into);
    Result<> check_source_unchanged() const;

    Path source_;
    Path destination_;
    Snapshot nodes_;
};

}  // namespace quorbin::core::projects
