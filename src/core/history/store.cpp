/*
 * Keeps a history on disk as two kinds of files: an index of versions that grows line by line, and
 * compressed blobs that those versions refer to by name. A read takes a blob name, checks it
 * before making a path of it, and then decompresses the bytes and, for text, decodes them. A blob
 * is written to a temporary file that then takes its place, while a label is appended to the index
 * under the lock. Pruning rewrites the index first and deletes the blobs that no version uses
 * afterwards.
 */
#include "core/history/store.h"

#include "core/history/index.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/system.h"
#include "os/temporary.h"
#include "support/gzip.h"

#include <fcntl.h>

#include <algorithm>
#include <unordered_set>

namespace quorbin::core::history {
namespace {

constexpr size_t blob_name_digits = 64;
constexpr size_t folder_digits = 2;
constexpr size_t temporary_name_digits = 8;

/// A project can come from anyone, so no other name from its history may become a path.
bool is_hex_name(std::string_view name, size_t digits) {
    // Upper-case digits fail as well, and so do dots and slashes, so a name that passes cannot
    // step out of its folder.
    return name.size() == digits && name.find_first_not_of("0123456789abcdef") == name.npos;
}

}  // namespace

Store::Store(Path root, Limits limits)
    : root_(std::move(root)), folder_(root_ / state_folder / "history"), limits_(limits) {}

Path Store::blob_path(std::string_view blob) const {
    // A name that starts with "ab12" is stored under objects/ab/12..., two digits for the folder
    // and 62 for the file. A name of fewer than two characters would make substr throw.
    return objects_path() / blob.substr(0, folder_digits) / blob.substr(folder_digits);
}

Result<os::FileLock> Store::lock(std::stop_token stop) const {
    // Creating the folders must not bring back a project that was moved or deleted, as an empty one, nor
    // write through a state folder that a link leads out of the project.
    auto project = TRY(Project::open(root_));
    TRY(project.resolve((Path(state_folder) / "history").native()));
    TRY(os::create_folders(folder_));
    auto file = TRY(os::FileLock::open(folder_ / "lock"));
    TRY(with_context(file.lock(stop), "locking the history"));
    return file;
}

Result<std::string> Store::read_index() const {
    auto text = os::read_file(index_path());
    // A project without a history has no index yet and reads as an empty one; other errors reach
    // the caller.
    if (!text && text.error().is_not_found())
        return std::string();
    return with_context(std::move(text), "reading the history index");
}

Result<std::vector<Version>> Store::versions() const {
    return index::read(TRY(read_index()));
}

Result<> Store::append(std::string line) const {
    // O_NOFOLLOW makes this fail if the index itself is a link, and O_APPEND puts what is written
    // at the file's current end.
    auto file = TRY(os::Descriptor::open(index_path(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW));
    // A line that a crash cut short must not swallow this one.
    const auto size = TRY(os::metadata(index_path())).size;
    // The size check comes first because an index that was just created is empty and has no last
    // byte to read.
    if (size > 0 && TRY(os::read_part(index_path(), size - 1, 1)) != "\n")
        line.insert(0, "\n");
    TRY(file.write_all(line));
    return with_context(file.sync(), "writing the history index");
}

Result<> Store::label_version(VersionId id, std::string_view label) const {
    // Held until the return, so that no other writer can drop the version between the check and
    // the append.
    const auto held = TRY(lock());
    if (std::ranges::count(TRY(versions()), id, &Version::id) == 0)
        return fail("that version is no longer in the history");
    return append(index::label_line(label, id));
}

Result<std::string> Store::read_bytes(std::string_view blob) const {
    if (!is_hex_name(blob, blob_name_digits))
        return fail("history blob {} is missing", blob);
    // Both sizes get a limit, since a small gzip file can unpack to a huge one: by default 50 MiB
    // compressed and 25 MiB unpacked.
    auto compressed = TRY(
        with_context(os::read_file(blob_path(blob), limits_.max_bytes), "history blob {} is missing", blob));
    return with_context(gzip::decompress(compressed, limits_.snapshot_bytes()), "reading a history blob");
}

Result<std::string> Store::read(std::string_view blob) const {
    auto decoded = text_file::decode(TRY(read_bytes(blob)));
    if (!decoded)
        return fail("history blob {} is not text", blob);
    return std::move(decoded->text);
}

Result<> Store::write_blob(std::string_view blob, std::string_view bytes) const {
    const auto path = blob_path(blob);
    TRY(os::create_folders(path.parent_path()));
    // For a blob "ab12345678..." and process 42 this is ".12345678.42.tmp". It is no hex name, so
    // blob_sizes passes over one that a crash left behind.
    auto name =
        fmt::format(".{}.{}.tmp", blob.substr(folder_digits, temporary_name_digits), os::process_id());
    auto temporary = TRY(os::TemporaryFile::create(path.parent_path() / name, path));
    TRY(temporary.write(gzip::compress(bytes)));
    // The bytes must reach the disk before the file takes the blob's name, or a crash could leave
    // that name on incomplete contents.
    TRY(temporary.sync());
    return with_context(temporary.replace_target(), "storing a history blob");
}

BlobSizes Store::blob_sizes() const {
    // A folder that cannot be listed counts as empty, so a missing objects folder gives no sizes
    // and no error.
    auto entries_of = [](const Path& folder) {
        return os::list_folder(folder).value_or(std::vector<os::FolderEntry>());
    };
    BlobSizes sizes;
    for (const auto& folder : entries_of(objects_path())) {
        // What is listed here may be deleted, so a link to a folder elsewhere is not entered.
        if (folder.kind != os::FileKind::Folder || !is_hex_name(folder.name, folder_digits))
            continue;
        for (const auto& file : entries_of(folder.path)) {
            // The folder's 2 digits and the file's 62 make up the full name again. A file whose
            // size cannot be read is still listed, with size 0, so that rewrite can delete it.
            if (is_hex_name(file.name, blob_name_digits - folder_digits))
                sizes[folder.name + file.name] = os::link_metadata(file.path).value_or(os::Metadata()).size;
        }
    }
    return sizes;
}

Result<> Store::rewrite(std::span<const Version> versions, const BlobSizes& sizes) const {
    // The new index must be in place before a blob goes: a crash in between then leaves unused
    // blobs, not versions that lack theirs.
    TRY(with_context(os::write_atomic(index_path(), index::write(versions)), "rewriting the history index"));
    std::unordered_set<std::string_view> used;
    for (const auto& version : versions) {
        for (const auto& [path, blob] : version.files)
            used.insert(blob);
    }
    for (const auto& [blob, size] : sizes) {
        if (!used.contains(blob))
            std::ignore = os::remove_file(blob_path(blob));  // The next rewrite tries again.
    }
    return {};
}

Result<> Store::prune(std::vector<Version> versions, const BlobSizes& sizes) const {
    // The qualifier is needed, as this member function hides the free one of the same name. If
    // nothing is dropped, the index stays untouched.
    const auto kept = history::prune(versions, sizes, limits_);
    if (std::erase_if(versions, [&](const Version& version) { return !kept.contains(version.id); }) == 0)
        return {};
    return rewrite(versions, sizes);
}

}  // namespace quorbin::core::history
