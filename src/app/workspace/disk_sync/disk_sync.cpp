#include "app/workspace/disk_sync/disk_sync.h"

#include "app/workspace/disk_sync/document.h"
#include "os/files.h"
#include "os/worker_pool.h"

#include <fmt/format.h>

#include <algorithm>
#include <expected>
#include <mutex>
#include <utility>

namespace quorbin::application::disk_sync {

namespace text_file = core::text_file;

namespace {

std::string conflict_message(std::string_view path) {
    return fmt::format("{} changed on disk after it was opened. Choose which version to keep first", path);
}

Error not_saved(std::string_view path, const text_file::Unrepresentable& refusal) {
    return Error(fmt::format("{} is not saved: {}", path, refusal.message()));
}

Task<Result<>> awaited(SharedTask<Result<>> saving) {
    co_return co_await saving;
}

/// A save that wrote nothing in the end is in place when it is over.
Task<Result<>> in_place(Receiver<Result<>> placed, SharedTask<Result<>> saving) {
    if (auto outcome = co_await placed.receive())
        co_return std::move(*outcome);
    co_return co_await saving;
}

}  // namespace

/// Those who wait on other threads for one save's file to be in place, and what they heard.
struct DiskSync::Arrival {
    void listen(InPlace heard) {
        std::optional<Result<>> known;
        {
            std::lock_guard lock(mutex);
            if (!result) {
                waiting.push_back(std::move(heard));
                return;
            }
            known = result;
        }
        heard(*known);
    }

    void settle(const Result<>& outcome) {
        std::vector<InPlace> now;
        {
            std::lock_guard lock(mutex);
            if (result)
                return;
            result = outcome;
            now = std::exchange(waiting, {});
        }
        for (auto& heard : now)
            heard(outcome);
    }

    std::mutex mutex;
    std::optional<Result<>> result;
    std::vector<InPlace> waiting;
};

/// One save, as it was asked for.
struct DiskSync::Job {
    std::string path;
    /// The document's record when the save was asked for, to judge the disk by if the file is closed by then.
    core::Disk disk;
    uint64_t generation = 0;
    os::Priority priority = os::Priority::Background;
    std::shared_ptr<Arrival> arrival = std::make_shared<Arrival>();
};

/// What a save does, once it knows what is on disk.
struct DiskSync::Turn {
    enum class Kind { Nothing, Conflict, Unrepresentable, Write };

    Kind kind = Kind::Nothing;
    std::optional<text_file::Unrepresentable> refusal;
    Bytes bytes;
    std::optional<Landing> landing;
};

/// The open file's text as a worker encodes it for a save.
struct DiskSync::Encoded {
    Rope text;
    std::uint64_t generation = 0;
    text_file::Encoding encoding{};
    std::expected<std::string, text_file::Unrepresentable> bytes{};
    /// Whether `bytes` are those that the file held as the worker read it.
    bool as_on_disk = false;
};

/// What a save found on disk, and the text that the worker encoded meanwhile.
struct DiskSync::Read {
    /// None if the file cannot be read.
    Bytes on_disk;
    std::optional<core::Disk::Match> match;
    std::optional<Encoded> ahead;
};

DiskSync::DiskSync(core::Project project, SyncNames sync_names)
    : project_(project), writes_(std::move(project), std::move(sync_names)) {}

Task<Result<>> DiskSync::save(Host& host) {
    begin_save(host, os::Priority::Background);
    if (!saving_)
        return Task<Result<>>::ready();
    return awaited(saving_);
}

Task<Result<>> DiskSync::save_in_place(Host& host, InPlace heard) {
    begin_save(host, os::Priority::Awaited);
    if (!placing_) {
        if (heard)
            heard(Result<>());
        return Task<Result<>>::ready();
    }
    if (heard)
        arrival_->listen(std::move(heard));
    return awaited(placing_);
}

void DiskSync::begin_save(Host& host, os::Priority priority) {
    // The save on its way writes the text as it stands when it decides, which includes this edit.
    if (undecided_)
        return;
    if (Document* document = host.document(); document && document->dirty) {
        undecided_ = true;
        auto job = std::make_shared<const Job>(Job{
            .path = document->path.str(),
            .disk = document->disk,
            .generation = ++saves_,
            .priority = priority,
        });
        arrival_ = job->arrival;
        auto [placed, arrival] = channel<Result<>>();
        // With no save before it to wait for, the worker starts now, and not in the save's first turn on the
        // main thread, which comes after the frame of the key that asked for it: a compile waits for it.
        Task<Read> reading = saving_ ? Task<Read>() : start_reading(host, *job);
        saving_ = SharedTask<Result<>>(
            run(host.reach(), std::move(job), saving_, std::move(placed), std::move(reading)));
        placing_ = SharedTask<Result<>>(in_place(std::move(arrival), saving_));
    }
}

Task<DiskSync::Read> DiskSync::start_reading(Host& host, const Job& job) {
    // Copying and encoding a book takes milliseconds, which the main thread does not wait for: a worker
    // encodes a snapshot of the text while it reads the disk, and that serves unless the text changes
    // meanwhile.
    // The worker also finds the file's path, and compares what it reads with the record as it stands now,
    // which holds unless the record changes meanwhile.
    const Document* document = host.document();
    return in_background(
        [path = job.path, project = project_,
         known = document && document->path == job.path ? document->disk : job.disk,
         ahead = to_encode(host, job)]() mutable {
            Read read;
            if (auto resolved = project.resolve(path)) {
                // A file that stands as our own write left it is not read again: its bytes are in the record.
                auto about = os::metadata(*resolved);
                if (about && about->is_file())
                    read.match = known.match(os::FileStamp::of(*about));
                if (read.match) {
                    read.on_disk = known.bytes_of(*read.match);
                } else if (auto bytes = os::read_file(*resolved)) {
                    read.match = known.match(*bytes);
                    read.on_disk = std::make_shared<const std::string>(std::move(*bytes));
                }
            }
            if (ahead) {
                ahead->bytes = text_file::encode(ahead->text.to_string(), ahead->encoding);
                ahead->as_on_disk = ahead->bytes && read.on_disk && *ahead->bytes == *read.on_disk;
                // The text may have changed since: the snapshot may hold the last of its old version.
                ahead->text = Rope();
            }
            read.ahead = std::move(ahead);
            return read;
        },
        job.priority);
}

Task<Result<>> DiskSync::run(Reach reach, std::shared_ptr<const Job> job, SharedTask<Result<>> predecessor,
                             Sender<Result<>> placed, Task<Read> reading) {
    if (!reading) {
        // Each save sees the record that the one before it left.
        if (predecessor)
            std::ignore = co_await predecessor;
        if (!reach([&](Host& host) { reading = host.disk_sync().start_reading(host, *job); })) {
            job->arrival->settle({});
            co_return Result<>();
        }
    }
    Read read = co_await std::move(reading);
    std::optional<Turn> turn;
    const bool decided = reach([&](Host& host) {
        turn = host.disk_sync().decide(host, *job, read.on_disk, read.match, std::move(read.ahead));
    });
    // A book's bytes as they were on disk are megabytes, which the main thread would give back to the system
    // between two keys.
    os::drop_in_background(std::move(read));
    if (!decided) {
        job->arrival->settle({});
        co_return Result<>();
    }
    Result<> outcome;
    bool in_place = false;
    switch (turn->kind) {
    case Turn::Kind::Nothing: break;
    case Turn::Kind::Conflict: outcome = fail(Error(conflict_message(job->path))); break;
    case Turn::Kind::Unrepresentable: outcome = fail(not_saved(job->path, *turn->refusal)); break;
    case Turn::Kind::Write:
        outcome = co_await turn->landing->placed();
        in_place = outcome.has_value();
        // The watcher's news of this write comes soon: its stamp tells it for ours without reading the file.
        if (auto stamp = turn->landing->stamp())
            reach([&](Host& host) { host.disk_sync().placed(host, *job, turn->bytes, *stamp); });
        job->arrival->settle(outcome);
        placed.send(outcome);
        if (outcome)
            outcome = co_await std::move(*turn->landing).wait();
        break;
    }
    if (turn->kind != Turn::Kind::Write)
        job->arrival->settle(outcome);
    reach([&](Host& host) { host.disk_sync().record(host, *job, turn->bytes, outcome, in_place); });
    // The record the save was asked with may be the last to hold the file's bytes from before it.
    os::drop_in_background(std::move(job));
    co_return outcome;
}

std::optional<DiskSync::Encoded> DiskSync::to_encode(Host& host, const Job& job) {
    const Document* document = host.document();
    if (!document || document->path != job.path || !document->dirty)
        return std::nullopt;
    // The generation is read first: a text that changes after it was read is never taken for the one read.
    const std::uint64_t generation = host.text_generation();
    return Encoded{.text = host.text_snapshot(), .generation = generation, .encoding = document->encoding};
}

DiskSync::Turn DiskSync::decide(Host& host, const Job& job, const Bytes& on_disk,
                                const std::optional<core::Disk::Match>& match, std::optional<Encoded> ahead) {
    if (job.generation == saves_)
        undecided_ = false;
    Document* document = host.document();
    if (!document || document->path != job.path) {
        // Another file is open now: write nothing, but do not hide that someone changed this one.
        core::Disk known = job.disk;
        bool ours = !on_disk || (match ? known.recognize(*on_disk, *match) : known.recognize(*on_disk));
        return {.kind = ours ? Turn::Kind::Nothing : Turn::Kind::Conflict};
    }
    if (!document->dirty)
        return {};
    if (on_disk && !(match ? document->disk.recognize(*on_disk, *match) : document->disk.recognize(*on_disk)))
        return {.kind = Turn::Kind::Conflict};
    // What was typed, loaded or converted while the worker encoded is written too: the text is encoded
    // again, here, as it stands now.
    const bool still =
        ahead && ahead->generation == host.text_generation() && ahead->encoding == document->encoding;
    auto encoded = still ? std::move(ahead->bytes) : text_file::encode(host.text(), document->encoding);
    // A book's megabytes were compared with the file on the worker, unless the text changed since.
    const bool as_on_disk = still ? ahead->as_on_disk : encoded && on_disk && *encoded == *on_disk;
    host.redraw();
    if (!encoded) {
        document->refused = encoded.error();
        return {.kind = Turn::Kind::Unrepresentable, .refusal = encoded.error()};
    }
    document->refused.reset();
    // Text edited back to what the file holds needs no write, nor a wait for the disk: the last save went
    // through to its durable end, or the file is as it was read. After a failed save the bytes may stand in
    // the file without having reached the disk, and are written again.
    if (as_on_disk && !document->save_failed && document->disk.pending().empty()) {
        document->dirty = false;
        return {};
    }
    auto bytes = std::make_shared<const std::string>(std::move(*encoded));
    document->dirty = false;
    document->disk.record_write(bytes);
    return {.kind = Turn::Kind::Write,
            .bytes = bytes,
            .landing = writes_.write(
                job.path, bytes, [arrival = job.arrival](const Result<>& placed) { arrival->settle(placed); },
                job.priority)};
}

void DiskSync::placed(Host& host, const Job& job, const Bytes& bytes, const os::FileStamp& stamp) {
    if (Document* document = host.document(); document && document->path == job.path)
        document->disk.placed(bytes, stamp);
}

void DiskSync::record(Host& host, const Job& job, const Bytes& bytes, const Result<>& outcome, bool placed) {
    if (Document* document = host.document(); document && document->path == job.path) {
        if (bytes && outcome) {
            document->disk.landed(bytes);
        } else if (bytes && placed) {
            // The file holds them, though a power cut might yet bring back the old: they are ours, not
            // another program's, and the text is saved again until it is durable.
            document->disk.landed(bytes);
            document->dirty = true;
        } else if (bytes) {
            document->disk.forget(bytes);
            document->dirty = true;
        }
        if (outcome) {
            document->save_failed.reset();
        } else {
            bool alerted = document->save_failed && document->save_failed->alerted;
            document->save_failed = SaveFailed{outcome.error().chain(), alerted};
        }
    }
    if (bytes && outcome)
        host.wrote(job.path, bytes);
    if (saves_ == job.generation) {
        saving_ = {};
        placing_ = {};
    }
    host.redraw();
}

void DiskSync::save_again(Host& host) {
    spawn([saved = save(host), reach = host.reach()]() mutable -> Task<> {
        auto outcome = co_await std::move(saved);
        if (outcome)
            co_return;
        reach([&](Host& host) {
            Document* document = host.document();
            // Only the user can settle a conflict; asking is more use than repeating that.
            if (document && outcome.error().message() == conflict_message(document->path))
                host.disk_sync().read_open_file_again(host);
            else
                host.alert(fmt::format("Still not saved: {}", outcome.error().chain()));
        });
    }).detach();
}

void DiskSync::edited(Host& host) {
    autosave_after(host, autosave_delay);
}

void DiskSync::autosave_after(Host& host, Duration delay) {
    autosave_ =
        after(delay, [reach = host.reach()] { reach([](Host& host) { host.disk_sync().autosave(host); }); });
}

void DiskSync::autosave(Host& host) {
    // The question which version to keep may wait for the typing to pause; the answer saves.
    if (asked_version_)
        return;
    spawn([saved = save(host), reach = host.reach()]() mutable -> Task<> {
        auto outcome = co_await std::move(saved);
        if (outcome)
            co_return;
        reach([&](Host& host) {
            Document* document = host.document();
            if (!document || !document->save_failed)
                return;
            // What the disk refused it may take later, with no edit to set the save off again. Only the
            // user can settle a conflict or a character that the encoding lacks.
            DiskSync& sync = host.disk_sync();
            if (document->dirty && !document->refused &&
                outcome.error().message() != conflict_message(document->path) && !sync.autosave_.is_pending())
                sync.autosave_after(host, autosave_retry_delay);
            if (document->save_failed->alerted)
                return;
            document->save_failed->alerted = true;
            host.alert(fmt::format("Autosave failed: {}", document->save_failed->message));
        });
    }).detach();
}

Result<> DiskSync::refuse_outside_version(Document& document) const {
    auto path = project_.resolve(document.path);
    if (path && document.disk.would_clobber(*path))
        return fail(Error(conflict_message(document.path)));
    return {};
}

Result<> DiskSync::save_now(Host& host) {
    Document* document = host.document();
    // A write that is still on its way counts as unsaved: it may yet fail.
    if (!document || (!document->dirty && document->disk.pending().empty()))
        return {};
    TRY(refuse_outside_version(*document));
    auto encoded = text_file::encode(host.text(), document->encoding);
    host.redraw();
    if (!encoded) {
        document->refused = encoded.error();
        return fail(not_saved(document->path, encoded.error()));
    }
    document->refused.reset();
    auto bytes = std::make_shared<const std::string>(std::move(*encoded));
    document->disk.record_write(bytes);
    // The queue is ordered, so this also waits for every write queued before. The main thread waits.
    const auto landing = writes_.write(document->path.str(), bytes, {}, os::Priority::Awaited);
    auto landed = landing.wait_blocking();
    if (auto stamp = landing.stamp())
        document->disk.placed(bytes, *stamp);
    if (!landed) {
        if (landing.is_placed()) {
            document->disk.landed(bytes);
            document->dirty = true;
        } else {
            document->disk.forget(bytes);
        }
        return landed;
    }
    document->disk.landed(bytes);
    document->dirty = false;
    document->save_failed.reset();
    host.wrote(document->path, bytes);
    cancel_autosave();
    host.redraw();
    return {};
}

}  // namespace quorbin::application::disk_sync
