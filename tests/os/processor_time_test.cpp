#include "os/processor_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>

namespace quorbin::os {
namespace {

using namespace std::chrono_literals;

TEST(ThreadProcessorTime, CountsTheThreadsOwnWorkAndNotItsWaiting) {
    std::promise<void> go;
    auto waited = std::async(std::launch::async, [started = go.get_future()] {
        const auto from = thread_processor_time();
        started.wait();
        return thread_processor_time() - from;
    });
    // This thread works until it has used 50 ms of its own, all of which the other spends waiting.
    const auto from = thread_processor_time();
    std::uint64_t sum = 0;
    while (thread_processor_time() - from < 50ms) {
        for (std::uint64_t i = 0; i < 10'000; ++i)
            sum = sum * 31 + i;
    }
    go.set_value();
    EXPECT_NE(sum, 1u);
    EXPECT_LT(waited.get(), 10ms);
}

}  // namespace
}  // namespace quorbin::os
