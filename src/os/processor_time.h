#pragma once

#include <chrono>

namespace quorbin::os {

/// The processor time that the calling thread has used: time spent waiting, on a process, a lock or the
/// disk, does not count.
std::chrono::nanoseconds thread_processor_time();

}  // namespace quorbin::os
