/*
 * Measures taking a snapshot of a folder in which nothing has changed since the last one, with as
 * many versions in the index as the limits allow.
 */
#include "benchmarking/target.h"
#include "core/history/index.h"
#include "core/history/store.h"
#include "os/files.h"
#include "os/temporary.h"
#include "support/strings.h"
#include "support/verify.h"

namespace quorbin::core::history {
namespace {

/// 500 files of 10 KB, with a full history behind them.
void snapshot_unchanged(benchmark::State& state) {
    auto folder = os::TemporaryFolder::create("quorbin-bench-").value();
    for (int i = 0; i < 500; ++i) {
        // Each line is 52 bytes, so 200 make 10,400, and the number keeps any two files from being
        // the same.
        auto text = repeat(fmt::format("A line of text in section {:03}, as long as most are.\n", i), 200);
        VERIFY(os::write_file(folder.path() / fmt::format("section{}.tex", i), text));
    }
    const Store store(folder.path());
    // One real snapshot is repeated under the ids 1, 2, 3 and on, which fills the index without
    // taking each version.
    std::vector versions(Limits().max_versions, store.take(Reason::Opened).value().value());
    for (VersionId id = 0; auto& version : versions)
        version.id = ++id;
    VERIFY(os::write_file(store.folder() / "index.jsonl", index::write(versions)));

    for (auto _ : state)
        VERIFY(!store.take(Reason::Edited).value());
    bench::set_target(state, "under 100 ms");
}

BENCHMARK(snapshot_unchanged)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::core::history
