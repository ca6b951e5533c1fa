/*
 * Reads the calling thread's own CPU clock and adds its seconds and nanoseconds into one duration.
 */
#include "os/processor_time.h"

#include <ctime>

namespace quorbin::os {

std::chrono::nanoseconds thread_processor_time() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

}  // namespace quorbin::os
