#include "os/worker_pool.h"
#include "platform/task/channel.h"
#include "support/scope_exit.h"
#include "ui_testing/ui_test.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <thread>

namespace quorbin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Tasks : public test::UiTest {
protected:
    Task<int> slow(int value, Duration delay) {
        ScopeExit unwound([&] { log.push_back("unwound"); });
        co_await sleep(delay);
        co_return value;
    }

    std::vector<std::string> log;
};

TEST_F(Tasks, NeverRunInlineAndFollowTheClock) {
    auto task = spawn([this, name = std::string(40, 'x')] -> Task<int> {
        log.push_back("started");
        const int first = co_await slow(1, 100ms);
        const int second = co_await Task<int>::ready(2);
        co_return first + second + static_cast<int>(name.size());
    });
    EXPECT_THAT(log, IsEmpty());
    advance(99ms);
    EXPECT_TRUE(task.is_pending());
    advance(1ms);
    ASSERT_TRUE(task.is_ready());
    EXPECT_EQ(task.take(), 43);
}

TEST_F(Tasks, DroppingOneUnwindsAllThatItAwaits) {
    auto task = spawn([this] -> Task<> {
        co_await slow(1, 1s);
        log.push_back("resumed");
    });
    settle();
    task.cancel();
    EXPECT_THAT(log, ElementsAre("unwound"));
    advance(2s);
    EXPECT_THAT(log, ElementsAre("unwound"));
}

TEST_F(Tasks, DroppingOneDiscardsAResultThatIsAlreadyQueued) {
    auto [sender, receiver] = channel<int>();
    auto task = spawn([&] -> Task<> {
        co_await receiver.receive();
        log.push_back("resumed");
    });
    settle();
    sender.send(1);
    task.cancel();
    settle();
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(Tasks, OneThatReplacesItsOwnSlotRunsToItsNextSuspension) {
    Task<> slot;
    slot = spawn([&, name = std::string(40, 'a')] -> Task<> {
        slot = after(1s, [&] { log.push_back("replacement"); });
        log.push_back(name.substr(39));
        co_await sleep(1ms);
        log.push_back("resumed");
    });
    advance(1s);
    EXPECT_THAT(log, ElementsAre("a", "replacement"));
}

TEST_F(Tasks, ASharedOneRunsWhileAnyOwnerRemains) {
    SharedTask<int> shared = slow(5, 1s);
    auto wait = [](SharedTask<int> task) -> Task<int> { co_return co_await task; };
    auto dropped = wait(shared), first = wait(shared), second = wait(shared);
    settle();
    shared = {};
    dropped.cancel();
    advance(1s);
    ASSERT_TRUE(first.is_ready() && second.is_ready());
    EXPECT_EQ(first.take() + second.take(), 10);
}

TEST_F(Tasks, AJobRunsOnAWorkerAndLetsGoOfItsCapturesBeforeItsResultArrives) {
    const auto token = std::make_shared<int>();
    auto job =
        in_background([token] { return std::make_unique<std::thread::id>(std::this_thread::get_id()); });
    settle();
    ASSERT_TRUE(job.is_ready());
    EXPECT_NE(*job.take(), std::this_thread::get_id());
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(Tasks, DroppingARunningJobAsksItToStopAndClosesItsChannel) {
    auto [sender, receiver] = channel<std::string>();
    auto job = in_blocking_pool([sender = std::move(sender)](std::stop_token stop) {
        sender.send("running");
        while (!stop.stop_requested())
            std::this_thread::yield();
        sender.send("stopped");
    });
    auto reader = spawn([&] -> Task<> {
        while (auto line = co_await receiver.receive()) {
            log.push_back(*line);
            job.cancel();
        }
    });
    ASSERT_TRUE(wait_until([&] { return reader.is_ready(); }));
    EXPECT_THAT(log, ElementsAre("running", "stopped"));
}

// A result can be large, a diff of a huge file, and freeing it would hold up the main thread.
TEST_F(Tasks, WhatADroppedJobGivesIsLetGoOnItsWorker) {
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto freed_on = std::make_shared<std::atomic<std::thread::id>>();
    auto job = in_blocking_pool([started, freed_on](std::stop_token stop) {
        *started = true;
        while (!stop.stop_requested())
            std::this_thread::yield();
        return std::shared_ptr<int>(new int(), [freed_on](int* given) {
            *freed_on = std::this_thread::get_id();
            delete given;
        });
    });
    ASSERT_TRUE(wait_until([&] { return started->load(); }));
    job.cancel();
    ASSERT_TRUE(wait_until([&] { return freed_on->load() != std::thread::id(); }));
    EXPECT_NE(freed_on->load(), std::this_thread::get_id());
}

// A result is made on a worker: freed on the main thread, its blocks wait on that worker's allocator.
TEST_F(Tasks, AResultThatArrivesForADroppedJobIsLetGoOnTheDropThread) {
    auto freed_on = std::make_shared<std::atomic<std::thread::id>>();
    auto job = in_background([freed_on] {
        return std::shared_ptr<int>(new int(), [freed_on](int* given) {
            *freed_on = std::this_thread::get_id();
            delete given;
        });
    });
    // Dropped once its result is on its way to the main thread, and before it arrives.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (host.main_queue()->empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(host.main_queue()->empty());
    job.cancel();
    settle();
    ASSERT_TRUE(wait_until([&] { return freed_on->load() != std::thread::id(); }));
    auto drop_thread = std::make_shared<std::atomic<std::thread::id>>();
    os::drop_jobs().submit([drop_thread] { *drop_thread = std::this_thread::get_id(); });
    os::drop_jobs().wait_until_idle();
    EXPECT_EQ(freed_on->load(), drop_thread->load());
}

// A result that has no move of its own is copied into its task, and the delivery that it came in, kept to be
// let go of with others, must not keep that copy, nor what it holds, for as long as no other job ends.
TEST_F(Tasks, ATakenResultLeavesNothingBehindInItsDelivery) {
    struct Copied {
        std::shared_ptr<int> held;
        ~Copied() {}  // NOLINT(modernize-use-equals-default): it declares no move.
    };
    std::weak_ptr<int> held;
    {
        auto job = in_background([] { return Copied{std::make_shared<int>()}; });
        ASSERT_TRUE(wait_until([&] { return job.is_ready(); }));
        held = job.take().held;
    }
    settle();
    os::drop_jobs().wait_until_idle();
    EXPECT_TRUE(held.expired());
}

// A frame's elements are freed on the drop thread, and hold entity handles, handlers and subscriptions, whose
// counts and lists only the main thread changes: they come back to it, and the rest is freed there. Under the
// thread sanitizer, the main thread handling the same entity and handler meanwhile shows any count that the
// drop thread would touch.
TEST_F(Tasks, WhatIsFreedOffTheMainThreadGivesItsHandlesBackToIt) {
    struct Held : Model {};
    const Entity<Held> entity = make_entity<Held>();
    const Handler<> handler = [entity] {};
    auto marker = std::make_shared<int>();
    const std::weak_ptr<int> tree_handler_alive = marker;
    Subscribers topics;
    auto freed_on = std::make_shared<std::atomic<std::thread::id>>();
    struct Tree {
        std::vector<Entity<Held>> entities;
        std::vector<Handler<>> handlers;
        Handler<> only_in_tree;
        Subscription subscription;
        std::shared_ptr<int> rest;
    };
    Tree tree{std::vector(5000, entity), std::vector(5000, handler),
              Handler<>([marker = std::move(marker)] {}),
              topics.add(type_id<Held>(), [](const void*) { return true; }),
              std::shared_ptr<int>(new int(), [freed_on](int* given) {
                  *freed_on = std::this_thread::get_id();
                  delete given;
              })};
    const auto counted = entity.cell()->strong;
    free_off_main_thread(std::move(tree));
    for (int round = 0; round < 2000; ++round) {
        const Entity<Held> copy = entity;
        const Handler<> another = handler;
    }
    os::drop_jobs().wait_until_idle();
    EXPECT_NE(freed_on->load(), std::thread::id());
    EXPECT_NE(freed_on->load(), std::this_thread::get_id());
    EXPECT_EQ(entity.cell()->strong, counted);
    EXPECT_TRUE(topics.has(type_id<Held>()));
    EXPECT_FALSE(tree_handler_alive.expired());

    settle();
    EXPECT_EQ(entity.cell()->strong, 2U);  // This test's and the handler's.
    EXPECT_FALSE(topics.has(type_id<Held>()));
    EXPECT_TRUE(tree_handler_alive.expired());
}

// Tests may hold the drop thread more than once: it is held, and settling leaves it be, until every hold is
// released. The remaining hold is released after a while, so that a settle which waits for the drop thread
// fails the test rather than hangs it.
TEST_F(Tasks, TheDropThreadStaysHeldUntilEveryHoldIsReleased) {
    auto first = hold_drop_thread();
    auto second = hold_drop_thread();
    auto freed = std::make_shared<int>();
    const std::weak_ptr<int> alive = freed;
    os::drop_in_background(std::move(freed));
    first->release();
    std::atomic<bool> settled = false;
    std::jthread watchdog([&](std::stop_token stop) {
        for (auto waited = 0ms; waited < 20s && !stop.stop_requested(); waited += 10ms)
            std::this_thread::sleep_for(10ms);
        if (!settled)
            second->release();
    });
    settle();
    settled = true;
    EXPECT_FALSE(alive.expired());
    watchdog.request_stop();
    watchdog.join();
    second->release();
    settle();
    EXPECT_TRUE(alive.expired());
}

TEST_F(Tasks, SendingFailsOnceTheReceiverIsGone) {
    auto [sender, receiver] = channel<int>();
    auto first = first_of(std::move(receiver));
    EXPECT_TRUE(sender.send(1));
    settle();
    EXPECT_EQ(first.take(), 1);
    EXPECT_FALSE(sender.send(2));
}

// Each sender waits for its value to be read before it sends the next, so that most values come as the
// receiver goes to sleep, which only a wake ends (a lone sender's lost wake is never made up for by
// another's): every value arrives, in each sender's order, and the last sender's going ends the loop.
TEST_F(Tasks, NoValueIsLeftUnwokenWhileSendersRaceTheReceiver) {
    constexpr int per_sender = 2000;
    for (const int senders_count : {1, 4}) {
        auto [sender, receiver] = channel<std::pair<int, int>>();
        std::vector<std::vector<int>> received(senders_count);
        std::vector<std::atomic<int>> read(senders_count);
        auto reader = spawn([&] -> Task<> {
            while (auto value = co_await receiver.receive()) {
                received[value->first].push_back(value->second);
                ++read[value->first];
            }
        });
        settle();
        std::atomic<bool> stop = false;
        {
            std::vector<std::jthread> senders;
            for (int from = 0; from < senders_count; ++from) {
                senders.emplace_back([&, from, sender] {
                    for (int sent = 0; sent < per_sender && !stop; ++sent) {
                        sender.send({from, sent});
                        while (read[from] <= sent && !stop)
                            std::this_thread::yield();
                    }
                });
            }
            sender = {};
            // A lost wake stops the values for good, where a loaded machine only slows them: the wait gives
            // up once none has been read for a while, however long they all take.
            int last_read = -1;
            auto last_progress = std::chrono::steady_clock::now();
            EXPECT_TRUE(wait_until([&] {
                int now_read = 0;
                for (const auto& count : read)
                    now_read += count;
                const auto now = std::chrono::steady_clock::now();
                if (now_read != std::exchange(last_read, now_read))
                    last_progress = now;
                return now_read == senders_count * per_sender || now - last_progress > 10s;
            }));
            stop = true;
        }
        ASSERT_TRUE(wait_until([&] { return reader.is_ready(); }));
        std::vector<int> in_order(per_sender);
        std::iota(in_order.begin(), in_order.end(), 0);
        for (const auto& values : received)
            EXPECT_EQ(values, in_order)
                << "values left unread for want of a wake, " << senders_count << " senders";
    }
}

// The receiver goes while senders are sending and waking it: each sender learns that it is gone, what was
// waiting goes with it, and no wake comes for a send after it.
TEST_F(Tasks, AReceiverThatGoesWhileSendersWakeItIsNeverTouchedAgain) {
    constexpr int senders_count = 4;
    auto [sender, receiver] = channel<std::shared_ptr<int>>();
    const auto token = std::make_shared<int>();
    std::atomic<int> refused = 0;
    int read = 0;
    // Joined after the reader goes, which ends them, should the test fail before it lets the reader go.
    std::vector<std::jthread> senders;
    auto reader = spawn([&read, receiver = std::move(receiver)]() mutable -> Task<> {
        while (co_await receiver.receive())
            ++read;
    });
    for (int from = 0; from < senders_count; ++from) {
        senders.emplace_back([&, sender] {
            while (sender.send(token))
                std::this_thread::yield();
            ++refused;
        });
    }
    ASSERT_TRUE(wait_until([&] { return read >= 100; }));
    reader.cancel();
    senders.clear();
    EXPECT_EQ(refused, senders_count);
    settle();
    EXPECT_EQ(token.use_count(), 1);  // What was waiting went with the receiver.
    EXPECT_FALSE(sender.send(token));
    EXPECT_TRUE(host.main_queue()->empty());
}

// Senders that keep up with the receiver, or values that came while the main thread was held up, have a
// value waiting at each receive: the receiving task must still let the main queue run, or it holds the main
// thread for as long as they keep sending.
TEST_F(Tasks, AReceiverThatAlwaysFindsAValueLetsTheMainQueueRun) {
    constexpr int sent = 1000;
    auto [sender, receiver] = channel<int>();
    for (int value = 0; value < sent; ++value)
        sender.send(value);
    std::vector<int> received;
    auto reader = spawn([&] -> Task<> {
        while (auto value = co_await receiver.receive())
            received.push_back(*value);
    });
    std::optional<std::size_t> read_when_queue_ran;
    host.main_queue()->post([&] { read_when_queue_ran = received.size(); });
    settle();
    ASSERT_TRUE(read_when_queue_ran);
    EXPECT_LT(*read_when_queue_ran, sent);
    std::vector<int> in_order(sent);
    std::iota(in_order.begin(), in_order.end(), 0);
    EXPECT_EQ(received, in_order);
    sender = {};
    settle();
    EXPECT_TRUE(reader.is_ready());
}

// Work that never ends, as from threads that keep posting, keeps the queue from emptying: a wait still looks
// at its condition.
TEST_F(Tasks, AWaitSeesItsConditionWhileTheQueueNeverEmpties) {
    int ran = 0;
    bool stop = false;
    std::function<void()> again = [&] {
        ++ran;
        if (!stop)
            host.main_queue()->post([&] { again(); });
    };
    host.main_queue()->post([&] { again(); });
    EXPECT_TRUE(wait_until([&] { return ran >= 100'000; }));
    stop = true;
    settle();
    EXPECT_TRUE(host.main_queue()->empty());
}

}  // namespace
}  // namespace quorbin
