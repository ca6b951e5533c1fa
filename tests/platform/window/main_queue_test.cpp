#include "platform/window/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace quorbin::test {
namespace {

using namespace std::chrono_literals;

// A poster held up in the host's wake, as one that waits for a processor is, leaves the jobs to the main
// thread meanwhile, and a queue closed while the host is woken is not woken again once `close` returns.
TEST(MainQueue, AWakeHeldUpHoldsUpNeitherTheJobsNorClosing) {
    std::promise<void> woken, let_go;
    std::shared_future<void> released = let_go.get_future().share();
    int wakes = 0;
    MainQueue queue([&, released] {
        if (++wakes == 1) {
            woken.set_value();
            released.wait();
        }
    });
    std::thread poster([&] { queue.post([] {}); });
    woken.get_future().wait();

    auto ran = std::async(std::launch::async, [&] { return queue.run_one(); });
    const bool ran_in_time = ran.wait_for(30s) == std::future_status::ready;
    auto closed = std::async(std::launch::async, [&] { queue.close(); });
    const bool closed_early = closed.wait_for(100ms) == std::future_status::ready;
    let_go.set_value();
    poster.join();
    closed.wait();

    ASSERT_TRUE(ran_in_time);
    EXPECT_TRUE(ran.get());
    EXPECT_FALSE(closed_early);
    queue.post([] {});
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(queue.run_one());
}

TEST(MainQueue, NoWakeOnceClosedWhilePostersRace) {
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> closed = false, woken_late = false;
        MainQueue queue([&] {
            std::this_thread::sleep_for(20us);
            if (closed)
                woken_late = true;
        });
        std::vector<std::jthread> posters;
        for (int poster = 0; poster < 4; ++poster) {
            posters.emplace_back([&](std::stop_token stop) {
                while (!stop.stop_requested())
                    queue.post([] {});
            });
        }
        std::jthread taker([&](std::stop_token stop) {
            while (!stop.stop_requested())
                queue.run_one();
        });
        std::this_thread::sleep_for(1ms);
        queue.close();
        closed = true;
        posters.clear();
        taker = {};
        EXPECT_FALSE(woken_late) << "round " << round;
    }
}

TEST(MainQueue, WakesOnlyWhenAJobArrivesInAnEmptyQueue) {
    int wakes = 0;
    std::vector<int> ran;
    MainQueue queue([&] { ++wakes; });
    queue.post([&] { ran.push_back(1); });
    queue.post([&] { ran.push_back(2); });
    EXPECT_EQ(wakes, 1);
    while (queue.run_one()) {
    }
    queue.post([&] { ran.push_back(3); });
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(queue.run_one());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace quorbin::test
