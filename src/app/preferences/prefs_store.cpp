#include "app/preferences/prefs_store.h"

#include "os/files.h"
#include "os/system.h"
#include "support/log.h"

#include <fmt/ranges.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorbin::application {

namespace {

/// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    if (items.size() < 2)
        return items.empty() ? std::string() : items.front();
    return fmt::format("{} and {}", fmt::join(items.begin(), items.end() - 1, ", "), items.back());
}

}  // namespace

class PrefsStore::Writer : public std::enable_shared_from_this<Writer> {
public:
    Writer(Path path, Save save, std::chrono::milliseconds flush_wait)
        : path_(std::move(path)), save_(std::move(save)), flush_wait_(flush_wait) {
        auto file = Prefs::read(path_);
        prefs_ = std::move(file.prefs);
        if (file.damage)
            keep_damaged(*file.damage, file.reset);
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// Either the thread has ended, or it is the thread that lets the writer go, its write done at last.
    ~Writer() {
        if (thread_.joinable())
            thread_.detach();
    }

    std::optional<std::string> take_damage_notice() {
        const std::lock_guard lock(mutex_);
        return std::exchange(damage_notice_, std::nullopt);
    }

    Prefs current() {
        const std::lock_guard lock(mutex_);
        return prefs_;
    }

    Prefs edit(FunctionRef<void(Prefs&)> change) {
        const std::lock_guard lock(mutex_);
        change(prefs_);
        dirty_ = true;
        unwritten_ = true;
        if (!running_)
            start_thread();
        changed_.notify_one();
        return prefs_;
    }

    /// Has the thread write what is left, and a write that failed once more, and end. Only the thread touches
    /// the disk, so that a disk that hangs holds up the caller no longer than `flush_wait_`: the thread is
    /// then left to finish on its own, and later flushes do not wait for it again.
    bool flush() {
        std::unique_lock lock(mutex_);
        if (!running_ && (unwritten_ || dirty_))
            start_thread();
        if (!running_) {
            // Without a thread, the caller writes.
            if (dirty_)
                dirty_ = !save(prefs_);
            unwritten_ = false;
            return true;
        }
        ending_ = true;
        retry_ = true;
        changed_.notify_one();
        // A thread given up on before still runs: it is not waited for twice.
        if (hung_ || !stopped_.wait_for(lock, flush_wait_, [&] { return !running_; })) {
            if (!std::exchange(hung_, true))
                log::warn(
                    "saving {}: the write has not ended after {} ms, so the last change to the preferences "
                    "may be lost",
                    path_, flush_wait_.count());
            return false;
        }
        join_ended();
        return true;
    }

private:
    /// Under the lock.
    void start_thread() {
        join_ended();
        ending_ = false;
        retry_ = false;
        hung_ = false;
        try {
            thread_ = std::thread(&Writer::write_while_dirty, shared_from_this());
            running_ = true;
        } catch (const std::system_error& error) {
            log::warn("saving {}: {}", path_, error.what());
        }
    }

    /// Under the lock, once the thread has said that it ends: all that it has left to do is return.
    void join_ended() {
        if (thread_.joinable())
            thread_.join();
    }

    /// Writes the changes as they come, as often as it takes to catch up, until a flush ends it. After a
    /// write that failed it waits for the next change, or the flush, to try again. It keeps the writer alive,
    /// since a store may end while a write hangs.
    static void write_while_dirty(const std::shared_ptr<Writer>& self) { self->write_until_ended(); }

    void write_until_ended() {
        os::name_this_thread("prefs");
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return unwritten_ || ending_; });
            // Once the flush has come, a write that fails is tried once more.
            const bool retry = !unwritten_ && dirty_ && ending_ && std::exchange(retry_, false);
            if (!unwritten_ && !retry)
                break;
            unwritten_ = false;
            const Prefs copy = prefs_;
            lock.unlock();
            const bool saved = save(copy);
            lock.lock();
            if (saved && !unwritten_)
                dirty_ = false;
        }
        running_ = false;
        stopped_.notify_all();
    }

    /// Before anything writes over it, the file that could not be read is kept for the user to mend.
    void keep_damaged(std::string_view damage, const std::vector<std::string>& reset) {
        const Path copy = os::with_suffix(path_, damaged_suffix);
        // A value of the wrong kind costs only its own key: the notice says so rather than that all was lost.
        const std::string what_happened =
            reset.empty()
                ? std::string("Your preferences could not be read, so they start from the defaults.")
                : fmt::format("Some of your preferences could not be read and start from the defaults: "
                              "{}. The others are kept as they were.",
                              listed(reset));
        log::warn("{} cannot be read whole, so {} from their defaults: {}", path_,
                  reset.empty() ? "the preferences start" : "some preferences start", damage);
        if (const Result<> kept = os::copy_file(path_, copy)) {
            damage_notice_ = fmt::format("{} The old file is kept as {}.", what_happened, copy);
        } else {
            log::warn("keeping {}: {}", copy, kept.error().chain());
            left_alone_ = true;
            damage_notice_ =
                fmt::format("{} {} is left as it is and changes to the preferences are not saved, "
                            "since no copy of it could be made.",
                            what_happened, path_);
        }
    }

    bool save(const Prefs& prefs) const {
        if (left_alone_)
            return true;
        const Result<> result = save_(prefs, path_);
        if (!result)
            log::warn("saving {}: {}", path_, result.error().chain());
        return result.has_value();
    }

    const Path path_;
    const Save save_;
    const std::chrono::milliseconds flush_wait_;
    /// Set when the file could not be read and no copy of it could be kept.
    bool left_alone_ = false;
    std::optional<std::string> damage_notice_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable stopped_;
    Prefs prefs_;
    /// Whether the file lacks a change.
    bool dirty_ = false;
    /// Whether a change came that the thread has not tried to write.
    bool unwritten_ = false;
    /// Whether the thread runs, writing or waiting for changes.
    bool running_ = false;
    /// Whether a flush wants the thread to end once it has caught up.
    bool ending_ = false;
    /// Whether the thread, ending, tries once more to write what it could not.
    bool retry_ = false;
    /// Whether a flush gave up on a write that had not ended.
    bool hung_ = false;
    std::thread thread_;
};

PrefsStore::PrefsStore(Path path, Save save, std::chrono::milliseconds flush_wait)
    : writer_(std::make_shared<Writer>(std::move(path), std::move(save), flush_wait)) {}

PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore::~PrefsStore() {
    if (writer_)
        writer_->flush();
}

Prefs PrefsStore::current() const {
    return writer_->current();
}

Prefs PrefsStore::edit(FunctionRef<void(Prefs&)> change) {
    return writer_->edit(change);
}

std::optional<std::string> PrefsStore::take_damage_notice() {
    return writer_->take_damage_notice();
}

bool PrefsStore::flush() {
    return writer_->flush();
}

}  // namespace quorbin::application
