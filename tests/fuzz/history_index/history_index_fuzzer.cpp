// The local history's index as it is read back from disk, a crash or another program having had its way with
// it.

#include "core/history/index.h"
#include "fuzz/require.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace quorbin;
using fuzz::require;
using namespace quorbin::core::history;

namespace {

/// The versions without their labels, and how many labels they had.
std::pair<std::vector<Version>, size_t> without_labels(std::vector<Version> versions) {
    size_t labels = 0;
    for (auto& version : versions)
        labels += std::exchange(version.labels, {}).size();
    return {std::move(versions), labels};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto versions = index::read(text);

    // The last version is found alike by reading all and by reading backwards.
    const auto last = index::last_files(text);
    require(versions.empty() ? !last.has_value() : last == versions.back().files);

    // Rewriting the index, as pruning does, keeps every version and label. A label names its version by
    // id, so where two versions share one, their labels all go to the first.
    const auto rewritten = index::write(versions);
    const auto again = index::read(rewritten);
    require(without_labels(again) == without_labels(versions));
    std::set<VersionId> ids;
    for (const auto& version : versions)
        ids.insert(version.id);
    if (ids.size() == versions.size())
        require(again == versions);
    require(index::last_files(rewritten) == last);

    // A record that a crash cut short costs only itself.
    const std::string cut = std::string(text) + "\n{\"id\":9,\"why\":\"edited\",\"files\":{\"a.tex\":\"";
    require(index::read(cut) == versions && index::last_files(cut) == last);
    return 0;
}
