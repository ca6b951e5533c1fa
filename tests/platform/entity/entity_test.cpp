/*
 * Checks how entities, their events and observers, globals and the application itself behave over
 * their lifetime. Changes made inside an update queue their effects, and these run when the
 * outermost update ends; the tests read their order from a log that the callbacks fill. The last
 * tests end an application inside an inner scope and look at what it let go of, so the things they
 * inspect are declared outside that scope.
 */
#include "os/worker_pool.h"
#include "platform/entity/global.h"
#include "platform/entity/model.h"
#include "testing/results.h"
#include "ui_testing/ui_test.h"

#include <atomic>
#include <future>
#include <thread>

namespace quorbin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Log = std::vector<std::string>;

struct Counter : Model {
    void add(int amount) {
        count += amount;
        emit(amount);
        notify();
    }
    int count = 0;
};

struct Watcher : Model {
    Watcher(const Entity<Counter>& counter, Log& log) : log(log) {
        // Detached, the observation needs no handle of its own, and the subscription is kept by
        // the model. Both go silent once the watcher is released.
        observe(counter, &Watcher::changed).detach();
        // The constructor's parameter hides the member of the same name, and the closure captures
        // just this, hence this->log.
        keep(
            subscribe<int>(counter, [this](int amount) { this->log.push_back(fmt::format("+{}", amount)); }));
    }
    void changed() { log.push_back("changed"); }
    Log& log;
};

class Entities : public test::UiTest {
protected:
    // Declared before the counter and so destroyed after it.
    Log log;
    Entity<Counter> counter = make_entity<Counter>();
};

TEST_F(Entities, EffectsWaitForTheOutermostUpdateAndKeepTheirOrder) {
    auto watcher = make_entity<Watcher>(counter, log);
    watcher.update([&](Watcher& self) {
        counter.update(&Counter::add, 1);
        self.defer([&] {
            log.push_back("deferred");
            defer([&] { log.push_back("deferred again"); });
        });
        counter.update(&Counter::add, 2);
        counter.update([](Counter& other) { other.emit(std::string("another type")); });
        EXPECT_THAT(log, IsEmpty());
    });
    // The second notification merges into the one already pending, so "changed" appears once, at
    // the first one's place. What a deferred call defers goes to the end, behind "+2". The string
    // event finds no subscriber for its type.
    EXPECT_THAT(log, ElementsAre("+1", "changed", "deferred", "+2", "deferred again"));
}

TEST_F(Entities, AReleasedEntityHearsNothingAndItsWeakHandlesDoNothing) {
    auto watcher = make_entity<Watcher>(counter, log);
    const auto weak = watcher.weak();
    const auto id = watcher.id();
    EXPECT_EQ(weak.update([](Watcher&) { return 7; }), 7);

    // Drops the last strong handle. The weak one remains usable: it keeps its id, and its updates
    // return empty without running the function.
    watcher = {};
    counter.update(&Counter::add, 1);
    EXPECT_FALSE(weak.update(&Watcher::changed));
    EXPECT_EQ(weak.update([](Watcher&) { return 7; }), std::nullopt);
    EXPECT_FALSE(weak.upgrade());
    EXPECT_EQ(weak.id(), id);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(Entities, OneThatDropsItselfOutlivesItsUpdateAndItsLastEvents) {
    auto watcher = make_entity<Watcher>(counter, log);
    auto release = observe_release(
        counter, [&](Counter& self) { log.push_back(fmt::format("released at {}", self.count)); });
    counter.update([&](Counter& self) {
        self.emit(1);
        // The last handle goes while the update runs, yet self stays valid until the update ends.
        // The release observer therefore sees the 5 written afterwards, and the event emitted
        // before still arrives first.
        counter = {};
        self.count = 5;
    });
    EXPECT_THAT(log, ElementsAre("+1", "released at 5"));
}

TEST_F(Entities, SubscriptionsMayComeAndGoInsideACallback) {
    Subscription first, second, added;
    first = observe(counter, [&, name = std::string(40, 'a')] {
        // Dropping its own subscription must not destroy the closure while it runs: name is read
        // afterwards, and at 40 characters it is too long for the usual in-place string storage.
        first = {};
        second = {};
        added = observe(counter, [&] { log.push_back("added"); });
        log.push_back(name.substr(39));
    });
    second = observe(counter, [&] { log.push_back("second"); });
    counter.notify();
    counter.notify();
    // second was dropped before its turn and never runs. added joined during the first
    // notification and hears from the second one on.
    EXPECT_THAT(log, ElementsAre("a", "added"));
}

TEST_F(Entities, NewOnesAreAnnouncedByTypeOnceConstructed) {
    struct Owner : Model {
        Entity<Counter> inner = make_entity<Counter>();
        WeakEntity<Owner> self = weak_from(this);
    };
    auto seen = observe_new<Counter>([](const Entity<Counter>& made) { made.update(&Counter::add, 3); });
    const auto owner = make_entity<Owner>();
    // The counter was made inside its owner's constructor and was announced all the same. A second
    // announcement would have made this 6.
    EXPECT_EQ(owner->inner->count, 3);
    EXPECT_EQ(owner->self.upgrade(), owner);
    EXPECT_EQ(AnyEntity(owner).downcast<Owner>(), owner);
    EXPECT_FALSE(AnyEntity(owner).downcast<Counter>());
}

TEST_F(Entities, UpdatingOneTwiceAtOnceEndsTheProgram) {
    // The statement runs in a child process, so the counter here is untouched.
    EXPECT_DEATH(counter.update([&](Counter&) { counter.update(&Counter::add, 1); }),
                 "Counter while it is already being updated");
}

struct Setting {
    int value = 1;
};

TEST_F(Entities, ObserversOfAGlobalHearOnceAnUpdate) {
    auto observer = observe_global<Setting>([&] { log.push_back(std::to_string(global<Setting>().value)); });
    EXPECT_FALSE(has_global<Setting>());
    global_mut<Setting>().value += 1;
    update_global<Setting>([](Setting& setting) {
        // The value becomes 2 + 10 = 12, while setting still refers to the replaced object.
        set_global(Setting{setting.value + 10});
        setting.value = 0;  // The replaced one lasts until the update ends.
    });
    EXPECT_THAT(log, ElementsAre("12"));
}

TEST(Application, TakesItsGlobalsAndDetachedTasksWithIt) {
    const auto token = std::make_shared<int>();
    HeadlessHost host;
    {
        App application(host);
        set_global(token);
        after(1h, [token] {}).detach();
        host.settle();
        // One for the local, one for the global and one for the closure of the task, which is an
        // hour from being due.
        EXPECT_EQ(token.use_count(), 3);
    }
    EXPECT_EQ(token.use_count(), 1);
}

// A frame's elements are freed on the drop thread, and the handles among them come back to the main thread
// through its queue, which a quitting program no longer runs. The application lets go of them as it ends, on
// the main thread, before the globals that what they hold may use.
TEST(Application, LetsGoOfWhatItsLastFrameHandedBackAsItEnds) {
    struct Kept : Model {
        explicit Kept(std::atomic<std::thread::id>& ended_on) : ended_on(ended_on) {}
        ~Kept() override { ended_on = std::this_thread::get_id(); }
        std::atomic<std::thread::id>& ended_on;
    };
    std::atomic<std::thread::id> ended_on;
    std::weak_ptr<int> handler_alive;
    HeadlessHost host;
    {
        App application(host);
        // An optional, so the test can drop its own handle while the click handler keeps a copy.
        std::optional<Entity<Kept>> kept = make_entity<Kept>(ended_on);
        auto marker = std::make_shared<int>();
        handler_alive = marker;
        std::promise<void> gate;
        // Blocks the drop thread until the gate opens, so the frame's elements can't be freed
        // before then.
        os::drop_jobs().submit([held = gate.get_future()] { held.wait(); });
        (void)test::must(
            application.open_window({.bounds = WindowBounds{.bounds = {{}, {200, 100}}}}, [&](Context&) {
                return make_entity<test::FunctionView>([&](Context&) -> Element {
                    return div().id("kept").size(50_px).on_click([kept = *kept, marker] {});
                });
            }));
        host.run_due();
        // Only the frame that waits on the drop thread holds them now.
        kept.reset();
        marker.reset();
        // The handler is still alive and the model has not ended, as its destructor would have
        // stored a thread id.
        EXPECT_FALSE(handler_alive.expired());
        EXPECT_EQ(ended_on.load(), std::thread::id());
        // Opened as the last step in the scope, so the handles come back while the application is
        // ending.
        gate.set_value();
    }
    EXPECT_TRUE(handler_alive.expired());
    EXPECT_EQ(ended_on.load(), std::this_thread::get_id());
}

}  // namespace
}  // namespace quorbin
