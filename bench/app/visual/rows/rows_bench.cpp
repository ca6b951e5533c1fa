#include "app/visual/assets.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/rows.h"
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "benchmarking/typing.h"
#include "latex/labels/displays.h"
#include "latex/projection/projection.h"
#include "os/temporary.h"
#include "platform/host/headless/headless_host.h"
#include "platform/ui.h"
#include "tamsi/component/init.h"

#include <fmt/format.h>

namespace quorbin::application::visual::rows {
namespace {

/// A document in its projection, with a picture entity whose typesetter never runs.
struct Document {
    explicit Document(const std::string& text) : source(text) {
        tamsi::init();
        assets = make_entity<Assets>(Path(folder.path()), 1);
        sync(source.size());
        palette = Palette::from_theme(16);
    }

    /// Tells the projection of the source as it is now, with the caret at `caret`, as the editor does after
    /// an edit.
    void sync(std::size_t caret) {
        projection.sync(
            ++version, [&] { return source; }, latex::projection::At{caret}, latex::projection::At{caret},
            false);
    }

    Built build_row(std::size_t chunk) {
        return assets.update([&](Assets& self) { return build(projection, chunk, self, palette); });
    }

    os::TemporaryFolder folder = os::TemporaryFolder::create("quorbin-rows-bench-").value();
    HeadlessHost host;
    App application{host};
    std::string source;
    latex::projection::Projection projection;
    Entity<Assets> assets;
    Palette palette;
    std::uint64_t version = 0;
};

/// Every row of a document built once, views included, as when the visual editor first shows it.
void every_row(benchmark::State& state, const std::string& text) {
    Document document(text);
    for (auto _ : state) {
        document.projection.drop_views([](std::size_t) { return true; });
        for (std::size_t chunk = 0; chunk < document.projection.chunks().size(); ++chunk)
            benchmark::DoNotOptimize(document.build_row(chunk));
    }
    state.counters["rows"] = static_cast<double>(document.projection.chunks().size());
}
BENCHMARK_CAPTURE(every_row, paper, bench::paper())->Unit(benchmark::kMillisecond);

/// The row of the paragraph in the middle of a book, after a character typed in it: the one row that a key
/// builds again.
void row_after_a_key(benchmark::State& state) {
    Document document(bench::book());
    std::size_t at = document.source.find("\n\n", document.source.size() / 2) + 2;
    for (auto _ : state) {
        document.source.insert(at++, "x");
        document.sync(at);
        benchmark::DoNotOptimize(document.build_row(document.projection.chunk_at(latex::projection::At{at})));
    }
}
BENCHMARK(row_after_a_key)->Unit(benchmark::kMicrosecond);

/// The row of an enumerate of 1,000 items like those of a book, each of prose about two formulas, built
/// again after a key in its middle item, as the editor builds the row that holds the caret: a letter typed
/// and taken away again, or an Enter that makes an item there and a Backspace that joins it again, which
/// number every item after it anew.
void list_row_after_a_key(benchmark::State& state, bool enter) {
    std::string list = "\\begin{enumerate}\n";
    std::size_t at = 0;
    for (int item = 0; item < 1000; ++item) {
        list += fmt::format("\\item kernel uniformly hence sequence $x_{{{}}}\\in X$ below space which "
                            "$\\|u\\|$ above only.",
                            item % 7);
        if (item == 500)
            at = list.size();
        list += '\n';
    }
    list += "\\end{enumerate}\n";
    Document document("\\documentclass{book}\n\\begin{document}\nA line before.\n\n" + list +
                      "\nA line after.\n\\end{document}\n");
    at += document.source.find("\\begin{enumerate}");
    const std::string_view typed_text = enter ? "\n\\item " : "x";
    RowCache rows;
    const auto build_at = [&](std::size_t caret) {
        document.sync(caret);
        return rows.built(document.projection, document.projection.chunk_at(latex::projection::At{caret}),
                          document.assets, document.palette);
    };
    benchmark::DoNotOptimize(build_at(at));
    bench::Typing key(at, std::string(typed_text));
    for (auto _ : state) {
        key.next(document.source);
        benchmark::DoNotOptimize(build_at(key.caret()));
    }
}
BENCHMARK_CAPTURE(list_row_after_a_key, letter, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(list_row_after_a_key, enter, true)->Unit(benchmark::kMicrosecond);

/// The row of a paragraph of 2,000 source lines of prose, each with three inline formulas, a reference, a
/// citation or an emphasis, and CR LF line ends, built again after a letter typed in its middle and taken
/// away again, as the editor builds the row that holds the caret.
void long_paragraph_row_after_a_key(benchmark::State& state) {
    std::string paragraph;
    std::size_t at = 0;
    for (int line = 0; line < 2000; ++line) {
        paragraph +=
            fmt::format("the kernel $x_{{{}}}\\in X$ of $u_n$ is compact by $\\|f\\|_{{p}} < 2$ ", line % 9);
        switch (line % 3) {
        case 0: paragraph += fmt::format("and Lemma~\\ref{{lem:{}}} gives", line); break;
        case 1: paragraph += fmt::format("as in \\cite{{ref{}}} it holds", line); break;
        default: paragraph += "so the \\emph{condition set} holds"; break;
        }
        if (line == 1000)
            at = paragraph.size() - 3;
        paragraph += "\r\n";
    }
    Document document("\\documentclass{book}\r\n\\begin{document}\r\nA line before.\r\n\r\n" + paragraph +
                      "\r\nA line after.\r\n\\end{document}\r\n");
    at += document.source.find("the kernel");
    RowCache rows;
    const auto build_at = [&](std::size_t caret) {
        document.projection.sync(
            ++document.version, [&] { return document.source; }, latex::projection::At{caret},
            latex::projection::At{caret}, false);
        return rows.built(document.projection, document.projection.chunk_at(latex::projection::At{caret}),
                          document.assets, document.palette);
    };
    benchmark::DoNotOptimize(build_at(at));
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        if (typed)
            document.source.insert(at, "x");
        else
            document.source.erase(at, 1);
        benchmark::DoNotOptimize(build_at(at + (typed ? 1 : 0)));
    }
}
BENCHMARK(long_paragraph_row_after_a_key)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorbin::application::visual::rows
namespace quorbin::application::visual::rows {
namespace {
void sync_only(benchmark::State& state) {
    Document document(bench::book());
    std::size_t at = document.source.find("\n\n", document.source.size() / 2) + 2;
    for (auto _ : state) {
        document.source.insert(at++, "x");
        document.sync(at);
    }
}
BENCHMARK(sync_only)->Unit(benchmark::kMicrosecond);
void numbers_only(benchmark::State& state) {
    Document document(bench::book());
    std::size_t at = document.source.find("\n\n", document.source.size() / 2) + 2;
    for (auto _ : state) {
        state.PauseTiming();
        document.source.insert(at++, "x");
        document.sync(at);
        state.ResumeTiming();
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(document.projection.theorem_numbers());
        else
            benchmark::DoNotOptimize(document.projection.displays());
    }
}
BENCHMARK(numbers_only)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace
}  // namespace quorbin::application::visual::rows
