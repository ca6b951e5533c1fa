#pragma once

#include "os/path.h"
#include "support/result.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

/// The file system, with errors as values. Unless a call says otherwise it follows symbolic links, and its
/// error is the system's own with no context added: the caller knows what to call the file.
namespace quorbin::os {

class Descriptor;

using FileTime = std::chrono::system_clock::time_point;

enum class FileKind { File, Folder, Link, Other };

struct Metadata {
    FileKind kind = FileKind::Other;
    uint64_t size = 0;
    FileTime modified;
    FileTime accessed;
    unsigned permissions = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    bool is_file() const { return kind == FileKind::File; }
    bool is_folder() const { return kind == FileKind::Folder; }
    bool is_executable() const { return is_file() && (permissions & 0111) != 0; }
    bool is_same_file(const Metadata& other) const { return device == other.device && inode == other.inode; }
};

/// What a file's metadata says of its bytes without reading them. A write to the file changes its size or its
/// time, and a new file in its place has another identity; but a write within the same tick of the file
/// system's clock as the one before may leave the same time, so a stamp tells nothing of what came after it
/// until that clock has moved past the time it holds (see `TemporaryFile::stamp`).
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    FileTime modified;

    static FileStamp of(const Metadata& about) {
        return {.device = about.device, .inode = about.inode, .size = about.size, .modified = about.modified};
    }
    bool operator==(const FileStamp&) const = default;
};

Result<Metadata> metadata(const Path& path);
/// Describes the file open at `file`.
Result<Metadata> metadata(const Descriptor& file);
/// Describes a link itself, not what it points to.
Result<Metadata> link_metadata(const Path& path);

/// Call these as `os::exists(path)`: unqualified, some would find their throwing namesakes in
/// std::filesystem.
bool exists(const Path& path);
bool is_file(const Path& path);
bool is_folder(const Path& path);
bool is_link(const Path& path);

/// The absolute path of something that exists, with all links resolved.
Result<Path> canonical(const Path& path);
/// `path` joined to the working folder. Fails for an empty path.
Result<Path> absolute(const Path& path);
/// What a link holds, as it was written.
Result<Path> read_link(const Path& path);

struct FolderEntry {
    std::string name;
    Path path;
    FileKind kind;  ///< The entry's own kind: links are not followed.
};

/// The entries of a folder, sorted by the bytes of their names. One that vanishes meanwhile is left out.
Result<std::vector<FolderEntry>> list_folder(const Path& folder);

inline constexpr size_t no_size_limit = std::numeric_limits<size_t>::max();

/// All bytes of a regular file; a pipe or a device is refused without blocking. A file of more than `limit`
/// bytes fails with `std::errc::file_too_large`, whatever size it claimed to have.
Result<std::string> read_file(const Path& path, size_t limit = no_size_limit);
/// At most `count` bytes of a regular file, from `offset` on.
Result<std::string> read_part(const Path& path, uint64_t offset, size_t count);

/// Creates or overwrites a file in place. What a user would miss is written with `write_atomic` instead.
Result<> write_file(const Path& path, std::string_view bytes);
/// Like `write_file`, but fails with `std::errc::file_exists` rather than touch anything that is there.
Result<> write_new_file(const Path& path, std::string_view bytes);

enum class Sync { No, Yes };

/// Adds to the end of a file, creating it if need be.
Result<> append_file(const Path& path, std::string_view bytes, Sync sync = Sync::No);

/// Replaces `path` so that a reader sees the old bytes or the new ones, never a mixture, even after a power
/// cut. Missing folders are created, and an existing file's permissions are kept. Errors name the file.
Result<> write_atomic(const Path& path, std::string_view bytes);

/// Fails if `folder` exists or its parent does not.
Result<> create_folder(const Path& folder, unsigned permissions = 0777);
/// Creates `folder` and its missing ancestors. One that exists already is no error.
Result<> create_folders(const Path& folder);

/// Copies a regular file's contents and permissions, replacing `to`. Copying a file onto itself does nothing.
Result<> copy_file(const Path& from, const Path& to);
/// Creates `link`, pointing to `target`.
Result<> create_link(const Path& target, const Path& link);
/// Moves a file, folder or link within one file system, replacing a file at `to`.
Result<> rename(const Path& from, const Path& to);
/// Like `rename`, but fails with `std::errc::file_exists` if anything is at `to`.
Result<> rename_new(const Path& from, const Path& to);

/// Removes a file or a link.
Result<> remove_file(const Path& path);
/// Removes anything, with all that it holds, following no link. A missing path is no error.
Result<> remove_all(const Path& path);

/// Waits until all that was written to the file system holding `folder` is on stable storage.
Result<> sync_volume(const Path& folder);
/// Waits until the names in `folder`, such as a file renamed or made there, are on stable storage. A folder
/// that is gone or that we may not read has nothing of ours to sync.
Result<> sync_folder(const Path& folder);

Result<> set_permissions(const Path& path, unsigned permissions);
Result<> set_modified(const Path& path, FileTime time);
Result<> set_times(const Path& path, FileTime accessed, FileTime modified);

}  // namespace quorbin::os
