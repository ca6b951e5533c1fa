#pragma once

#include <cstdint>
#include <string>

namespace quorbin {

/// From the system's source of randomness, on any thread.
uint64_t random_u64();

/// A version 4 UUID in lower case, with hyphens.
std::string random_uuid();

}  // namespace quorbin
