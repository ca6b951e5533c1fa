/*
 * Turns the `errno` convention of system calls into `Result`s and gives each descriptor an owner
 * that closes it. Calls go through `uninterrupted` where a signal can break them off, then through
 * `checked`, which reads `errno`; so no other call may come between the two.
 */
#include "os/descriptor.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorbin::os {

std::unexpected<Error> last_error() {
    return fail(Error::from_errno(errno));
}

Result<> checked(long returned) {
    if (returned < 0)
        return last_error();
    return {};
}

Result<Descriptor> Descriptor::adopt(int number) {
    TRY(checked(number));
    return Descriptor(number);
}

Result<Descriptor> Descriptor::open(const Path& path, int flags, unsigned permissions) {
    return adopt(
        uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, permissions); }));
}

void Descriptor::close() {
    // The number is given up before the close, so a later `close()` or the destructor finds
    // nothing to do.
    if (*this)
        ::close(std::exchange(number_, -1));
}

Result<size_t> Descriptor::read(std::span<char> buffer) const {
    auto count = uninterrupted([&] { return ::read(number_, buffer.data(), buffer.size()); });
    TRY(checked(count));
    return count;
}

Result<> Descriptor::write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
        auto count = uninterrupted([&] { return ::write(number_, bytes.data(), bytes.size()); });
        TRY(checked(count));
        // A write may take fewer bytes than it was offered: if 4 of 10 are taken, the next round
        // offers the other 6.
        bytes.remove_prefix(count);
    }
    return {};
}

Result<> Descriptor::sync() const {
    return checked(uninterrupted([&] { return fdatasync(number_); }));
}

Result<> Descriptor::sync_names() const {
    auto synced = sync();
    if (!synced && synced.error().code() == std::errc::invalid_argument)
        return {};
    return synced;
}

Result<Pipe> Pipe::create() {
    int ends[2];
    TRY(checked(pipe2(ends, O_CLOEXEC)));
    return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

Result<Wakeup> Wakeup::create() {
    return Wakeup(TRY(Descriptor::adopt(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))));
}

void Wakeup::clear() const {
    eventfd_t count;
    // One read sets the counter back to zero, however many signals came before it. With none
    // pending it returns at once, as the descriptor does not block.
    eventfd_read(event_.number(), &count);
}

void Wakeup::signal() const {
    eventfd_write(event_.number(), 1);
}

}  // namespace quorbin::os
