/*
 * Tests when the library cache reads again, with a reader and a clock that the fixture controls.
 * Touching the log file makes the library look changed, moving `now` lets delays pass without
 * sleeping, and `is_held` stops a read midway so that other threads can meet it.
 */
#include "testing/eventually.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "zotero/cache.h"

#include <future>

namespace quorbin::zotero {
namespace {

using namespace std::chrono_literals;

class LibraryCache : public ::testing::Test {
protected:
    Result<std::vector<Item>> read() {
        ++reads;
        // Blocks while the flag is true; whoever clears it must also notify. The read is counted
        // before this, so a held one is in `reads` already.
        is_held.wait(true);
        if (is_broken)
            return fail(Error("cause").context("doing"));
        return {};
    }

    // The count goes up by one second each time, so every call gives the file a new modification
    // time.
    void change_files() { test::must(os::set_modified(log, os::FileTime(std::chrono::seconds(++changes)))); }

    bool reads_after(Cache::Clock::duration wait) {
        now += wait;
        const int before = reads;
        std::ignore = cache.get(folder.path());
        return reads > before;
    }

    test::TemporaryFolder folder;
    Path log = folder.write("zotero.sqlite-wal", "");
    int changes = 0;
    std::atomic<int> reads = 0;
    std::atomic<bool> is_held = false;
    bool is_broken = false;
    Cache::Clock::time_point now;
    // Declared last, so that the members its callbacks use are made before it and outlive it.
    Cache cache{[this](const Path&) { return read(); }, [this] { return now; }};
};

TEST_F(LibraryCache, FailuresBackOffUntilAReadSucceeds) {
    is_broken = true;
    EXPECT_EQ(test::error_of(cache.get(folder.path())), "Couldn't read the Zotero library: doing: cause");
    // The delay doubles from 4 s to 256 s and then stays at 300 s. Each round looks one second too
    // early and then exactly on time, and the read that fails there starts the next delay.
    for (const auto delay : {4s, 8s, 16s, 32s, 64s, 128s, 256s, 300s, 300s}) {
        change_files();
        EXPECT_FALSE(reads_after(delay - 1s));
        EXPECT_TRUE(reads_after(1s));
    }
    // Without a change to the files, no length of time brings another read.
    EXPECT_FALSE(reads_after(24h));

    is_broken = false;
    change_files();
    EXPECT_TRUE(reads_after(0s));
    is_broken = true;
    change_files();
    // After a success there is no delay to wait out. This read fails, and the next is due after 4
    // s again, not 300 s.
    EXPECT_TRUE(reads_after(0s));
    change_files();
    EXPECT_TRUE(reads_after(4s));
}

TEST_F(LibraryCache, SimultaneousCallersShareOneRead) {
    is_held = true;
    const auto get = [this] { return test::must(cache.get(folder.path())); };
    auto first = std::async(std::launch::async, get);
    auto second = std::async(std::launch::async, get);
    // The read must be under way before it is let go.
    EXPECT_TRUE(test::eventually([&] { return cache.is_reading(); }));
    is_held = false;
    is_held.notify_all();

    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(cache.is_reading());
}

TEST_F(LibraryCache, TellsWhoWaitsWhenTheReadEnds) {
    std::atomic<int> told = 0;
    cache.when_idle([&] { ++told; });
    // An idle cache calls back at once.
    EXPECT_EQ(told, 1);

    is_held = true;
    auto reading = std::async(std::launch::async, [this] { return cache.get(folder.path()); });
    ASSERT_TRUE(test::eventually([&] { return cache.is_reading(); }));
    cache.when_idle([&] { ++told; });
    cache.when_idle([&] { ++told; });
    // Still one: both new callbacks wait for the held read, and both have run by the time `get`
    // returns.
    EXPECT_EQ(told, 1);
    is_held = false;
    is_held.notify_all();
    EXPECT_TRUE(reading.get());
    EXPECT_EQ(told, 3);
}

}  // namespace
}  // namespace quorbin::zotero
