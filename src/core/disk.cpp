/*
 * Tells our own writes of a file from outside changes by keeping the last confirmed bytes beside a
 * queue of writes not yet seen. A write enters through `record_write`, may gain a stamp in
 * `placed`, and leaves through `confirm`, or through `forget` if it failed. `pending_` and
 * `pending_stamps_` run in parallel, so both change together at the same index. `match` only
 * compares, and `recognize` takes its answer while `version_` is still the one it was made on.
 */
#include "core/disk.h"

#include "os/files.h"
#include "support/verify.h"

#include <algorithm>
#include <atomic>

namespace quorbin::core {

namespace {

// One counter serves all records: if each counted for itself, two copies that had diverged could
// reach the same number, and a match made on one would pass for the other.
uint64_t next_version() {
    static std::atomic<uint64_t> counter = 0;
    return counter++;
}

/// The same shared bytes need no comparison of their megabytes.
bool same(const Disk::Bytes& a, const Disk::Bytes& b) {
    return a == b || *a == *b;
}

}  // namespace

Disk::Disk(Bytes bytes) : confirmed_(std::move(bytes)), version_(next_version()) {}

void Disk::record_write(Bytes bytes) {
    pending_.push_back(std::move(bytes));
    pending_stamps_.emplace_back();
    version_ = next_version();
}

void Disk::confirm(size_t index) {
    VERIFY(index < pending_.size());
    confirmed_ = pending_[index];
    confirmed_stamp_ = pending_stamps_[index];
    // With A, B and C pending and `index` 1, B is now confirmed, A was overwritten by it, and C
    // moves to index 0.
    pending_.erase(pending_.begin(), pending_.begin() + index + 1);
    pending_stamps_.erase(pending_stamps_.begin(), pending_stamps_.begin() + index + 1);
    version_ = next_version();
}

void Disk::forget(const Bytes& bytes) {
    auto failed = std::ranges::find_if(pending_, [&](const Bytes& written) { return same(written, bytes); });
    if (failed != pending_.end()) {
        // The stamp goes first, because erasing from `pending_` invalidates `failed`, which gives
        // the index.
        pending_stamps_.erase(pending_stamps_.begin() + (failed - pending_.begin()));
        pending_.erase(failed);
    }
    version_ = next_version();
}

void Disk::placed(const Bytes& bytes, const os::FileStamp& stamp) {
    // Found by pointer, not by content: an equal text queued as another buffer is a different
    // write and may not take this stamp.
    auto written = std::ranges::find(pending_, bytes);
    if (written == pending_.end())
        return;
    // The file shows one stamp at a time: no other write is told by this one.
    if (confirmed_stamp_ == stamp)
        confirmed_stamp_.reset();
    std::ranges::replace(pending_stamps_, std::optional(stamp), std::optional<os::FileStamp>());
    pending_stamps_[written - pending_.begin()] = stamp;
}

void Disk::landed(const Bytes& bytes) {
    auto written = std::ranges::find_if(pending_, [&](const Bytes& pending) { return same(pending, bytes); });
    if (written != pending_.end())
        confirm(written - pending_.begin());
}

std::optional<Disk::Match> Disk::match(const os::FileStamp& stamp) const {
    if (confirmed_stamp_ == stamp)
        return Match{.version = version_, .kind = Match::Kind::Confirmed};
    // A write whose stamp is unknown holds an empty optional, which equals no stamp.
    auto landed = std::ranges::find(pending_stamps_, std::optional(stamp));
    if (landed == pending_stamps_.end())
        return std::nullopt;
    return Match{.version = version_,
                 .kind = Match::Kind::Pending,
                 .index = static_cast<size_t>(landed - pending_stamps_.begin())};
}

const Disk::Bytes& Disk::bytes_of(const Match& match) const {
    VERIFY(match.version == version_ && match.kind != Match::Kind::None);
    return match.kind == Match::Kind::Confirmed ? confirmed_ : pending_.at(match.index);
}

bool Disk::recognize(const Match& match) {
    // Keeps the call below from comparing the empty text that it passes in place of the file's
    // bytes.
    VERIFY(match.version == version_);
    return recognize({}, match);
}

Disk::Match Disk::match(std::string_view bytes) const {
    // The confirmed bytes go first: with "a" confirmed and "b", "a" pending, finding "a" leaves
    // both writes pending.
    if (*confirmed_ == bytes)
        return {.version = version_, .kind = Match::Kind::Confirmed};
    auto landed = std::ranges::find_if(pending_, [&](const Bytes& written) { return *written == bytes; });
    if (landed == pending_.end())
        return {.version = version_};
    return {.version = version_,
            .kind = Match::Kind::Pending,
            .index = static_cast<size_t>(landed - pending_.begin())};
}

bool Disk::recognize(std::string_view bytes) {
    return recognize(bytes, match(bytes));
}

bool Disk::recognize(std::string_view bytes, const Match& match) {
    if (match.version != version_)
        return recognize(bytes);
    switch (match.kind) {
    case Match::Kind::None: return false;
    case Match::Kind::Confirmed: return true;
    case Match::Kind::Pending: confirm(match.index); return true;
    }
    return false;
}

bool Disk::would_clobber(const Path& path) {
    // A known stamp spares reading the file. Either way a pending write found there is confirmed,
    // so asking can change the record.
    if (auto about = os::metadata(path); about && about->is_file()) {
        if (auto ours = match(os::FileStamp::of(*about)))
            return !recognize(*ours);
    }
    auto bytes = os::read_file(path);
    return bytes && !recognize(*bytes);
}

void Disk::keep_mine_over(Bytes bytes) {
    *this = Disk(std::move(bytes));
}

}  // namespace quorbin::core
