#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "core/project/project.h"
#include "latex/search/project_search.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quorbin::latex::search {
namespace {

/// Eleven chapters of the book's size: a project of 20 MB, as written to disk once for all the runs.
constexpr int chapters = 11;

class Project20Mb {
public:
    Project20Mb() : root_(std::filesystem::temp_directory_path() / fmt::format("search-bench-{}", getpid())) {
        std::filesystem::create_directories(root_ / "chapters");
        for (int chapter = 0; chapter < chapters; ++chapter) {
            const std::string path = fmt::format("chapters/ch{:02}.tex", chapter);
            std::ofstream(root_ / path, std::ios::binary) << bench::book();
            files_.push_back(path);
        }
        project_ = std::make_unique<core::Project>(core::Project::open(root_).value());
    }
    ~Project20Mb() { std::filesystem::remove_all(root_); }

    const core::Project& project() const { return *project_; }
    const std::vector<std::string>& files() const { return files_; }

private:
    std::filesystem::path root_;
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
    search(state, {.text = R"(\\(sub)*section\{Zanzibar[^}]*\})", .regular_expression = true});
}

BENCHMARK(project_search_word)->Unit(benchmark::kMillisecond);
BENCHMARK(project_search_whole_word_unicode)->Unit(benchmark::kMillisecond);
BENCHMARK(project_search_expression)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::latex::search
