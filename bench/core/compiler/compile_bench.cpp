#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "core/compiler/compile.h"
#include "os/files.h"
#include "os/process.h"
#include "os/temporary.h"
#include "support/log.h"
#include "support/verify.h"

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
