#include "os/temporary.h"

#include "os/files.h"
#include "os/user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace quorbin::os {

Path TemporaryFile::name_beside(const Path& target, std::string_view suffix) {
    auto name = "." + display(file_name(target).value_or("file"));
    name.resize(std::min(name.size(), NAME_MAX - suffix.size()));
    return target.parent_path() / name.append(suffix);
}

TemporaryFile::TemporaryFile(Descriptor file, Path path, Path target)
    : file_(std::move(file)), path_(std::move(path)), target_(std::move(target)) {}

Result<TemporaryFile> TemporaryFile::create(Path path, Path target) {
    auto existing = metadata(target);
    unsigned permissions = existing ? existing->permissions & 0777 : 0666;
    // Never write through something that is already there: it could be a link.
    unlink(path.c_str());
    auto file = TRY(Descriptor::open(path, O_WRONLY | O_CREAT | O_EXCL, permissions));
    // The umask may have dropped some bits. File systems without permissions refuse this, which is no loss.
    if (existing)
        fchmod(file.number(), permissions);
    return TemporaryFile(std::move(file), std::move(path), std::move(target));
}

TemporaryFile::~TemporaryFile() {
    if (file_)
        unlink(path_.c_str());
}

Result<> TemporaryFile::sync() {
    TRY(file_.sync());
    synced_ = true;
    return {};
}

std::optional<FileStamp> TemporaryFile::stamp() const {
    using namespace std::chrono;
    // The file system takes its times from the coarse clock, whose tick is milliseconds long.
    timespec tick{};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    // A tick or two, as a loaded machine may move the clock on late.
    const auto give_up =
        steady_clock::now() + 2 * (seconds(tick.tv_sec) + nanoseconds(tick.tv_nsec)) + milliseconds(2);
    while (true) {
        // The clock is read first: a write after the file was described gets a time no earlier than this.
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        auto about = metadata(file_);
        if (!about)
            return std::nullopt;
        // A file system that keeps whole seconds or milliseconds rounds the time down, and gives a later
        // write in the same span the same time: the span must have passed too. FAT keeps two seconds.
        const auto modified = about->modified.time_since_epoch();
        const auto rounding = modified % seconds(1) == FileTime::duration::zero()        ? seconds(2)
                              : modified % milliseconds(1) == FileTime::duration::zero() ? milliseconds(10)
                                                                                         : nanoseconds(0);
        if (about->modified + rounding <
            FileTime(duration_cast<FileTime::duration>(seconds(now.tv_sec) + nanoseconds(now.tv_nsec))))
            return FileStamp::of(*about);
        if (steady_clock::now() >= give_up)
            return std::nullopt;
        std::this_thread::sleep_for(microseconds(500));
    }
}

Result<> TemporaryFile::replace_target() {
    const bool synced = synced_;
    auto folder = TRY(place_target());
    // The new name is an entry of the folder, which has to reach the disk as well.
    return synced ? sync_folder(folder) : Result<>();
}

Result<Path> TemporaryFile::place_target() {
    // Network file systems report a failed write only when a descriptor of the file is closed.
    TRY(checked(close(fcntl(file_.number(), F_DUPFD_CLOEXEC, 0))));
    TRY(os::rename(path_, target_));
    file_.close();
    return target_.has_parent_path() ? target_.parent_path() : Path(".");
}

Result<TemporaryFolder> TemporaryFolder::create(std::string_view prefix) {
    std::string name = temporary_folder() / fmt::format("{}XXXXXX", prefix);
    if (!mkdtemp(name.data()))
        return last_error();
    return TemporaryFolder(name);
}

Result<TemporaryFolder> TemporaryFolder::create_at(Path path) {
    std::ignore = os::remove_all(path);
    TRY(create_folder(path, 0700));
    return TemporaryFolder(std::move(path));
}

TemporaryFolder::~TemporaryFolder() {
    if (!path_.empty())
        std::ignore = os::remove_all(path_);
}

}  // namespace quorbin::os
