#include "app/preferences/prefs_store.h"

#include "os/system.h"
#include "support/log.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorbin::application {

class PrefsStore::Writer : public std::enable_shared_from_this<Writer> {
public:
    explicit Writer(Path path) : path_(std::move(path)), prefs_(Prefs::load(path_)) {}

    Prefs current() {
        const std::lock_guard lock(mutex_);
        return prefs_;
    }

    Prefs edit(FunctionRef<void(Prefs&)> change) {
        const std::lock_guard lock(mutex_);
        change(prefs_);
        dirty_ = true;
        if (!writing_)
            writing_ = start_thread();
        return prefs_;
    }

    void flush() {
        std::unique_lock lock(mutex_);
        if (writing_done_.wait_for(lock, std::chrono::seconds(1), [&] { return !writing_; }) && dirty_)
            dirty_ = !save(prefs_);
    }

private:
    bool start_thread() {
        try {
            std::thread(&Writer::write_while_dirty, shared_from_this()).detach();
            return true;
        } catch (const std::system_error& error) {
            log::warn("saving {}: {}", path_, error.what());
            return false;
        }
    }

    void write_while_dirty() {
        os::name_this_thread("prefs");
        std::unique_lock lock(mutex_);
        for (bool saved = true; saved && dirty_; dirty_ |= !saved) {
            dirty_ = false;
            const Prefs copy = prefs_;
            lock.unlock();
            saved = save(copy);
            lock.lock();
        }
        writing_ = false;
        writing_done_.notify_all();
    }

    bool save(const Prefs& prefs) const {
        const Result<> result = prefs.save(path_);
        if (!result)
            log::warn("saving {}: {}", path_, result.error().chain());
        return result.has_value();
    }

    const Path path_;
    std::mutex mutex_;
    std::condition_variable writing_done_;
    Prefs prefs_;
    /// Whether the file lacks a change.
    bool dirty_ = false;
    bool writing_ = false;
};

PrefsStore::PrefsStore(Path path) : writer_(std::make_shared<Writer>(std::move(path))) {}

Prefs PrefsStore::current() const {
    return writer_->current();
}

Prefs PrefsStore::edit(FunctionRef<void(Prefs&)> change) {
    return writer_->edit(change);
}

void PrefsStore::flush() {
    writer_->flush();
}

}  // namespace quorbin::application
