#include "core/disk.h"

#include "os/files.h"
#include "support/verify.h"

#include <algorithm>
#include <atomic>

namespace quorbin::core {

namespace {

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
    version_ = next_version();
}

void Disk::confirm(size_t index) {
    VERIFY(index < pending_.size());
    confirmed_ = pending_[index];
    pending_.erase(pending_.begin(), pending_.begin() + index + 1);
    version_ = next_version();
}

void Disk::forget(const Bytes& bytes) {
    auto failed = std::ranges::find_if(pending_, [&](const Bytes& written) { return same(written, bytes); });
    if (failed != pending_.end())
        pending_.erase(failed);
    version_ = next_version();
}

Disk::Match Disk::match(std::string_view bytes) const {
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
    auto bytes = os::read_file(path);
    return bytes && !recognize(*bytes);
}

void Disk::keep_mine_over(Bytes bytes) {
    *this = Disk(std::move(bytes));
}

}  // namespace quorbin::core
