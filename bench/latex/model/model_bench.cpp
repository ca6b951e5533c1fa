#include "benchmarking/target.h"
#include "latex/document/link.h"
#include "latex/index/sites.h"
#include "latex/outline.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

namespace quorbin::latex {
namespace {

/// 1.8 MB in one file.
std::string book() {
    constexpr std::string_view paragraph = R"(
Let $f \colon X \to \mathbb{R}$ be \emph{continuous}, as in \cref{sec:a} and \cite[p.~5]{key}. The bound
holds on every compact set, and the constant depends only on the dimension of the space. % Check this.
We return to the general case once the necessary estimates for the remainder have been established.
)";
    constexpr std::string_view display = R"(
\begin{align}
  \int_0^1 f(x)\,dx &\le \frac{\alpha}{2} \label{eq:a} \\
  &= \sum_{n=1}^{\infty} a_n
\end{align}
)";
    const std::string section =
        "\n\\section{On \\emph{bounds}}\\label{sec:a}\n" + repeat(paragraph, 6).append(display);
    return "\\documentclass{book}\n\\begin{document}\n" + repeat(section, 1'800'000 / section.size()) +
           "\\bibliography{references}\n\\end{document}\n";
}

void read_book(benchmark::State& state, std::string_view target, auto read) {
    const std::string text = book();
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
