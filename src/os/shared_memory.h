#pragma once

#include "os/descriptor.h"
#include "support/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorbin::os {

/// Memory that another process can map as well, through `descriptor`: it is unmapped with this object, and
/// freed once no process maps it and no descriptor names it. Its pages take room only as they are written.
class SharedMemory {
public:
    SharedMemory() = default;
    SharedMemory(SharedMemory&& other) noexcept
        : descriptor_(std::move(other.descriptor_)), bytes_(std::exchange(other.bytes_, {})) {}
    SharedMemory& operator=(SharedMemory other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    ~SharedMemory();

    /// `name` is only shown to people looking at the process's memory.
    static Result<SharedMemory> create(const char* name, std::size_t size);

    std::span<std::uint8_t> bytes() const { return bytes_; }
    const Descriptor& descriptor() const { return descriptor_; }

private:
    SharedMemory(Descriptor descriptor, std::span<std::uint8_t> bytes)
        : descriptor_(std::move(descriptor)), bytes_(bytes) {}

    Descriptor descriptor_;
    std::span<std::uint8_t> bytes_;
};

}  // namespace quorbin::os
