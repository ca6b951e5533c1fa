// The local history's index as it is read back from disk, a crash or another program having had its way with
// it.

#include "core/history/index.h"
#include "fuzz/require.h"

#include <cstdint>
#include <set>
#include <string_view>

using namespace quorbin;
using fuzz::require;
using namespace quorbin::core::history;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto versions = index::read(text);

    // The last version is found alike by reading all and by reading backwards.
    const auto last = index::last_files(text);
    require(versions.empty() ? !last.has_value() : last == versions.back().files);

    // Rewriting the index, as pruning does, keeps every version and label. A label names its version by
    // id, so that holds when no two versions share one.
    std::set<VersionId> ids;
    for (const auto& version : versions)
        ids.insert(version.id);
    const auto rewritten = index::write(versions);
    const auto again = index::read(rewritten);
    if (ids.size() == versions.size())
        require(again == versions);
    else
        require(again.size() == versions.size());
    require(index::last_files(rewritten) == last);
    return 0;
}
