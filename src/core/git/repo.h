#pragma once

#include "core/git/command.h"
#include "core/git/records.h"

#include <optional>
#include <span>

namespace quorbin::core::git {

/// A repository as seen from a project's folder, which may lie anywhere in it. A plain value whose calls
/// block. Those that only write locally cannot be stopped: a git that is killed leaves its index locked.
class Repo {
public:
    /// None if `folder` is in no repository.
    static Result<std::optional<Repo>> open(const Path& folder, std::stop_token stop = {});

    const Path& root() const { return root_; }
    /// The folder's path in the repository: empty, or ending in a slash.
    const std::string& prefix() const { return prefix_; }

    /// The changes in the folder, without our own state, and the review threads apart.
    Result<Status> status(std::stop_token stop = {}) const;
    Result<std::vector<std::string>> remotes(std::stop_token stop = {}) const;
    /// The latest 500 commits that touch the folder, newest first. Fails before the first commit.
    Result<std::vector<Commit>> log(std::stop_token stop = {}) const;
    Result<std::vector<FileStatus>> changes_in(const std::string& hash, std::stop_token stop = {}) const;
    /// The commit that `name`, such as HEAD or MERGE_HEAD, stands for; none if it stands for none.
    Result<std::optional<std::string>> commit_of(std::string_view name, std::stop_token stop = {}) const;
    /// The folder's files that differ between `from` and `to`, a renamed one under both its names, as git's
    /// own rename detection finds them.
    Result<std::vector<FileStatus>> changed_between(const std::string& from, const std::string& to,
                                                    std::stop_token stop = {}) const;
    /// Those of them that `to` has under another name than `from` has them.
    Result<std::vector<FileStatus>> renamed_between(const std::string& from, const std::string& to,
                                                    std::stop_token stop = {}) const;
    /// The bytes of a file at a revision. A submodule reads as git's own diffs show it, as the line
    /// "Subproject commit <hash>".
    Result<std::string> show(std::string_view revision, std::string_view path,
                             std::stop_token stop = {}) const;
    /// That line for the commit that the submodule at `path` has checked out; none if it has none.
    Result<std::optional<std::string>> checked_out(std::string_view path, std::stop_token stop = {}) const;

    /// Overwrites the file in the work tree.
    Result<> restore(std::string_view revision, const std::string& path) const;
    /// Commits `paths` alone, or all that is staged while concluding a merge, under git's own message when
    /// `message` is empty. Give both paths of a rename.
    Result<> commit(const std::string& message, std::span<const std::string> paths) const;

    bool has_identity() const;
    /// For this repository only.
    Result<> set_identity(const std::string& name, const std::string& email) const;

    /// Both give what git printed. A pull merges, unless the user's configuration says otherwise.
    Result<std::string> pull(const Branch& branch, std::stop_token stop = {}) const;
    Result<std::string> push(const Branch& branch, std::stop_token stop = {}) const;

private:
    Repo(Path root, std::string prefix) : root_(std::move(root)), prefix_(std::move(prefix)) {}

    Result<std::string> run(std::vector<std::string> arguments, std::stop_token stop = {},
                            const Settings& settings = {}) const;
    /// Runs a command that the user gave.
    Result<std::string> act(std::vector<std::string> arguments) const;
    /// The output as valid UTF-8.
    Result<std::string> read(std::vector<std::string> arguments, std::stop_token stop,
                             const Settings& settings = {}) const;
    Result<> stage(std::span<const std::string> paths) const;

    Path root_;
    std::string prefix_;
};

/// Makes `folder` a repository that ignores our build output and merges review comments by itself.
Result<> init(const Path& folder);

/// The name that git is configured with, else the account's.
std::optional<std::string> user_name(const Path& folder);

struct Identity {
    std::optional<std::string> name;
    std::optional<std::string> email;
};

/// What to offer a user whom git does not know yet.
Identity suggested_identity(const Path& folder);

}  // namespace quorbin::core::git
