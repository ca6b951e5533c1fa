#pragma once

#include "core/review/anchor.h"
#include "os/process.h"
#include "support/string_map.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <span>

/// The texts that anchors were captured from, read back from git.
namespace quorbin::core::review {

/// Whether `text` is 40 hexadecimal digits. Nothing else from a thread's file may be sent to git.
bool is_blob_id(std::string_view text);

struct Blobs {
    StringMap<BaseText> texts;  ///< By the name answered. Null for what is missing, no blob or not UTF-8.
    bool complete = true;       ///< False if time ran out.
};

/// The git that answers `read_blobs`. It never asks a remote for what a partial clone lacks.
os::Command cat_file(const Path& root);

/// Asks one process for all of `ids`. It is gone when this returns, at the latest after `time_limit`.
Blobs read_blobs(const os::Command& command, std::span<const std::string> ids,
                 std::chrono::milliseconds time_limit);

/// Remembers every answer, also that there is no text. Safe to use from several threads.
class BaseCache {
public:
    using Instant = std::chrono::steady_clock::time_point;
    using Fetch = FunctionRef<Blobs(std::span<const std::string> ids)>;

    /// How long an id that git did not answer in time is left alone.
    static constexpr std::chrono::seconds retry_pause{300};

    explicit BaseCache(std::function<Instant()> clock = std::chrono::steady_clock::now)
        : clock_(std::move(clock)) {}

    /// Calls `fetch` once with the ids that are still unknown, if there are any. Lookups go on meanwhile.
    void read(std::span<const Anchor> anchors, Fetch fetch);
    /// Fetches nothing.
    BaseText text(const Anchor& anchor) const;

private:
    struct Base {
        BaseText text;
        std::optional<Instant> failed_at;
    };

    std::vector<std::string> unknown_ids(std::span<const Anchor> anchors) const;

    std::function<Instant()> clock_;
    mutable std::mutex mutex_;
    StringMap<Base> bases_;
};

}  // namespace quorbin::core::review
