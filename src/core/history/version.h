#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorbin::core::history {

/// When a version was taken, in milliseconds since the Unix epoch. Ids increase along the history.
using VersionId = uint64_t;

/// What led to a version. `Restore` is the state before a restore, `Restored` the one after it.
enum class Reason { Opened, Compiled, Edited, Labelled, Restore, Restored };

/// Project paths to blob names. A blob is named by the SHA-256 digest of the file's bytes, in hexadecimal.
using Files = std::map<std::string, std::string, std::less<>>;

/// One snapshot of a project's text files.
struct Version {
    VersionId id = 0;
    Reason why = Reason::Opened;
    Files files;
    std::vector<std::string> labels;

    bool operator==(const Version&) const = default;
};

enum class ChangeKind { Added, Changed, Removed };

struct Change {
    std::string path;
    ChangeKind kind;

    bool operator==(const Change&) const = default;
};

/// The files that `version` added or changed, by path, then those it removed. `previous` is null for the
/// oldest version.
std::vector<Change> changes(const Version* previous, const Version& version);

/// Blob names to their compressed sizes.
using BlobSizes = std::map<std::string, uint64_t, std::less<>>;

struct Limits {
    size_t max_versions = 300;
    uint64_t max_bytes = 50 << 20;  ///< Of all blobs, compressed.

    /// The most text that one version may hold.
    uint64_t snapshot_bytes() const { return max_bytes / 2; }
};

/// The ids that stay when the oldest versions are dropped until `limits` are met. Labelled versions and the
/// newest stay whatever they cost.
std::set<VersionId> prune(std::span<const Version> versions, const BlobSizes& sizes, Limits limits);

/// How long before `now` something happened, such as "5 min ago". Both are milliseconds since the epoch.
std::string ago(uint64_t now, uint64_t then);

}  // namespace quorbin::core::history
