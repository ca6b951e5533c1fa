// Follows the freedesktop.org trash: files/ holds the items, and info/ says where each one came from.

#include "os/trash.h"

#include "os/files.h"
#include "os/user.h"

#include <fmt/chrono.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace quorbin::os {

namespace {

constexpr unsigned owner_only = 0700;
constexpr std::string_view info_extension = ".trashinfo";
constexpr size_t longest_name = NAME_MAX - 32;  // Leaves room for a number and the extension above.

/// A folder that is ours alone. On a shared disk, someone else could have put a link or their own folder
/// there.
Result<> ensure_private_folder(const Path& folder) {
    auto created = create_folder(folder, owner_only);
    if (created || created.error().code() != std::errc::file_exists)
        return created;
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid())
        return fail("{} is not a folder of yours", folder);
    return {};
}

Result<> move_into(const Path& trash, const Path& item, const Path& recorded_path) {
    TRY(ensure_private_folder(trash / "files"));
    TRY(ensure_private_folder(trash / "info"));
    auto info = fmt::format("[Trash Info]\nPath={}\nDeletionDate={:%Y-%m-%dT%H:%M:%S}\n",
                            percent_encoded(recorded_path), fmt::localtime(std::time(nullptr)));
    auto base = item.filename().string().substr(0, longest_name);
    for (int copy = 1;; ++copy) {
        auto name = copy == 1 ? base : fmt::format("{}.{}", base, copy);
        // Creating the info file is what reserves a name among all programs.
        auto info_file = with_suffix(trash / "info" / name, info_extension);
        auto moved = write_new_file(info_file, info);
        if (moved) {
            moved = rename_new(item, trash / "files" / name);
            if (!moved)
                std::ignore = remove_file(info_file);
        }
        if (moved || moved.error().code() != std::errc::file_exists)
            return moved;
    }
}

Result<> move_to_home_trash(const Path& data, const Path& item) {
    auto trash = data / "Trash";
    TRY(create_folders(data));
    if (!is_folder(trash))
        TRY(ensure_private_folder(trash));
    return move_into(trash, item, item);
}

Result<Path> mount_point(Path folder) {
    auto device = TRY(metadata(folder)).device;
    while (folder.has_relative_path() && TRY(metadata(folder.parent_path())).device == device)
        folder = folder.parent_path();
    return folder;
}

Result<> move_to_disk_trash(const Path& item) {
    auto top = TRY(mount_point(item.parent_path()));
    auto shared = link_metadata(top / ".Trash").value_or(Metadata());
    auto trash = top / ".Trash" / std::to_string(getuid());
    if (!shared.is_folder() || !(shared.permissions & S_ISVTX) || !ensure_private_folder(trash)) {
        trash = top / fmt::format(".Trash-{}", getuid());
        TRY(with_context(ensure_private_folder(trash), "there is no trash on {}", top));
    }
    // Relative, so that the item can be put back wherever the disk is mounted next.
    return move_into(trash, item, item.lexically_relative(top));
}

}  // namespace

Result<> move_to_trash(const Path& path) {
    auto whole = normalized(TRY(os::absolute(path)));
    auto item = TRY(os::canonical(whole.parent_path())) / whole.filename();
    TRY(link_metadata(item));
    if (auto data = data_folder()) {
        auto moved = move_to_home_trash(*data, item);
        if (moved || moved.error().code() != std::errc::cross_device_link)
            return moved;
    }
    return move_to_disk_trash(item);
}

}  // namespace quorbin::os
