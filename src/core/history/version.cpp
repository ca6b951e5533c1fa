/*
 * Works out what differs between two versions, which versions may stay within the limits, and how
 * to word an age. Nothing here touches the disk or keeps state between calls.
 */
#include "core/history/version.h"

#include "support/saturating.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_map>

namespace quorbin::core::history {

std::vector<Change> changes(const Version* previous, const Version& version) {
    const Files none;
    const Files& before = previous ? previous->files : none;
    std::vector<Change> found;
    for (const auto& [path, blob] : version.files) {
        if (auto earlier = before.find(path); earlier == before.end())
            found.push_back({path, ChangeKind::Added});
        else if (earlier->second != blob)
            found.push_back({path, ChangeKind::Changed});
    }
    for (const auto& [path, blob] : before) {
        if (!version.files.contains(path))
            found.push_back({path, ChangeKind::Removed});
    }
    return found;
}

std::set<VersionId> prune(std::span<const Version> versions, const BlobSizes& sizes, Limits limits) {
    auto size_of = [&](std::string_view blob) {
        auto found = sizes.find(blob);
        return found == sizes.end() ? 0 : found->second;
    };

    std::set<VersionId> kept;
    // How many files of the kept versions have each blob. A blob is paid for once: if two versions
    // share one of 10 bytes, dropping the first frees nothing and dropping the second frees 10.
    std::unordered_map<std::string_view, size_t> uses;
    uint64_t total = 0;
    for (const auto& version : versions) {
        kept.insert(version.id);
        for (const auto& [path, blob] : version.files) {
            if (uses[blob]++ == 0)
                total += size_of(blob);
        }
    }

    for (const auto& version : versions) {
        if (kept.size() <= limits.max_versions && total <= limits.max_bytes)
            break;
        // The set is ordered, so its last id is the newest. That one is never erased, which also
        // keeps the set from running empty here.
        if (!version.labels.empty() || version.id == *kept.rbegin())
            continue;
        kept.erase(version.id);
        for (const auto& [path, blob] : version.files) {
            if (--uses[blob] == 0)
                total -= size_of(blob);
        }
    }
    return kept;
}

std::string ago(uint64_t now, uint64_t then) {
    using namespace std::chrono;
    // If the clock was set back and `then` lies after `now`, the age is 0 and reads "just now".
    // The divisions below round down, so 119 minutes give "1 h ago".
    const milliseconds age(saturating_cast<int64_t>(saturating_sub(now, then)));
    if (age < minutes(1))
        return "just now";
    if (age < hours(1))
        return fmt::format("{} min ago", age / minutes(1));
    if (age < days(1))
        return fmt::format("{} h ago", age / hours(1));
    if (age < days(2))
        return "yesterday";
    return fmt::format("{} days ago", age / days(1));
}

}  // namespace quorbin::core::history
