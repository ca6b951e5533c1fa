#include "math/cache.h"

#include "core/projects/old_folders.h"
#include "math/failure.h"
#include "os/user.h"
#include "os/worker_pool.h"
#include "support/hash.h"
#include "support/strings.h"

#include <algorithm>
#include <bit>

namespace quorbin::math::cache {
namespace {

constexpr std::string_view folder_name = "math";
/// Named for the way formulas are typeset, and renamed whenever a formula's picture can come out otherwise
/// from the same source: the pictures are kept by their source alone. The folders that an older way made are
/// named for the project alone, or for that way.
constexpr std::string_view typesetting = "v2";
constexpr std::chrono::days age_limit(30);
constexpr std::uint64_t size_limit = 256 << 20;

std::optional<Path> user_root() {
    const auto folder = core::old_folders::Folder::cache();
    return folder ? std::optional(folder->in_use() / folder_name) : std::nullopt;
}

/// The same however the path is spelled with slashes and dots. Existing folders are named by it.
std::uint64_t hash_of_path(const Path& path) {
    SipHasher hasher;
    std::uint64_t lengths = 0;
    for (const std::string_view component : split(path.native(), '/')) {
        const bool is_first = component.data() == path.native().data();
        if (component.empty() || (component == "." && !is_first))
            continue;
        hasher.write(component);
        lengths = std::rotr(lengths + component.size(), 2);
    }
    return hasher.write_u64(lengths).finish();
}

struct Entry {
    Path path;
    os::FileTime modified;
    std::uint64_t size = 0;
};

void add_files(const Path& folder, std::vector<Entry>& files) {
    for (const os::FolderEntry& entry : os::list_folder(folder).value_or(std::vector<os::FolderEntry>())) {
        if (entry.kind == os::FileKind::Folder)
            add_files(entry.path, files);
        else if (const auto metadata = os::link_metadata(entry.path); metadata && metadata->is_file())
            files.push_back({entry.path, metadata->modified, metadata->size});
    }
}

}  // namespace

Path folder(const Path& project_root) {
    const Path root =
        user_root().value_or(os::temporary_folder() / os::application_folder_name / folder_name);
    return root / typesetting / fmt::format("{:x}", hash_of_path(project_root));
}

void forget_older_typesetting(const Path& root) {
    for (const os::FolderEntry& entry : os::list_folder(root).value_or(std::vector<os::FolderEntry>())) {
        if (os::file_name(entry.path) != typesetting)
            std::ignore = os::remove_all(entry.path);
    }
}

void prune(const Path& root, os::FileTime now, std::chrono::seconds max_age, std::uint64_t max_bytes) {
    if (const auto metadata = os::link_metadata(root); !metadata || !metadata->is_folder())
        return;
    std::vector<Entry> files;
    add_files(root, files);
    std::ranges::stable_sort(files, {}, &Entry::modified);
    std::uint64_t total = 0;
    for (const Entry& file : files)
        total += file.size;
    for (const Entry& file : files) {
        if (file.modified >= now - max_age && total <= max_bytes)
            break;
        if (os::remove_file(file.path))
            total -= file.size;
    }
}

void prune_in_background() {
    if (const auto root = user_root())
        os::blocking_jobs().submit([root = *root, now = std::chrono::system_clock::now()] {
            forget_older_typesetting(root);
            prune(root, now, age_limit, size_limit);
        });
}

void forget_failures_in_background() {
    failure::count_install();
    if (const auto root = user_root())
        os::blocking_jobs().submit([root = *root] { failure::forget_all(root); });
}

}  // namespace quorbin::math::cache
