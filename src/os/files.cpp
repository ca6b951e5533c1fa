/*
 * Wraps file system calls and some of `std::filesystem` so that failures come back as a `Result`,
 * or as a plain no from `exists`. Reads share `RegularFile`, which checks what it has opened
 * before it takes any bytes, and the direct writes share `write_with`. `write_atomic` goes through
 * a temporary file instead, which takes the target's place only after its bytes are synced.
 * Questions about metadata meet in `metadata_at`, whose flags decide whether a link or its target
 * is described.
 */
#include "os/files.h"

#include "os/descriptor.h"
#include "os/system.h"
#include "os/temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace quorbin::os {

namespace fs = std::filesystem;

namespace {

FileKind kind_of(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return FileKind::File;
    case S_IFDIR: return FileKind::Folder;
    case S_IFLNK: return FileKind::Link;
    default: return FileKind::Other;
    }
}

FileTime to_file_time(timespec time) {
    using namespace std::chrono;
    return FileTime(duration_cast<FileTime::duration>(seconds(time.tv_sec) + nanoseconds(time.tv_nsec)));
}

timespec to_timespec(FileTime time) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps `tv_nsec` from going negative before 1970: a quarter
    // of a second before the epoch becomes -1 s and 750,000,000 ns.
    auto whole = floor<seconds>(time);
    return {.tv_sec = whole.time_since_epoch().count(), .tv_nsec = nanoseconds(time - whole).count()};
}

// With an empty path and `AT_EMPTY_PATH`, `folder` is itself the file asked about, and need not be
// a folder. With `AT_FDCWD`, a relative path starts at the working directory.
Result<Metadata> metadata_at(int folder, const char* path, int flags) {
    struct stat status;
    TRY(checked(fstatat(folder, path, &status, flags)));
    // The mask keeps the set-user-ID, set-group-ID and sticky bits along with the usual nine, and
    // drops the file type.
    return Metadata{
        .kind = kind_of(status.st_mode),
        .size = static_cast<uint64_t>(status.st_size),
        .modified = to_file_time(status.st_mtim),
        .accessed = to_file_time(status.st_atim),
        .permissions = status.st_mode & 07777,
        .device = status.st_dev,
        .inode = status.st_ino,
    };
}

std::unexpected<Error> fail_with(std::errc code) {
    return fail(Error::from_code(std::make_error_code(code)));
}

Result<> checked(std::error_code code) {
    if (code)
        return fail(Error::from_code(code));
    return {};
}

struct RegularFile {
    static Result<RegularFile> open(const Path& path) {
        // Without O_NONBLOCK, opening a named pipe would wait for a writer.
        auto descriptor = TRY(Descriptor::open(path, O_RDONLY | O_NONBLOCK));
        // Asked of the open descriptor, not of the path, so the answer holds for the very file
        // that is read even if the path is given to another one meanwhile.
        auto about = TRY(metadata_at(descriptor.number(), "", AT_EMPTY_PATH));
        if (about.is_folder())
            return fail_with(std::errc::is_a_directory);
        if (!about.is_file())
            return fail("not a regular file");
        return RegularFile{std::move(descriptor), about.size};
    }

    /// The size is only a hint: a file can grow while it is read.
    Result<std::string> read_up_to(size_t count) const {
        // The spare byte leaves room for the read that finds the end: a file of 100 bytes gets a
        // buffer of 101, the first read fills 100 and the next returns 0 without the buffer
        // growing. A size of 0 may be untrue, as for files in /proc, so reading starts with a
        // common buffer size.
        std::string bytes(std::min<size_t>(count, size > 0 ? size + 1 : BUFSIZ), '\0');
        size_t filled = 0;
        while (filled < count) {
            if (filled == bytes.size())
                bytes.resize(std::min(count, 2 * filled + BUFSIZ));
            auto more = TRY(descriptor.read(std::span(bytes).subspan(filled)));
            // A short read is no sign of the end; only a count of 0 is.
            if (more == 0)
                break;
            filled += more;
        }
        bytes.resize(filled);
        return bytes;
    }

    Descriptor descriptor;
    uint64_t size;
};

// `flags` settle what happens to a file that is already there: emptied, refused or added to. If a
// write fails midway, the bytes written before it stay in the file.
Result<> write_with(int flags, const Path& path, std::string_view bytes, Sync sync = Sync::No) {
    auto file = TRY(Descriptor::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | flags));
    TRY(file.write_all(bytes));
    return sync == Sync::Yes ? file.sync() : Result<>();
}

}  // namespace

Result<Metadata> metadata(const Path& path) {
    return metadata_at(AT_FDCWD, path.c_str(), 0);
}

Result<Metadata> metadata(const Descriptor& file) {
    return metadata_at(file.number(), "", AT_EMPTY_PATH);
}

Result<Metadata> link_metadata(const Path& path) {
    return metadata_at(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW);
}

bool exists(const Path& path) {
    // Links are followed, so one whose target is gone does not count as existing.
    return access(path.c_str(), F_OK) == 0;
}

bool is_file(const Path& path) {
    return metadata(path).value_or(Metadata()).is_file();
}

bool is_folder(const Path& path) {
    return metadata(path).value_or(Metadata()).is_folder();
}

bool is_link(const Path& path) {
    // `metadata` would follow the link and report the kind of its target.
    return link_metadata(path).value_or(Metadata()).kind == FileKind::Link;
}

Result<Path> canonical(const Path& path) {
    std::error_code code;
    auto result = fs::canonical(path, code);
    TRY(checked(code));
    return result;
}

Result<Path> absolute(const Path& path) {
    std::error_code code;
    auto result = fs::absolute(path, code);
    TRY(checked(code));
    return result;
}

Result<Path> read_link(const Path& path) {
    std::error_code code;
    auto result = fs::read_symlink(path, code);
    TRY(checked(code));
    return result;
}

Result<std::vector<FolderEntry>> list_folder(const Path& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing)
        return last_error();
    std::vector<FolderEntry> entries;
    // `readdir` returns null both at the end and on failure, and only `errno` tells them apart. It
    // is cleared before each call, also after a `continue`, because the body may have set it.
    for (errno = 0; const dirent* entry = readdir(listing.get()); errno = 0) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto path = folder / name;
        if (entry->d_type != DT_UNKNOWN)
            entries.push_back({std::string(name), std::move(path), kind_of(DTTOIF(entry->d_type))});
        else if (auto about = link_metadata(path))
            entries.push_back({std::string(name), std::move(path), about->kind});
    }
    if (errno != 0)
        return last_error();
    // The system lists entries in no particular order.
    std::ranges::sort(entries, {}, &FolderEntry::name);
    return entries;
}

Result<std::string> read_file(const Path& path, size_t limit) {
    auto file = TRY(RegularFile::open(path));
    if (file.size > limit)
        return fail_with(std::errc::file_too_large);
    // One byte more than allowed is asked for, so that a file that grew or understated its size is
    // noticed: with a limit of 10, an 11th byte makes it too large, while exactly 10 pass.
    auto bytes = TRY(file.read_up_to(limit == no_size_limit ? limit : limit + 1));
    if (bytes.size() > limit)
        return fail_with(std::errc::file_too_large);
    return bytes;
}

Result<std::string> read_part(const Path& path, uint64_t offset, size_t count) {
    auto file = TRY(RegularFile::open(path));
    // Seeking past the end succeeds, and the read then gives an empty string. Near the end, fewer
    // than `count` bytes come back.
    TRY(checked(lseek(file.descriptor.number(), static_cast<off_t>(offset), SEEK_SET)));
    return file.read_up_to(count);
}

Result<> write_file(const Path& path, std::string_view bytes) {
    return write_with(O_TRUNC, path, bytes);
}

Result<> write_new_file(const Path& path, std::string_view bytes) {
    // `O_EXCL` makes the check and the creation one step, so of two callers racing for a name only
    // one succeeds.
    return write_with(O_EXCL, path, bytes);
}

Result<> append_file(const Path& path, std::string_view bytes, Sync sync) {
    return write_with(O_APPEND, path, bytes, sync);
}

Result<> write_atomic(const Path& path, std::string_view bytes) {
    static std::atomic<uint64_t> sequence = 0;
    // Turns away an empty path and a bare `/`, which name no file to replace.
    if (!path.has_relative_path())
        return fail("target path has no parent directory");
    TRY(create_folders(path.parent_path()));
    // The process number keeps processes apart, and the atomic counter the threads and calls
    // within one: the first call in process 321 gets `.321.0.tmp`.
    auto suffix = fmt::format(".{}.{}.tmp", process_id(), sequence++);
    auto name = TemporaryFile::name_beside(path, suffix);
    auto temporary = TRY(with_context(TemporaryFile::create(name, path), "creating {}", name));
    TRY(with_context(temporary.write(bytes), "writing {}", name));
    // Without it, a power cut after the rename can leave an empty file.
    TRY(with_context(temporary.sync(), "syncing {}", name));
    return with_context(temporary.replace_target(), "replacing {}", path);
}

Result<> create_folder(const Path& folder, unsigned permissions) {
    return checked(mkdir(folder.c_str(), permissions));
}

Result<> create_folders(const Path& folder) {
    std::error_code code;
    // The parent of a bare file name such as `notes.txt` is empty; there is nothing to make then,
    // and `code` still says success.
    if (!folder.empty())
        fs::create_directories(folder, code);
    return checked(code);
}

Result<> copy_file(const Path& from, const Path& to) {
    auto source = TRY(metadata(from));
    // Two paths can lead to one file, through a link for instance. It already holds what the copy
    // would, so nothing is done.
    if (auto existing = metadata(to); existing && existing->is_same_file(source))
        return {};
    std::error_code code;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
    return checked(code);
}

Result<> create_link(const Path& target, const Path& link) {
    return checked(symlink(target.c_str(), link.c_str()));
}

Result<> rename(const Path& from, const Path& to) {
    // Unlike `rename_new`, this replaces a file that already has the name `to`.
    return checked(::rename(from.c_str(), to.c_str()));
}

Result<> rename_new(const Path& from, const Path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // These two codes can mean that the file system or the kernel does not support the flag. Other
    // failures, such as a name already taken, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return last_error();
    // Network file systems cannot check and move in one step.
    return link_metadata(to) ? fail_with(std::errc::file_exists) : os::rename(from, to);
}

Result<> remove_file(const Path& path) {
    return checked(unlink(path.c_str()));
}

Result<> remove_all(const Path& path) {
    std::error_code code;
    // A path that does not exist is no error here, whereas `remove_file` fails on one.
    fs::remove_all(path, code);
    return checked(code);
}

Result<> sync_volume(const Path& folder) {
    auto opened = TRY(Descriptor::open(folder, O_RDONLY));
    // Flushes the whole file system that `folder` lies on, not just what is in the folder.
    return checked(syncfs(opened.number()));
}

Result<> sync_folder(const Path& folder) {
    auto opened = Descriptor::open(folder, O_RDONLY | O_DIRECTORY);
    // A folder can allow files to be made in it and still not be readable, so it cannot be opened
    // to be synced. That, like a folder that is gone, counts as success; other failures to open
    // are passed on.
    if (!opened && (opened.error().is_not_found() || opened.error().code() == std::errc::permission_denied))
        return {};
    return opened ? opened->sync_names() : Result<>(fail(opened.error()));
}

Result<> set_permissions(const Path& path, unsigned permissions) {
    return checked(chmod(path.c_str(), permissions));
}

Result<> set_modified(const Path& path, FileTime time) {
    std::error_code code;
    // The library counts file times on a clock of its own, hence the conversion.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(time), code);
    return checked(code);
}

Result<> set_times(const Path& path, FileTime accessed, FileTime modified) {
    // The order is fixed by `utimensat`: access time first, then modification time.
    const timespec times[] = {to_timespec(accessed), to_timespec(modified)};
    return checked(utimensat(AT_FDCWD, path.c_str(), times, 0));
}

}  // namespace quorbin::os
