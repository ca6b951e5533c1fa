/*
 * Times searches over a project on disk whose chapters are whole copies of the benchmark book. The
 * project is built when first asked for and shared by the three benchmarks, which differ only in
 * the query they hand to one common loop. Matcher and project are ready before the timing starts,
 * so the figures leave out the setup.
 */
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "core/project/project.h"
#include "latex/search/project_search.h"
#include "os/files.h"
#include "os/temporary.h"
#include "support/verify.h"

#include <fmt/format.h>

#include <memory>

namespace quorbin::latex::search {
namespace {

/// Eleven chapters of the book's size: a project of 20 MB, as written to disk once for all the runs.
constexpr int chapters = 11;

class Project20Mb {
public:
    Project20Mb() : folder_(os::TemporaryFolder::create("search-bench-").value()) {
        VERIFY(os::create_folders(folder_.path() / "chapters"));
        for (int chapter = 0; chapter < chapters; ++chapter) {
            // Padded to two digits, ch00.tex to ch10.tex, and relative to the project's folder,
            // the form in which the search is given its files.
            std::string path = fmt::format("chapters/ch{:02}.tex", chapter);
            VERIFY(os::write_file(folder_.path() / path, bench::book()));
            files_.push_back(std::move(path));
        }
        project_ = std::make_unique<core::Project>(core::Project::open(folder_.path()).value());
    }

    const core::Project& project() const { return *project_; }
    const std::vector<std::string>& files() const { return files_; }

private:
    // Declared first so that it is destroyed last: the project is let go before the folder it was
    // opened on.
    os::TemporaryFolder folder_;
    std::vector<std::string> files_;
    std::unique_ptr<core::Project> project_;
};

const Project20Mb& project() {
    static const Project20Mb made;
    return made;
}

void search(benchmark::State& state, Query query) {
    const Matcher matcher = Matcher::create(query).value().value();
    const Project20Mb& files = project();
    std::size_t hits = 0;
    for (auto _ : state)
        hits = search_project(files.project(), files.files(), matcher, std::nullopt, {}).hits;
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(state.iterations() * chapters * static_cast<std::int64_t>(bench::book().size()));
    bench::set_target(state, "under 200 ms");
}

// Queries that the book does not hold, so that every byte is searched; a common word stops at the budget.

void project_search_word(benchmark::State& state) {
    search(state, {.text = "Zanzibar"});
}

void project_search_whole_word_unicode(benchmark::State& state) {
    search(state, {.text = "Résumé", .whole_word = true});
}

void project_search_expression(benchmark::State& state) {
    // The group may repeat, so \section{, \subsection{ and \subsubsection{ all match when the
    // title starts with Zanzibar.
    search(state, {.text = R"(\\(sub)*section\{Zanzibar[^}]*\})", .regular_expression = true});
}

BENCHMARK(project_search_word)->Unit(benchmark::kMillisecond);
BENCHMARK(project_search_whole_word_unicode)->Unit(benchmark::kMillisecond);
BENCHMARK(project_search_expression)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::latex::search
