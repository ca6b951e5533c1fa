#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What git tells us, and the parsers of its machine-readable output. They leave out what they cannot read.
namespace quorbin::core::git {

enum class Change { Modified, Added, Deleted, Renamed, Untracked, Conflicted };

std::string_view label(Change change);

/// Paths are relative to the project's folder.
struct FileStatus {
    std::string path;
    Change change = Change::Modified;
    std::string from;  ///< The earlier path of a renamed file.

    bool operator==(const FileStatus&) const = default;
};

struct Branch {
    std::optional<std::string> head;  ///< None if HEAD is detached.
    std::optional<std::string> upstream;
    uint32_t ahead = 0;
    uint32_t behind = 0;

    bool operator==(const Branch&) const = default;
};

/// What git has begun and waits to be told how to finish, after a conflict stopped it.
enum class Operation { Merge, Rebase, CherryPick, Revert };

struct Status {
    std::vector<FileStatus> files;
    /// Review threads that changed, which travel with every commit rather than being picked one by one. A
    /// conflicted one is among `files`, to be resolved like any other.
    std::vector<FileStatus> threads;
    std::vector<std::string> remotes;
    Branch branch;
    bool initial = false;  ///< There is no commit yet.
    std::optional<Operation> operation;

    /// A sentence on why a push cannot start.
    std::optional<std::string_view> push_blocker() const;

    bool operator==(const Status&) const = default;
};

struct Commit {
    std::string hash;
    std::string short_hash;
    std::string author;
    std::string subject;
    uint64_t time = 0;  ///< When it was authored, in Unix seconds.

    bool operator==(const Commit&) const = default;
};

/// Where a branch without an upstream is pushed: the only remote, or else "origin".
std::optional<std::string> default_remote(const std::vector<std::string>& remotes);

/// Of `git status --porcelain=v2 -z --branch`. Only files below `prefix` are listed, and no remotes.
Status parse_status(std::string_view output, std::string_view prefix);

inline constexpr const char* log_format = "--format=%H%x1f%h%x1f%an%x1f%at%x1f%s";
/// Of `git log -z` with `log_format`.
std::vector<Commit> parse_log(std::string_view output);

/// Of `git diff-tree -z --name-status`.
std::vector<FileStatus> parse_name_status(std::string_view output);

}  // namespace quorbin::core::git
