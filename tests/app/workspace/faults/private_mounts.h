#pragma once

#include "os/path.h"

// This program runs in a user and mount namespace of its own, as a user without privileges there, so that
// permissions hold even where the tests run as root and so that it can have a disk of its own to fill.

namespace quorbin::test {

/// A folder on a disk of `small_disk_size` bytes that only this program sees; empty if the system allows no
/// namespace of our own.
const Path& small_disk();

inline constexpr size_t small_disk_size = 512 * 1024;

}  // namespace quorbin::test
