/*
 * Runs the source tree's book writer once per process, on the first call, and holds the main file
 * and what it inputs in memory by name, so that later calls share one set.
 */
#include "benchmarking/documents.h"
#include "os/files.h"
#include "os/process.h"
#include "os/temporary.h"
#include "support/verify.h"

#ifndef QUORBIN_SOURCE_DIR
#error "the benchmarks find the book writer in the source tree"
#endif

namespace quorbin::bench {

const Files& soft_book_in_files() {
    static const Files files = [] {
        const auto folder = os::TemporaryFolder::create("quorbin-bench-").value();
        const Path writer = Path(QUORBIN_SOURCE_DIR) / "tests" / "write-book";
        const auto written = os::run({"python3", {writer.string(), folder.path().string(), "--soft"}});
        // A script that started can still have failed, so the exit status is checked as well as
        // the run itself.
        VERIFY(written && written->status.success());
        Files files{{"main.tex", os::read_file(folder.path() / "main.tex").value()}};
        // What the main file inputs, which the scripts copy beside it.
        for (const auto& entry : os::list_folder(folder.path() / "main.inputs").value())
            files.emplace(entry.name, os::read_file(entry.path).value());
        return files;
    }();
    return files;
}

}  // namespace quorbin::bench
