#pragma once

#include "os/files.h"
#include "os/path.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core {

/// What is known of one file on disk, so that our own writes can be told from someone else's changes.
/// Copies are cheap: they share the bytes.
///
/// A write of ours, once in place, may also leave the file's stamp as it wrote it: a file that still shows
/// that stamp holds those bytes, and need not be read and compared to be told for ours.
class Disk {
public:
    using Bytes = std::shared_ptr<const std::string>;

    /// The record's version when a background read began.
    struct ReadStart {
        uint64_t version;
    };

    /// Which of the record's bytes some bytes found in the file are, as compared on a copy of the record.
    struct Match {
        enum class Kind { None, Confirmed, Pending };
        /// The version of the record compared with.
        uint64_t version = 0;
        Kind kind = Kind::None;
        /// Of the pending write, for `Pending`.
        size_t index = 0;
    };

    /// `bytes` have just been read from the file.
    explicit Disk(Bytes bytes);

    /// What we last saw in the file.
    const Bytes& confirmed() const { return confirmed_; }
    /// Our writes that were queued and have not been seen in the file yet, oldest first.
    const std::vector<Bytes>& pending() const { return pending_; }
    /// Changes with every change of the record, and never repeats within the process.
    uint64_t version() const { return version_; }

    ReadStart start_read() const { return {version_}; }
    /// False if the record changed meanwhile: what the read found is then out of date.
    bool is_current(ReadStart start) const { return start.version == version_; }

    void record_write(Bytes bytes);
    /// The pending write at `index` has landed, over those before it.
    void confirm(size_t index);
    /// The first pending write of exactly `bytes` failed, and so never reaches the file.
    void forget(const Bytes& bytes);
    /// Whether `bytes`, found in the file, are the confirmed ones or a pending write, which is then
    /// confirmed.
    bool recognize(std::string_view bytes);
    /// As `recognize`, taking `match` for the comparison while the record is the one it was made on: a
    /// worker compares a file of megabytes, and the main thread only takes its answer. A record changed since
    /// compares `bytes` again.
    bool recognize(std::string_view bytes, const Match& match);
    /// Compares `bytes` with the confirmed ones and the pending writes, changing nothing.
    Match match(std::string_view bytes) const;
    /// Which of our writes a file that shows `stamp` holds, if one of them left it so; changes nothing.
    std::optional<Match> match(const os::FileStamp& stamp) const;
    /// Takes a match made on this record as it stands, as one made from a stamp, which has no bytes to
    /// compare again.
    bool recognize(const Match& match);
    /// The bytes that a match other than `None` names, made on this record as it stands.
    const Bytes& bytes_of(const Match& match) const;
    /// Our write of `bytes` stands in the file, which showed `stamp` as it was written. It stays pending, for
    /// the write may yet fail to become durable.
    void placed(const Bytes& bytes, const os::FileStamp& stamp);
    /// Our write of `bytes` has landed, over those queued before it: it is confirmed, if the watcher has not
    /// confirmed it already.
    void landed(const Bytes& bytes);
    /// Whether writing now would overwrite someone else's change. A file that cannot be read holds none.
    bool would_clobber(const Path& path);
    /// The user chose the editor's text over `bytes`, an outside change: the next write may replace them.
    void keep_mine_over(Bytes bytes);

private:
    Bytes confirmed_;
    std::vector<Bytes> pending_;
    /// As our writes of the confirmed bytes and of each pending write left the file, where known.
    std::optional<os::FileStamp> confirmed_stamp_;
    std::vector<std::optional<os::FileStamp>> pending_stamps_;
    uint64_t version_;
};

}  // namespace quorbin::core
