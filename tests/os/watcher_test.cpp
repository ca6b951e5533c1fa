/*
 * Runs a watcher on a temporary folder and checks which changes it reports. The handler appends
 * each batch to a list under a mutex, and the tests poll that list, since events arrive some time
 * after the change that caused them. Expected events are waited for; unwanted ones are looked up
 * once, after a later event has come through.
 */
#include "os/files.h"
#include "os/watcher.h"
#include "testing/eventually.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <algorithm>
#include <mutex>

namespace quorbin::os {
namespace {

using test::must;
using enum WatchEvent::Kind;

class Watching : public testing::Test {
protected:
    void start(Watcher::Filter filter = {}) {
        auto record = [this](std::vector<WatchEvent> batch) {
            std::lock_guard lock(mutex);
            events.insert(events.end(), batch.begin(), batch.end());
        };
        watcher = must(Watcher::start(root.path(), record, std::move(filter)));
    }

    bool saw(WatchEvent::Kind kind, const Path& relative) {
        std::lock_guard lock(mutex);
        return std::ranges::count(events, WatchEvent{kind, root / relative}) > 0;
    }

    bool sees(WatchEvent::Kind kind, const Path& relative) {
        return test::eventually([&] { return saw(kind, relative); });
    }

    test::TemporaryFolder root;
    std::mutex mutex;
    std::vector<WatchEvent> events;
    // Declared last and so destroyed first, while the mutex and the list that its handler uses
    // still exist.
    std::optional<Watcher> watcher;
};

TEST_F(Watching, FollowsFoldersAsTheyComeMoveAndGo) {
    test::TemporaryFolder outside;
    root.write("old/deep/a.tex", "");
    root.write("skipped/a.tex", "");
    start([](const Path& folder) { return folder.filename() != "skipped"; });

    root.write("skipped/a.tex", "x");
    // The file may be written before its new folders are watched, yet its creation must be
    // reported.
    root.write("new/deep/b.tex", "x");
    EXPECT_TRUE(sees(Create, "new/deep/b.tex"));

    must(os::rename(root / "old", root / "moved"));
    EXPECT_TRUE(sees(Remove, "old") && sees(Create, "moved/deep/a.tex"));
    root.write("moved/deep/a.tex", "x");
    EXPECT_TRUE(sees(Modify, "moved/deep/a.tex"));

    must(os::rename(root / "moved", outside / "gone"));
    outside.write("gone/deep/c.tex", "x");
    // This removal is the marker: once it is seen, the changes made before it have had their turn,
    // and the absence checked below means something.
    must(remove_file(root / "new/deep/b.tex"));
    EXPECT_TRUE(sees(Remove, "new/deep/b.tex"));
    EXPECT_FALSE(saw(Create, "moved/deep/c.tex") || saw(Modify, "skipped/a.tex"));
}

TEST_F(Watching, RescansAfterEventsWereDropped) {
    auto files = std::array{root.write("a", ""), root.write("b", "")};
    int capacity = std::stoi(must(read_file("/proc/sys/fs/inotify/max_queued_events")));
    start();
    {
        // The handler blocks on this mutex, so the kernel's queue fills up. Calling saw() in this
        // block would deadlock.
        std::lock_guard stalls_the_handler(mutex);
        for (int i = 0; i < 2 * capacity; ++i)
            must(set_permissions(files[i % 2], 0600));
        // Its own events find the queue full, so only a rescan can report it, as Modify rather
        // than Create.
        root.write("late/c.tex", "");
    }
    EXPECT_TRUE(sees(Modify, "late/c.tex"));
    root.write("late/d.tex", "");
    EXPECT_TRUE(sees(Create, "late/d.tex"));
}

TEST_F(Watching, NeedsAFolder) {
    EXPECT_TRUE(Watcher::start(root / "none", [](auto) {}).error().is_not_found());
}

}  // namespace
}  // namespace quorbin::os
