#include "app/workspace/compile/compile_job.h"
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "os/files.h"
#include "os/process.h"
#include "os/temporary.h"
#include "support/log.h"
#include "support/verify.h"

namespace quorbin::application {
namespace {

/// The workspace's compile of a settled document, from reading the settings to the finished report, against
/// the one run of pdflatex that it takes. The two alternate and the fastest of each counts, since TeX's own
/// time varies by more than we add.
void compile_job(benchmark::State& state, const std::string& (*document)()) {
    log::set_level(log::Level::Warn);
    auto folder = os::TemporaryFolder::create("quorbin-bench-").value();
    VERIFY(os::write_file(folder.path() / "main.tex", document()));
    VERIFY(os::create_folders(folder.path() / ".quorbin"));
    VERIFY(os::write_file(folder.path() / ".quorbin/settings.json", R"({"engine": "pdflatex"})"));
    auto project = core::Project::open(folder.path()).value();
    core::TeXEngine engine = core::TeXEngine::PdfLaTeX;
    core::TeXJob job{"main.tex", "main", folder.path() / ".quorbin/build", {.synctex = true}};
    os::Command by_hand{engine.name(), engine.args(job), folder.path(), {}, os::Lifetime::Independent};
    auto compile = [&] { VERIFY(compile::compile_project(project, false).value().result.success); };
    compile();
    bench::time_against(state, [&] { VERIFY(os::run(by_hand)); }, compile);
    bench::set_target(state, "ratio at most 1.05");
}

BENCHMARK_CAPTURE(compile_job, paper, bench::paper)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compile_job, book, bench::book)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::application
