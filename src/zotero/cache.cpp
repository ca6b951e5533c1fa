/*
 * Remembers the last read of each Zotero folder, failures included, by the folder's stamp. `get`
 * looks in the entries, takes the reading lock, looks again and only then reads and stores.
 * `set_reading` marks that span, so that `when_idle` can hold callbacks back until it ends.
 */
#include "zotero/cache.h"

#include <algorithm>

namespace quorbin::zotero {
namespace {

std::chrono::seconds retry_delay(uint32_t failures) {
    constexpr std::chrono::seconds longest(300);
    constexpr uint32_t most_doublings = 10;
    // The first failure gives 4 seconds, the second 8, the seventh 256, and from the eighth on it
    // is 300. Limiting the doublings keeps the shift in range.
    return std::min(std::chrono::seconds(2 << std::min(failures, most_doublings)), longest);
}

}  // namespace

Result<SharedLibrary> Cache::get(const Path& folder) {
    // Taken before the read, so that a change during it makes the next call read again.
    const database::Stamp stamp = database::stamp(folder);
    if (auto known = look_up(folder, stamp))
        return *known;

    const std::scoped_lock lock(reading_mutex_);
    // Whoever held the lock before may have stored this very stamp.
    if (auto read_meanwhile = look_up(folder, stamp))
        return *read_meanwhile;
    set_reading(true);
    auto result = read(folder);
    store(folder, stamp, result);
    // Comes after `store`, so the callbacks it runs find the new result in place.
    set_reading(false);
    return result;
}

void Cache::set_reading(bool reading) {
    std::vector<std::function<void()>> done;
    {
        const std::scoped_lock lock(idle_mutex_);
        is_reading_ = reading;
        if (!reading)
            done.swap(idle_waiters_);
    }
    // Run outside the lock, because a callback may call `when_idle`, which takes it again.
    for (auto& waiter : done)
        waiter();
}

void Cache::when_idle(std::function<void()> done) {
    {
        const std::scoped_lock lock(idle_mutex_);
        if (is_reading_) {
            idle_waiters_.push_back(std::move(done));
            return;
        }
    }
    done();
}

std::optional<Result<SharedLibrary>> Cache::look_up(const Path& folder, const database::Stamp& stamp) const {
    const std::scoped_lock lock(entries_mutex_);
    const auto found = entries_.find(folder);
    if (found == entries_.end())
        return std::nullopt;
    const Cached& cached = found->second;
    // A success is dropped as soon as the stamp differs, a failure only once its retry time has
    // come too.
    if (cached.stamp == stamp || (!cached.result && now_() < cached.retry_time))
        return cached.result;
    return std::nullopt;
}

Result<SharedLibrary> Cache::read(const Path& folder) {
    auto items = read_(folder);
    if (!items)
        return fail("Couldn't read the Zotero library: {}", items.error().chain());
    return std::make_shared<const Library>(std::move(*items));
}

void Cache::store(const Path& folder, const database::Stamp& stamp, const Result<SharedLibrary>& result) {
    const std::scoped_lock lock(entries_mutex_);
    Cached& cached = entries_[folder];
    const uint32_t failures = result ? 0 : cached.failures + 1;
    cached = {stamp, result, now_() + retry_delay(failures), failures};
}

}  // namespace quorbin::zotero
