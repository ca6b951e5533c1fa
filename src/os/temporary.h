#pragma once

#include "os/descriptor.h"
#include "os/files.h"
#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <string_view>

namespace quorbin::os {

/// The future contents of a target file. It is removed again unless it gets to replace that target.
class TemporaryFile {
public:
    /// ".<name of target><suffix>" in the target's folder, with the name shortened if the whole would be too
    /// long.
    static Path name_beside(const Path& target, std::string_view suffix);

    /// Creates `path`, empty and with the permissions of `target` if that exists.
    static Result<TemporaryFile> create(Path path, Path target);

    TemporaryFile(TemporaryFile&&) = default;
    ~TemporaryFile();

    const Path& path() const { return path_; }

    Result<> write(std::string_view bytes) const { return file_.write_all(bytes); }
    /// Waits until what was written is on stable storage.
    Result<> sync();
    /// The stamp that this file keeps, under the target's name too, for as long as nothing writes to it:
    /// taken once the file system's clock has moved past the last write here, so that a later write cannot
    /// leave the same time. Waits a tick or two of that clock at most; none if the file's time stays ahead of
    /// it, as where another machine's clock sets it, or if the file cannot be described.
    std::optional<FileStamp> stamp() const;
    /// Renames this file over the target. It cannot be written afterwards. After `sync`, it also waits until
    /// the new name is on stable storage, so that a power cut cannot bring back the old file.
    Result<> replace_target();
    /// Renames this file over the target, like `replace_target`, but leaves the new name's way to stable
    /// storage to the caller: until `sync_folder` of the target's folder, a power cut may bring back the old
    /// file, whole. Returns that folder.
    Result<Path> place_target();

private:
    TemporaryFile(Descriptor file, Path path, Path target);

    Descriptor file_;  // Open for as long as `path_` is ours to remove.
    Path path_;
    Path target_;
    bool synced_ = false;
};

/// A private folder that is removed, with all it holds, along with this object.
class TemporaryFolder {
public:
    /// A new folder in the system's temporary folder, named `prefix` and some random characters.
    static Result<TemporaryFolder> create(std::string_view prefix);
    /// A new folder at `path`, in place of whatever was left there.
    static Result<TemporaryFolder> create_at(Path path);

    TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ~TemporaryFolder();

    const Path& path() const { return path_; }

private:
    explicit TemporaryFolder(Path path) : path_(std::move(path)) {}

    Path path_;
};

}  // namespace quorbin::os
