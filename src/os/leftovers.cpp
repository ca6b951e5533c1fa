/*
 * Asks the kernel directly: signal 0 tests an id without delivering anything, and lstat judges the
 * path itself, not a link's target.
 */
#include "os/leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quorbin::os {

bool process_exists(int id) {
    return kill(id, 0) == 0 || errno == EPERM;
}

bool is_own_folder(const Path& path) {
    struct stat status{};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

}  // namespace quorbin::os
