#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "latex/document/link.h"
#include "latex/index/sites.h"
#include "latex/outline.h"
#include "latex/scanner/scanner.h"

namespace quorbin::latex {
namespace {

void read_book(benchmark::State& state, std::string_view target, auto read) {
    const std::string& text = bench::book();
    for (auto _ : state)
        benchmark::DoNotOptimize(read(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    bench::set_target(state, target);
}

void tokens(benchmark::State& state) {
    read_book(state, "at least 200 MB/s", scan);
}

void outline(benchmark::State& state) {
    read_book(state, "under 16 ms", [](std::string_view text) { return headings(text); });
}

void label_sites(benchmark::State& state) {
    read_book(state, "under 16 ms", [](std::string_view text) { return extract_sites(text, "book.tex"); });
}

void links(benchmark::State& state) {
    read_book(state, "under 50 ms", [](std::string_view text) { return includes::links_of(text); });
}

BENCHMARK(tokens)->Unit(benchmark::kMillisecond);
BENCHMARK(outline)->Unit(benchmark::kMillisecond);
BENCHMARK(label_sites)->Unit(benchmark::kMillisecond);
BENCHMARK(links)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::latex
