#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "core/compiler/compile.h"
#include "os/files.h"
#include "os/process.h"
#include "os/temporary.h"
#include "support/log.h"
#include "support/verify.h"

#include <chrono>

namespace quorbin::core {
namespace {

/// A recompile of a settled document, against the one run of pdflatex that it takes. The two alternate and
/// the fastest of each counts, since TeX's own time varies by more than we add.
void recompile(benchmark::State& state, const std::string& (*document)()) {
    log::set_level(log::Level::Warn);
    auto folder = os::TemporaryFolder::create("quorbin-bench-").value();
    auto main = folder.path() / "main.tex";
    VERIFY(os::write_file(main, document()));
    TeXEngine engine = TeXEngine::PdfLaTeX;
    TeXJob job{"main.tex", "main", folder.path() / ".quorbin/build", {.synctex = true}};
    os::Command by_hand{engine.name(), engine.args(job), folder.path(), {}, os::Lifetime::Independent};
    auto compile = [&] {
        VERIFY(compile_with(main, job.output_folder, engine, job.options).value().success);
    };
    compile();
    bench::time_against(state, [&] { VERIFY(os::run(by_hand)); }, compile);
    bench::set_target(state, "ratio at most 1.05");
}

/// What a compile asks of the main document before TeX starts: the engine that it requires, of a book typed
/// into since the compile before, read whole or through what the compile before read.
void required_engine_after_a_key(benchmark::State& state, bool cached) {
    std::string text = bench::book();
    const size_t middle = text.find('\n', text.size() / 2);
    RequiredEngineCache cache;
    VERIFY(!cache.required_engine(text));
    for (auto _ : state) {
        text.insert(middle, "x");
        std::string read = text;  // The compile hands over the text that it read.
        const auto start = std::chrono::steady_clock::now();
        const auto engine = cached ? cache.required_engine(std::move(read)) : required_engine(read);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        VERIFY(!engine);
    }
}

BENCHMARK_CAPTURE(required_engine_after_a_key, whole_text, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(required_engine_after_a_key, cached, true)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(recompile, paper, bench::paper)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recompile, book, bench::book)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::core
