#include "platform/window/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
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

// A host that, as the desktop's, runs the jobs only once woken and drains them all then: every job runs,
// those that posters add while it drains and those that jobs post among them, with no wake lost.
TEST(MainQueue, NoJobIsLeftUnwokenWhilePostersRaceTheDrain) {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake_due = false;
    MainQueue queue([&] {
        std::lock_guard lock(mutex);
        wake_due = true;
        woken.notify_one();
    });
    constexpr int posters_count = 4, per_poster = 2000;
    std::atomic<int> ran = 0;
    std::jthread host([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex);
                if (!woken.wait_for(lock, 10ms, [&] { return wake_due; }))
                    continue;
                wake_due = false;
            }
            while (queue.run_one()) {
            }
        }
    });
    {
        std::vector<std::jthread> posters;
        for (int poster = 0; poster < posters_count; ++poster) {
            posters.emplace_back([&] {
                for (int job = 0; job < per_poster; ++job) {
                    if (job % 2 == 0)
                        queue.post([&] { ++ran; });
                    else
                        queue.post([&] { queue.post([&] { ran += 2; }); });
                }
            });
        }
    }
    const int expected = posters_count * per_poster * 3 / 2;
    for (auto waited = 0ms; ran < expected && waited < 30s; waited += 1ms)
        std::this_thread::sleep_for(1ms);
    // The host only runs jobs it was woken for: what is left in the queue waits for a wake that never came.
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(queue.empty());
    host = {};
    queue.close();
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
