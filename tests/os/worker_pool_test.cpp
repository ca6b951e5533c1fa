#include "os/worker_pool.h"
#include "testing/eventually.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <numeric>
#include <string>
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

// Each submitter waits for its job to have run before it submits the next, so that most jobs come as a
// thread goes to sleep, which only a wake ends; some jobs submit one in their turn. Every job runs, a single
// thread keeps each submitter's order, and the end wakes the sleepers.
TEST(WorkerPool, NoJobIsLeftUnwokenWhileSubmittersRaceIdleThreads) {
    constexpr int submitters_count = 4, per_submitter = 500;
    for (size_t most_threads : {size_t{1}, size_t{3}}) {
        std::array<std::vector<int>, submitters_count> order;
        std::array<std::atomic<int>, submitters_count> ran{};
        std::atomic<bool> stop = false;
        {
            WorkerPool pool("test", most_threads);
            std::vector<std::jthread> submitters;
            for (int from = 0; from < submitters_count; ++from) {
                submitters.emplace_back([&, from] {
                    for (int job = 0; job < per_submitter && !stop; ++job) {
                        auto run = [&, from, job] {
                            if (most_threads == 1)
                                order[from].push_back(job);
                            ++ran[from];
                        };
                        if (job % 2 == 0)
                            pool.submit([&pool, run] { pool.submit(run); });
                        else
                            pool.submit(run);
                        while (ran[from] <= job && !stop)
                            std::this_thread::yield();
                    }
                });
            }
            EXPECT_TRUE(test::eventually([&] {
                return std::ranges::all_of(ran, [](const auto& count) { return count == per_submitter; });
            })) << "jobs left waiting for a wake with "
                << most_threads << " threads";
            stop = true;
            submitters.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // All asleep for the end.
        }
        if (most_threads == 1) {
            for (const auto& jobs : order)
                EXPECT_TRUE(std::ranges::is_sorted(jobs));
        }
    }
}

// A job woken beside the main thread must not take its processor from it in the middle of a frame.
TEST(WorkerPool, RunsItsJobsAsBackgroundWork) {
    for (WorkerPool* pool : {&short_jobs(), &blocking_jobs(), &drop_jobs()}) {
        std::promise<int> policy;
        pool->submit([&] { policy.set_value(sched_getscheduler(0)); });
        EXPECT_EQ(policy.get_future().get(), SCHED_BATCH);
    }
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER) << "the submitting thread is left as it was";
}

// A job that the user waits for, as a compile, must not queue behind other programs at each of its wakes.
TEST(WorkerPool, RunsAnAwaitedJobAsTheMainThreadRuns) {
    for (WorkerPool* pool : {&short_jobs(), &blocking_jobs(), &drop_jobs()}) {
        std::promise<int> awaited, after;
        pool->submit([&] { awaited.set_value(sched_getscheduler(0)); }, Priority::Awaited);
        EXPECT_EQ(awaited.get_future().get(), SCHED_OTHER);
        // The drop pool's one thread runs both, and the next job may find any thread of the others.
        pool->submit([&] { after.set_value(sched_getscheduler(0)); });
        EXPECT_EQ(after.get_future().get(), SCHED_BATCH) << "the next job is background work again";
    }
}

// A queue of writes runs an autosave as background work and the save before a compile, in the same job, as
// the main thread runs; the job's thread must not wait for the next job's wake so.
TEST(WorkerPool, AJobSchedulesItsThreadAsEachOfItsPartsAsksAndIsBackgroundWorkOnceDone) {
    std::promise<std::vector<int>> parts;
    std::promise<pid_t> ran_on;
    drop_jobs().submit([&] {
        std::vector<int> policies;
        for (Priority priority : {Priority::Awaited, Priority::Background, Priority::Awaited}) {
            schedule_this_thread(priority);
            policies.push_back(sched_getscheduler(0));
        }
        ran_on.set_value(gettid());
        parts.set_value(std::move(policies));
    });
    EXPECT_EQ(parts.get_future().get(), (std::vector{SCHED_OTHER, SCHED_BATCH, SCHED_OTHER}));
    const pid_t thread = ran_on.get_future().get();
    // The drop pool's one thread waits for its next job, and is not ended meanwhile.
    drop_jobs().wait_until_idle();
    EXPECT_EQ(sched_getscheduler(thread), SCHED_BATCH);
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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORBIN_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORBIN_OWN_ALLOCATOR 1
#endif
#endif

/// What a light job frees: most of many small blocks, between the few that it keeps.
struct Freed {
    static constexpr size_t block = 4096, count = 8192, every = 32;
    static constexpr size_t bytes = block * (count - count / every);

    void make_and_free() {
        std::vector<std::unique_ptr<char[]>> blocks(count);
        for (auto& made : blocks) {
            made.reset(new char[block]);
            std::memset(made.get(), 1, block);
        }
        for (size_t i = 0; i < count; i += every)
            kept.push_back(std::move(blocks[i]));
    }
    bool given_back(size_t held) const { return resident_bytes() + bytes / 2 < held; }
    bool given_back_within(size_t held, std::chrono::seconds wait) const {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!given_back(held) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return given_back(held);
    }

    std::vector<std::unique_ptr<char[]>> kept;
};

/// What is given back is the whole process's, and the pools of other tests trim it at times of their own: a
/// test of it runs in a process of its own, started anew rather than forked, since a fork keeps no other
/// thread but may keep a trim that one had begun. `check` says on standard error what went wrong.
void expect_in_own_process(bool (*check)()) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// A paper's analyses take far less processor time than a pool counts before it trims after a job; what they
// free between the blocks that they keep goes back once the pool is quiet.
bool light_jobs_free_back_once_quiet() {
    Freed freed;
    WorkerPool pool("test", 1);
    const size_t before = resident_bytes();
    pool.submit([&] { freed.make_and_free(); });
    pool.wait_until_idle();
    const size_t held = resident_bytes();
    if (held <= before + Freed::bytes / 2) {
        std::fprintf(stderr, "the freed blocks were never held\n");
        return false;
    }
    if (!freed.given_back_within(held, std::chrono::seconds(20))) {
        std::fprintf(stderr, "not given back within 20 s\n");
        return false;
    }
    return true;
}

TEST(WorkerPool, GivesWhatLightJobsFreedBackOnceQuiet) {
#ifdef QUORBIN_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizers' allocator keeps memory of its own";
#endif
    expect_in_own_process(light_jobs_free_back_once_quiet);
}

// The quiet counts from the end of the last job, whichever thread ran it: a trim amid the keys' jobs would
// make the main thread fault its pages back in while the user types. Each run checks only what holds however
// long the machine keeps this thread waiting: one held up until the quiet may already be over says nothing
// and is run again.
bool quiet_counts_from_the_last_job_on_any_thread() {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    constexpr auto quiet = 2s;
    for (int run = 0; run < 5; ++run) {
        Freed freed;
        Clock::time_point job_ended;
        WorkerPool pool("test", 2);
        // Two threads: the one that frees waits for jobs first, the other then waits for the quiet.
        std::latch other_started(1), other_released(1);
        std::promise<void> freeing_ended;
        pool.submit([&] {
            other_started.count_down();
            other_released.wait();
        });
        pool.submit([&] {
            other_started.wait();
            freed.make_and_free();
            freeing_ended.set_value();
        });
        freeing_ended.get_future().wait();
        std::this_thread::sleep_for(100ms);
        // No job ends before this, so no trim starts before a quiet from here.
        const Clock::time_point released = Clock::now();
        other_released.count_down();
        pool.wait_until_idle();
        const size_t held = resident_bytes();
        // A job half a second into the quiet, most likely taken by the thread that waited longest.
        std::this_thread::sleep_for(500ms);
        pool.submit([&] {
            std::this_thread::sleep_for(1s);
            job_ended = Clock::now();
        });
        if (Clock::now() >= released + quiet)
            continue;
        const Clock::time_point deadline = Clock::now() + 20s;
        while (!freed.given_back(held) && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        const Clock::time_point seen = Clock::now();
        if (!freed.given_back(held)) {
            std::fprintf(stderr, "not given back within 20 s\n");
            return false;
        }
        pool.wait_until_idle();
        if (seen < job_ended + quiet) {
            std::fprintf(
                stderr, "given back %lld ms after the last job ended\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(seen - job_ended).count()));
            return false;
        }
        return true;
    }
    std::fprintf(stderr, "held up past the quiet in every run\n");
    return false;
}

TEST(WorkerPool, AJobThatEndsOnAnotherThreadPutsTheQuietOff) {
#ifdef QUORBIN_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizers' allocator keeps memory of its own";
#endif
    expect_in_own_process(quiet_counts_from_the_last_job_on_any_thread);
}

TEST(WorkerPool, ClosesForTheExitOnlyOnceIdleAndThenRunsNoJob) {
    WorkerPool pool("test", 2);
    std::latch started(1);
    std::latch released(1);
    pool.submit([&] {
        started.count_down();
        released.wait();
    });
    started.wait();
    EXPECT_FALSE(pool.close_if_idle()) << "a job that runs";
    // Still open: what comes meanwhile runs.
    std::atomic<int> ran = 0;
    pool.submit([&] { ++ran; });
    released.count_down();
    pool.wait_until_idle();
    EXPECT_EQ(ran, 1);

    EXPECT_TRUE(pool.close_if_idle());
    EXPECT_TRUE(pool.close_if_idle());
    auto captured = std::make_shared<int>();
    pool.submit([&ran, captured] { ++ran; });
    EXPECT_EQ(captured.use_count(), 1) << "a job given to a closed pool is let go at once";
    pool.wait_until_idle();
    EXPECT_EQ(ran, 1);
}

bool thread_runs(pid_t thread) {
    return std::filesystem::exists("/proc/self/task/" + std::to_string(thread));
}

// A thread that ended while the exit ran, as one woken by the close would, could be forgotten by the leak
// checker before the C library freed what it held, which the checker would then report as lost.
TEST(WorkerPool, KeepsItsThreadsWaitingOnceClosedForTheExitUntilItIsDestroyed) {
    std::atomic<pid_t> worker = 0;
    {
        WorkerPool pool("test", 1);
        pool.submit([&] { worker = gettid(); });
        pool.wait_until_idle();
        ASSERT_TRUE(pool.close_if_idle());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(thread_runs(worker)) << "the thread ended once the pool closed";
    }
    EXPECT_TRUE(test::eventually([&] { return !thread_runs(worker); })) << "the thread outlived its pool";
}

}  // namespace
}  // namespace quorbin::os
