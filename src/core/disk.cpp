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
    auto failed = std::ranges::find_if(pending_, [&](const Bytes& written) { return *written == *bytes; });
    if (failed != pending_.end())
        pending_.erase(failed);
    version_ = next_version();
}

bool Disk::recognize(std::string_view bytes) {
    if (*confirmed_ == bytes)
        return true;
    auto landed = std::ranges::find_if(pending_, [&](const Bytes& written) { return *written == bytes; });
    if (landed == pending_.end())
        return false;
    confirm(landed - pending_.begin());
    return true;
}

bool Disk::would_clobber(const Path& path) {
    auto bytes = os::read_file(path);
    return bytes && !recognize(*bytes);
}

void Disk::keep_mine_over(Bytes bytes) {
    *this = Disk(std::move(bytes));
}

}  // namespace quorbin::core
