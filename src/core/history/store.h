#pragma once

#include "core/history/version.h"
#include "os/file_lock.h"
#include "os/path.h"
#include "support/result.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core::history {

/// A project as it was just before something outside the editor changed it: the last version, but for what
/// the editor wrote since, and for files that the last version lacks.
struct Before {
    std::set<std::string> changed;             ///< These keep what the last version has for them.
    std::map<std::string, std::string> saved;  ///< The bytes that the editor last wrote; these come first.
};

/// The snapshots of a project's text files, in .quorbin/history: index.jsonl lists the versions, and
/// objects/ holds each distinct content once, gzipped.
///
/// Nothing is kept in memory and every call blocks. Any thread or process may use a store: writers take turns
/// through a lock file, and readers need none. A writer that dies leaves every earlier version readable.
class Store {
public:
    explicit Store(Path root, Limits limits = {});

    const Path& root() const { return root_; }
    const Path& folder() const { return folder_; }

    /// Oldest first.
    Result<std::vector<Version>> versions() const;
    /// A recorded file, byte for byte.
    Result<std::string> read_bytes(std::string_view blob) const;
    /// A recorded file as UTF-8, whatever its encoding was.
    Result<std::string> read(std::string_view blob) const;

    /// Records the project as it is on disk, or as `before` describes it, and prunes old versions. Gives none
    /// if the last version holds the same files. A compile soon after another takes that one's place.
    Result<std::optional<Version>> take(Reason why, const Before& before = {},
                                        std::stop_token stop = {}) const;
    /// Names a version, which is then never pruned or replaced.
    Result<> label_version(VersionId id, std::string_view label) const;

private:
    Path index_path() const { return folder_ / "index.jsonl"; }
    Path objects_path() const { return folder_ / "objects"; }
    /// `blob` must be a well-formed name.
    Path blob_path(std::string_view blob) const;

    Result<os::FileLock> lock(std::stop_token stop = {}) const;
    Result<std::string> read_index() const;
    BlobSizes blob_sizes() const;

    // These need the lock.
    Result<> append(std::string line) const;
    Result<> write_blob(std::string_view blob, std::string_view bytes) const;
    Result<Files> store_files(const Files& last, const Before& before, std::stop_token stop) const;
    Result<Version> record(std::vector<Version> versions, Reason why, Files files) const;
    Result<> rewrite(std::span<const Version> versions, const BlobSizes& sizes) const;
    Result<> prune(std::vector<Version> versions, const BlobSizes& sizes) const;

    Path root_;
    Path folder_;
    Limits limits_;
};

}  // namespace quorbin::core::history
