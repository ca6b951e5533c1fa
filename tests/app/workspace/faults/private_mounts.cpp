#include "private_mounts.h"

#include <fmt/format.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace quorbin::test {
namespace {

/// The uid and gid that this program has in its namespace: anything but 0, which would have every right.
constexpr int inner_id = 1000;

bool write_to(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

/// Done before main, while there is only one thread: a process with several may not enter a user namespace.
Path enter() {
    const auto uid = geteuid();
    const auto gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::perror("unshare");
        return {};
    }
    if (!write_to("/proc/self/setgroups", "deny") ||
        !write_to("/proc/self/uid_map", fmt::format("{} {} 1", inner_id, uid)) ||
        !write_to("/proc/self/gid_map", fmt::format("{} {} 1", inner_id, gid)))
        return {};
    // Nothing that this program mounts may reach the rest of the system.
    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);

    // Over a folder that every system has, seen so only here, so that nothing is left behind.
    constexpr const char* folder = "/mnt";
    Path disk;
    if (mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV,
              fmt::format("size={},mode=0700,uid={},gid={}", small_disk_size, inner_id, inner_id).c_str()) ==
        0)
        disk = folder;
    else
        std::perror("mount");

    // Giving up every capability in the namespace makes permissions count again.
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct none[2] = {};
    if (syscall(SYS_capset, &header, none) != 0)
        std::perror("capset");
    return disk;
}

const Path disk = enter();

}  // namespace

const Path& small_disk() {
    return disk;
}

}  // namespace quorbin::test
