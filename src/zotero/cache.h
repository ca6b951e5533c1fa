#pragma once

#include "zotero/library.h"
#include "zotero/snapshot.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace quorbin::zotero {

/// Remembers the last read of each data folder, also a failed one. Safe on any thread.
class Cache {
public:
    using Clock = std::chrono::steady_clock;
    using Reader = std::function<Result<std::vector<Item>>(const Path&)>;

    Cache(Reader read, std::function<Clock::time_point()> now)
        : read_(std::move(read)), now_(std::move(now)) {}

    /// Reads only if the folder's databases have changed, and after a failure only once a delay has passed
    /// that doubles with each one. One read runs at a time; whoever needs another waits for it.
    Result<SharedLibrary> get(const Path& folder);

    bool is_reading() const { return is_reading_; }
    /// Calls `done` once no read is under way: at once, or on the reading thread as the read ends.
    void when_idle(std::function<void()> done);

private:
    struct Cached {
        database::Stamp stamp;
        Result<SharedLibrary> result;
        Clock::time_point retry_time;
        /// How many reads in a row have failed.
        uint32_t failures = 0;
    };

    std::optional<Result<SharedLibrary>> look_up(const Path& folder, const database::Stamp& stamp) const;
    Result<SharedLibrary> read(const Path& folder);
    void set_reading(bool reading);
    void store(const Path& folder, const database::Stamp& stamp, const Result<SharedLibrary>& result);

    Reader read_;
    std::function<Clock::time_point()> now_;

    std::mutex reading_mutex_;  // Taken before `entries_mutex_`, never after.
    std::atomic<bool> is_reading_ = false;
    std::mutex idle_mutex_;  // Guards the changes of `is_reading_`, so that no waiter misses the end.
    std::vector<std::function<void()>> idle_waiters_;
    mutable std::mutex entries_mutex_;
    std::map<Path, Cached> entries_;
};

}  // namespace quorbin::zotero
