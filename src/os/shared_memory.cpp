/*
 * Creates a memory file, sizes it and maps it shared, so that another mapping of its descriptor
 * sees the same bytes.
 */
#include "os/shared_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace quorbin::os {

SharedMemory::~SharedMemory() {
    // A default-made or moved-from object has an empty span, and nothing to unmap.
    if (!bytes_.empty())
        munmap(bytes_.data(), bytes_.size());
}

Result<SharedMemory> SharedMemory::create(const char* name, std::size_t size) {
    if (size == 0)
        return fail("cannot share no memory");
#if defined(__linux__)
    const int number = memfd_create(name, MFD_CLOEXEC);
#else
    (void)name;
    errno = ENOSYS;
    const int number = -1;
#endif
    auto descriptor = TRY(Descriptor::adopt(number));
    // A new memory file has length zero, and touching mapped pages past its end would raise
    // SIGBUS.
    TRY(checked(uninterrupted([&] { return ftruncate(descriptor.number(), static_cast<off_t>(size)); })));
    void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor.number(), 0);
    if (start == MAP_FAILED)
        return last_error();
    return SharedMemory(std::move(descriptor), {static_cast<std::uint8_t*>(start), size});
}

}  // namespace quorbin::os
