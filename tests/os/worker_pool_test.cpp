#include "os/worker_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <numeric>
#include <thread>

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

}  // namespace
}  // namespace quorbin::os
