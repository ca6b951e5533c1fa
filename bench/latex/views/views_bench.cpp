#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "latex/projection/chunk.h"
#include "latex/projection/declared.h"
#include "latex/projection/project/project.h"

#include <benchmark/benchmark.h>

#include <algorithm>

// Building chunk views. After a keystroke the visual editor rebuilds the view of the chunk that holds the
// caret (and of no other), within its 4 ms from key to pixels in a paper and 8 ms in a book.

namespace quorbin::latex::projection::project {
namespace {

struct Document {
    explicit Document(const std::string& source)
        : text(source), chunks(Chunked::of(source)), declared(Declared::read("", preamble())) {}

    std::string_view preamble() const {
        const auto& first = chunks.spans.front();
        return first.kind == ChunkKind::Preamble ? first.text(text) : std::string_view();
    }
    ChunkInput input(const ChunkSpan& span) const {
        return {span.text(text), &declared, span.content_len, span.kind, span.end == At{text.size()}, true};
    }
    /// The largest chunk of a kind that shows rendered: the worst rebuild after a keystroke there.
    const ChunkSpan& largest(ChunkKind kind) const {
        return *std::ranges::max_element(chunks.spans, {}, [&](const ChunkSpan& span) {
            if (span.kind != kind) {
                return std::size_t{0};
            }
            const auto view = project(input(span), {}, false);
            const auto& first = view.blocks.front().value;
            const bool rendered = !std::holds_alternative<block::Source>(first) &&
                                  !std::holds_alternative<block::Unsupported>(first);
            return rendered ? span.size() : 0;
        });
    }

    const std::string& text;
    Chunked chunks;
    Declared declared;
};

/// With the caret in the chunk's middle, or, in an environment, on its last line, where it stays rendered.
void rebuild_largest(benchmark::State& state, const std::string& source, ChunkKind kind,
                     std::string_view target) {
    const Document document(source);
    const auto& span = document.largest(kind);
    const auto input = document.input(span);
    const auto body = input.body();
    const auto caret =
        Caret::at(kind == ChunkKind::Paragraph ? Local{input.content_len.value() / 2}
                                               : static_cast<Local>(body.rfind('\n', body.rfind('\n') - 1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(project(input, caret, false));
    }
    state.counters["bytes"] = static_cast<double>(span.size());
    state.counters["leaves"] = static_cast<double>(project(input, caret, false).leaves.size());
    bench::set_target(state, target);
}

void every_view(benchmark::State& state, const std::string& source) {
    const Document document(source);
    for (auto _ : state) {
        std::size_t leaves = 0;
        for (const auto& span : document.chunks.spans) {
            leaves += project(document.input(span), {}, false).leaves.size();
        }
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["chunks"] = static_cast<double>(document.chunks.spans.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

void largest_paragraph_of_the_paper(benchmark::State& state) {
    rebuild_largest(state, bench::paper(), ChunkKind::Paragraph, "under 1 ms");
}
void largest_environment_of_the_paper(benchmark::State& state) {
    rebuild_largest(state, bench::paper(), ChunkKind::Environment, "under 1 ms");
}
void largest_environment_of_the_book(benchmark::State& state) {
    rebuild_largest(state, bench::book(), ChunkKind::Environment, "under 2 ms");
}
/// A long tabular is one chunk, built again whenever the caret moves between its cells' constructs.
void table_of_400_rows(benchmark::State& state) {
    std::string table = "\\begin{tabular}{lllll}\n";
    for (int row = 0; row < 400; ++row) {
        table += "alpha & beta gamma & delta & \\textbf{e} & x \\\\\n";
    }
    table += "\\end{tabular}\n";
    const Document document(table);
    const auto input = document.input(document.chunks.spans.front());
    for (auto _ : state) {
        benchmark::DoNotOptimize(project(input, {}, false));
    }
    state.counters["leaves"] = static_cast<double>(project(input, {}, false).leaves.size());
    bench::set_target(state, "under 8 ms");
}

/// A long environment of prose, whose paragraphs the grammar may give one text node.
void theorem_of_400_paragraphs(benchmark::State& state) {
    std::string theorem = "\\begin{theorem}\n";
    for (int paragraph = 0; paragraph < 400; ++paragraph) {
        theorem += "Plain words of a paragraph that goes on for a while.\n\n";
    }
    theorem += "\\end{theorem}\n";
    const Document document(theorem);
    const auto input = document.input(document.chunks.spans.front());
    for (auto _ : state) {
        benchmark::DoNotOptimize(project(input, {}, false));
    }
    bench::set_target(state, "under 8 ms");
}

void every_view_of_the_paper(benchmark::State& state) {
    every_view(state, bench::paper());
}

BENCHMARK(largest_paragraph_of_the_paper)->Unit(benchmark::kMicrosecond);
BENCHMARK(largest_environment_of_the_paper)->Unit(benchmark::kMicrosecond);
BENCHMARK(largest_environment_of_the_book)->Unit(benchmark::kMicrosecond);
BENCHMARK(table_of_400_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(theorem_of_400_paragraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(every_view_of_the_paper)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::latex::projection::project
