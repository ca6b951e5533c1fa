#include "os/worker_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace quorbin::os {
namespace {

TEST(WorkerPool, OneThreadKeepsOrderAndFinishesBeforeItIsDestroyed) {
    std::vector<int> expected(1000);
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<int> order;
    {
        WorkerPool pool("test", 1);
        for (int number : expected)
            pool.submit([&, number] { order.push_back(number); });
    }
    EXPECT_EQ(order, expected);
}

TEST(WorkerPool, BlockedJobsStarveNobody) {
    constexpr int count = 100;
    std::latch all_started(count);
    std::latch released(1);
    for (int i = 0; i < count; ++i) {
        blocking_jobs().submit([&] {
            all_started.count_down();
            released.wait();
        });
    }
    all_started.wait();
    EXPECT_FALSE(blocking_jobs().is_idle());
    short_jobs().submit([&] { released.count_down(); });
    blocking_jobs().wait_until_idle();
    short_jobs().wait_until_idle();
}

TEST(WorkerPool, WhatIsDroppedInTheBackgroundIsFreedOnAnotherThread) {
    std::promise<std::thread::id> freed_on;
    drop_in_background(std::shared_ptr<int>(new int(), [&](int* given) {
        freed_on.set_value(std::this_thread::get_id());
        delete given;
    }));
    EXPECT_NE(freed_on.get_future().get(), std::this_thread::get_id());
}

size_t resident_bytes() {
    size_t pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A paper's analyses take far less processor time than a pool counts before it trims after a job; what they
// free between the blocks that they keep goes back once the pool is quiet.
TEST(WorkerPool, GivesWhatLightJobsFreedBackOnceQuiet) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator keeps memory of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    GTEST_SKIP() << "the sanitizers' allocator keeps memory of its own";
#endif
#endif
    constexpr size_t block = 4096, count = 8192, every = 32;
    constexpr size_t freed = block * (count - count / every);
    std::vector<std::unique_ptr<char[]>> kept;
    WorkerPool pool("test", 1);
    const size_t before = resident_bytes();
    pool.submit([&] {
        std::vector<std::unique_ptr<char[]>> blocks(count);
        for (auto& made : blocks) {
            made.reset(new char[block]);
            std::memset(made.get(), 1, block);
        }
        for (size_t i = 0; i < count; i += every)
            kept.push_back(std::move(blocks[i]));
    });
    pool.wait_until_idle();
    const size_t held = resident_bytes();
    ASSERT_GT(held, before + freed / 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (resident_bytes() + freed / 2 > held && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(resident_bytes() + freed / 2, held);
}

}  // namespace
}  // namespace quorbin::os
