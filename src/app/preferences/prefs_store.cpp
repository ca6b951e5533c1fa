#include "app/preferences/prefs_store.h"

#include "os/files.h"
#include "os/system.h"
#include "support/log.h"

#include <fmt/ranges.h>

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

class PrefsStore::Writer {
public:
    Writer(Path path, Save save) : path_(std::move(path)), save_(std::move(save)) {
        auto file = Prefs::read(path_);
        prefs_ = std::move(file.prefs);
        if (file.damage)
            keep_damaged(*file.damage, file.reset);
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    ~Writer() { flush(); }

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
        // While a flush waits for the thread, the flush itself writes what comes meanwhile.
        if (!flushing_ && !thread_.joinable())
            start_thread();
        changed_.notify_one();
        return prefs_;
    }

    /// The thread writes what it has not yet and ends; then whatever it could not write is written here. The
    /// exit returns only once the last change is in the file: a write still under way would end with it.
    void flush() {
        std::unique_lock lock(mutex_);
        flushing_ = true;
        changed_.notify_one();
        if (std::thread writer = std::move(thread_); writer.joinable()) {
            lock.unlock();
            writer.join();
            lock.lock();
        }
        if (dirty_) {
            dirty_ = !save(prefs_);
            unwritten_ = false;
        }
        flushing_ = false;
    }

private:
    void start_thread() {
        try {
            thread_ = std::thread(&Writer::write_while_dirty, this);
        } catch (const std::system_error& error) {
            log::warn("saving {}: {}", path_, error.what());
        }
    }

    /// Waits for changes and writes them, as often as it takes to catch up, until a flush ends it. After a
    /// write that failed it waits for the next change to try again.
    void write_while_dirty() {
        os::name_this_thread("prefs");
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return unwritten_ || flushing_; });
            if (!unwritten_)
                return;
            unwritten_ = false;
            const Prefs copy = prefs_;
            lock.unlock();
            const bool saved = save(copy);
            lock.lock();
            if (saved && !unwritten_)
                dirty_ = false;
        }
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
    /// Set when the file could not be read and no copy of it could be kept.
    bool left_alone_ = false;
    std::optional<std::string> damage_notice_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Prefs prefs_;
    /// Whether the file lacks a change.
    bool dirty_ = false;
    /// Whether a change came that the thread has not tried to write.
    bool unwritten_ = false;
    /// Whether a flush waits for the thread to end.
    bool flushing_ = false;
    std::thread thread_;
};

PrefsStore::PrefsStore(Path path, Save save)
    : writer_(std::make_unique<Writer>(std::move(path), std::move(save))) {}

PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore& PrefsStore::operator=(PrefsStore&&) noexcept = default;
PrefsStore::~PrefsStore() = default;

Prefs PrefsStore::current() const {
    return writer_->current();
}

Prefs PrefsStore::edit(FunctionRef<void(Prefs&)> change) {
    return writer_->edit(change);
}

std::optional<std::string> PrefsStore::take_damage_notice() {
    return writer_->take_damage_notice();
}

void PrefsStore::flush() {
    writer_->flush();
}

}  // namespace quorbin::application
