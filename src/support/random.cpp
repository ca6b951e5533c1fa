/*
 * Draws 64-bit numbers from std::random_device and formats two of them as a UUID.
 */
#include "support/random.h"

#include <fmt/core.h>

#include <random>

namespace quorbin {

uint64_t random_u64() {
    thread_local std::random_device source;
    return std::uniform_int_distribution<uint64_t>()(source);
}

std::string random_uuid() {
    constexpr uint64_t version = 0x4000;
    constexpr uint64_t variant = 0x8000;
    const uint64_t high = random_u64();
    const uint64_t low = random_u64();
    // `low >> 50` leaves 14 bits, so the variant's top two bits stay 10 and its group starts with
    // 8, 9, a or b.
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, high >> 16 & 0xFFFF,
                       version | (high & 0x0FFF), variant | low >> 50, low & 0xFFFF'FFFF'FFFF);
}

}  // namespace quorbin
